#pragma once
// Fresh memory that is about to be written in one go is given its pages ahead, on several
// threads at once: the system's work for each page it hands out (a few microseconds) is then
// shared out instead of stopping the writer at every page.
#include <cstddef>

namespace base {

// Has the system give pages now to the bytes [p, p + n), writable memory of this process, in
// `parts` pieces on threads of their own, returning when all are done. What the bytes hold does
// not change. Does nothing where the system cannot.
void prefault(void* p, std::size_t n, std::size_t parts);

}  // namespace base
