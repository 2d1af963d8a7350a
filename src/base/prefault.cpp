#include "base/prefault.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace base {

void prefault(void* p, std::size_t n, std::size_t parts) {
#if defined(MADV_POPULATE_WRITE)
  // Whole pages only: the pages at the ends may hold other data, which the call leaves alone
  // anyway, but it takes only ranges that start on a page.
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + n) / page * page;
  if (to <= from || parts == 0) return;
  const std::uintptr_t pages = (to - from) / page;
  if (parts > pages) parts = pages;
  auto populate = [&](std::size_t k) {
    const std::uintptr_t a = from + pages * k / parts * page;
    const std::uintptr_t b = from + pages * (k + 1) / parts * page;
    // In steps, each holding the process's map of its memory only briefly: other threads that
    // map memory meanwhile (loading a library, a large allocation) wait for a step at most.
    constexpr std::uintptr_t kStepPages = 64;
    for (std::uintptr_t at = a; at < b; at += kStepPages * page) {
      const std::uintptr_t n = std::min(kStepPages * page, b - at);
      // A failure (an older system, no memory to spare now) leaves the pages to the writes.
      if (madvise(reinterpret_cast<void*>(at), n, MADV_POPULATE_WRITE) != 0) return;
    }
  };
  std::vector<std::jthread> threads;
  threads.reserve(parts - 1);
  std::size_t k = 1;
  try {
    for (; k < parts; ++k) threads.emplace_back(populate, k);
  } catch (const std::system_error&) {
    for (; k < parts; ++k) populate(k);  // no more threads to be had now: the pages here
  }
  populate(0);
#else
  (void)p;
  (void)n;
  (void)parts;
#endif
}

}  // namespace base
