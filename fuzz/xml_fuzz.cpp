/*
 * Parses arbitrary bytes as XML, queries the tree when that succeeds, and runs the same bytes
 * through unescape and escape.
 */
#include <cstddef>
#include <cstdint>

#include "doc-core/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  auto r = xml::parse(s);
  if (r) {
    (void)r->text();
    (void)r->find("w:t");
    (void)r->on("w:b");
  }
  (void)xml::escape(xml::unescape(s));
  return 0;
}
