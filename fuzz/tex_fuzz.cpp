// Feeds the formula parser any text.
#include <cstddef>
#include <cstdint>

#include "md/md_tex_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  (void)md::tex::parse(s);
  return 0;
}
