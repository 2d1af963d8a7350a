// Feeds the whiteboard reader any text, and writes back and reads again whatever it accepts.
#include <cstddef>
#include <cstdint>

#include "views/board/doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  namespace doc = views::board::doc;
  if (auto d = doc::parse(s)) (void)doc::parse(doc::serialize(*d));
  return 0;
}
