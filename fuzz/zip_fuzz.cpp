/*
 * Reads arbitrary bytes as a ZIP archive and writes back whatever could be read.
 */
#include <cstddef>
#include <cstdint>

#include "doc-core/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = zip::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r) (void)zip::write(*r);
  return 0;
}
