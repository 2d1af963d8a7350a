// Feeds the Word import whole packages: the input is split into a few named parts and zipped, so
// the fuzzer reaches the XML and paragraph readers rather than only the container.
#include <cstddef>
#include <cstdint>

#include "doc-core/docx.h"
#include "doc-core/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  (void)docx::read(s);
  static const char* names[] = {"word/document.xml", "word/styles.xml", "word/numbering.xml",
                                "word/_rels/document.xml.rels", "word/media/a.png"};
  std::vector<zip::Entry> parts;
  size_t at = 0;
  for (const char* name : names) {
    size_t end = s.find('\x01', at);
    if (end == std::string_view::npos) end = s.size();
    parts.push_back({name, std::string(s.substr(at, end - at))});
    if (end == s.size()) break;
    at = end + 1;
  }
  if (auto pkg = zip::write(parts)) {
    auto r = docx::read(*pkg);
    if (r) (void)docx::write(r->doc, {});
  }
  return 0;
}
