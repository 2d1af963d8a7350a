#pragma once
// Reading a test's files whole, and the plain text of a document for comparing what an import or
// an export kept.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "doc-core/model.h"

namespace test_util {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The text of every paragraph and table cell, one line each.
inline std::string plain_text(const model::Doc& d) {
  std::string out;
  for (auto& b : d.blocks) {
    if (auto* p = b.as_para()) out += p->text() + "\n";
    else if (auto* t = b.as_table())
      for (auto& row : t->rows)
        for (auto& c : row) out += c.para.text() + "\n";
  }
  return out;
}

}  // namespace test_util
