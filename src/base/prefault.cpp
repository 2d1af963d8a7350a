#include "base/prefault.h"

#include <cstdint>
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
    // A failure (an older system, no memory to spare now) leaves the pages to the writes.
    madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
  };
  std::vector<std::jthread> threads;
  threads.reserve(parts - 1);
  for (std::size_t k = 1; k < parts; ++k) threads.emplace_back(populate, k);
  populate(0);
#else
  (void)p;
  (void)n;
  (void)parts;
#endif
}

}  // namespace base
