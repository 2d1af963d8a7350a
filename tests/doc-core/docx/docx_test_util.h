#pragma once
// Builds small Word packages for the import tests.
#include <string>
#include <vector>

#include "doc-core/zip.h"

namespace docx_test {

inline const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

inline std::string document(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><w:document ") + kW +
         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" + body +
         "</w:body></w:document>";
}

// A package with the given parts; "word/document.xml" gets the body wrapped in a document.
inline std::string package(const std::string& body, std::vector<zip::Entry> more = {}) {
  std::vector<zip::Entry> entries = {{"word/document.xml", document(body)}};
  for (auto& e : more) entries.push_back(e);
  return *zip::write(entries);
}

}  // namespace docx_test
