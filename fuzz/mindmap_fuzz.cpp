// Feeds the mind-map reader any text, and writes back and reads again what it makes of it.
#include <cstddef>
#include <cstdint>

#include "views/mindmap/doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  namespace doc = views::mindmap::doc;
  doc::Map m = doc::Map::parse(s);
  (void)doc::Map::parse(m.serialize());
  return 0;
}
