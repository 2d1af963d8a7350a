#include "base/prefault.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace base {

// Whole pages only: the call takes only ranges that start on a page, and the pages at the ends
// may hold other data (which it would leave as it is anyway). Each step holds the process's map
// of its memory only briefly: another thread that maps memory meanwhile (loading a library, a
// large allocation) waits for a step at most.
struct PrefaultAhead::Steps {
  static constexpr std::uintptr_t kStepPages = 64;
  std::uintptr_t from = 0, page = 0, count = 0, pages = 0;
  std::mutex m;
  std::condition_variable idle;
  std::uintptr_t next = 0;
  std::size_t busy = 0;
  bool closed = false;

  bool take(std::uintptr_t& k) {
    std::lock_guard<std::mutex> lock(m);
    if (closed || next >= count) return false;
    k = next++;
    ++busy;
    return true;
  }
  void work() {
    for (std::uintptr_t k; take(k);) {
#if defined(MADV_POPULATE_WRITE)
      const std::uintptr_t a = from + k * kStepPages * page;
      const std::uintptr_t n = std::min(kStepPages, pages - k * kStepPages) * page;
      // A failure (an older system, no memory to spare now) leaves the pages to the writes.
      if (madvise(reinterpret_cast<void*>(a), n, MADV_POPULATE_WRITE) != 0) close_early();
#endif
      std::lock_guard<std::mutex> lock(m);
      if (--busy == 0) idle.notify_all();
    }
  }
  void close_early() {
    std::lock_guard<std::mutex> lock(m);
    next = count;
  }
};

PrefaultAhead::PrefaultAhead(void* p, std::size_t n, std::size_t threads) {
#if defined(MADV_POPULATE_WRITE)
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) / page * page;
  if (to <= from) return;
  steps_ = std::make_shared<Steps>();
  steps_->from = from;
  steps_->page = page;
  steps_->pages = (to - from) / page;
  steps_->count = (steps_->pages + Steps::kStepPages - 1) / Steps::kStepPages;
  try {
    for (std::size_t t = 0; t < threads && t < steps_->count; ++t)
      std::thread([steps = steps_] { steps->work(); }).detach();
  } catch (const std::system_error&) {
    // Fewer threads to be had now: the rest of the pages are the writer's, or help()'s.
  }
#else
  (void)p;
  (void)n;
  (void)threads;
#endif
}

PrefaultAhead::~PrefaultAhead() {
  if (!steps_) return;
  std::unique_lock<std::mutex> lock(steps_->m);
  steps_->closed = true;
  steps_->idle.wait(lock, [&] { return steps_->busy == 0; });
}

void PrefaultAhead::help() {
  if (steps_) steps_->work();
}

void prefault(void* p, std::size_t n, std::size_t parts) {
  PrefaultAhead ahead(p, n, parts > 0 ? parts - 1 : 0);
  ahead.help();
}

}  // namespace base
