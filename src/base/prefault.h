#pragma once
// Fresh memory that is about to be written in one go is given its pages ahead, on several
// threads at once: the system's work for each page it hands out (a few microseconds) is then
// shared out instead of stopping the writer at every page. What the bytes hold does not change.
// Nothing is done where the system cannot.
#include <cstddef>
#include <memory>

namespace base {

// Pages for the bytes [p, p + n), writable memory of this process, handed out in steps by up to
// `threads` threads of their own while the caller goes on. The threads are not waited for: one
// the system runs late finds the work done, or given up, and ends.
class PrefaultAhead {
 public:
  PrefaultAhead(void* p, std::size_t n, std::size_t threads);
  // Hands out no further step and waits for the steps under way, so that the memory may go.
  ~PrefaultAhead();
  PrefaultAhead(const PrefaultAhead&) = delete;
  PrefaultAhead& operator=(const PrefaultAhead&) = delete;

  // Takes steps on the calling thread too, until none is left.
  void help();

  struct Steps;

 private:
  std::shared_ptr<Steps> steps_;
};

// The pages for [p, p + n) on this thread and up to `parts` - 1 others, returning when all are
// handed out.
void prefault(void* p, std::size_t n, std::size_t parts);

}  // namespace base
