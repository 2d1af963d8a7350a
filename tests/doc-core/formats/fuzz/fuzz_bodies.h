#pragma once
// What the fuzz targets run on one input; shared with the robustness test of `test_doc_core_formats`.
// Each body aborts (through its checks) on a broken invariant; crashes, hangs and runaway memory
// are the fuzzer's to find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "doc-core/html.h"
#include "doc-core/html_import.h"
#include "doc-core/html_page.h"
#include "doc-core/json.h"

namespace fmt_fuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

inline std::size_t text_bytes(const std::vector<model::Block>& blocks) {
  std::size_t n = 0;
  auto para = [&](const model::Para& p) {
    for (const model::Run& r : p.runs) n += r.text.size();
  };
  for (const model::Block& b : blocks) {
    if (const model::Para* p = b.as_para()) para(*p);
    if (const model::Table* t = b.as_table())
      for (const auto& row : t->rows)
        for (const model::Cell& c : row) para(c.para);
  }
  return n;
}

inline void html_input(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  model::Doc d = html::parse_source(in);
  check(!d.blocks.empty() && d.blocks.size() <= size + 1);
  check(text_bytes(d.blocks) <= 2 * size + 3);
  std::string src = html::to_source(d);
  check(src.size() <= 16 * size + 400);
  model::Doc again = html::parse_source(src);
  check(again.title == d.title && again.page == d.page);
  model::Doc page = html::parse_source(html::to_page(d, {}));
  check(page.title == d.title && page.page == d.page && page.blocks.size() == again.blocks.size());
  // As a file imported, with the pictures of its data addresses: the same header, and every file
  // taken in is one the document's images name.
  docx::Imported file = html::parse_import(in);
  check(file.doc.title == d.title && file.doc.page == d.page);
  const std::string file_src = html::to_source(file.doc);
  std::size_t named = 0;
  for (const auto& [name, bytes] : file.media) {
    check(!bytes.empty());
    named += file_src.find("docx-media:" + name + "\"") != std::string::npos;
  }
  check(named == file.media.size());
  html::decode(in);
  html::decode_attr(in);
  std::vector<std::string_view> names(html::kInlineNames.begin(), html::kInlineNames.end());
  names.insert(names.end(), html::kBlockNames.begin(), html::kBlockNames.end());
  html::css(in, names);
  html::is_color(in);
  html::safe_href(in);
  html::safe_src(in);
}

inline void json_input(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  json::Parsed p = json::parse(in);
  if (p.ok()) {
    // A value that was read is read again from the quoted text of a string member.
    if (const std::string* s = p.value().as_str()) check(*json::parse(json::quote(*s)).value().as_str() == *s);
  }
  json::Parsed q = json::parse(json::quote(in));
  check(q.ok() && *q.value().as_str() == in);
  if (size >= 8) {
    double x;
    std::memcpy(&x, data, 8);
    std::string n = json::num(x);
    check(json::parse(n).ok());
  }
}

}  // namespace fmt_fuzz
