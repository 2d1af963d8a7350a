#pragma once
// A long generated document for the Word benchmarks: 10,000 paragraphs with bold runs, a heading
// every 50 and a bullet every 7.
#include <cstdint>
#include <string>

#include "doc-core/model.h"

namespace bench {

inline model::Doc long_doc() {
  model::Doc d;
  for (int i = 0; i < 10000; ++i) {
    model::Para p;
    model::Marks b;
    b.bold = i % 3 == 0;
    p.runs = {model::Run::text_run("Line " + std::to_string(i) + " of the long document, with ", {}),
              model::Run::text_run("some formatting", b), model::Run::text_run(" and more words after it.", {})};
    if (i % 50 == 0) p.ptype = model::PType::H2;
    if (i % 7 == 0) p.list = model::ListInfo{model::ListKind::bullet, 0, false};
    d.blocks.emplace_back(std::move(p));
  }
  return d;
}

// Paragraphs of lorem words (`head` plain, six bold, four linked, `tail` plain), a bullet every 20,
// a heading every 50 and a 3 × 3 table after every 250: `paras` paragraphs, or as many as make
// `bytes` of text.
struct LoremShape {
  std::size_t paras = SIZE_MAX, bytes = SIZE_MAX;
  std::size_t head = 30, tail = 25;
};

inline model::Doc lorem_doc(LoremShape shape) {
  static const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit",    "amet",  "consectetur", "adipiscing",
                                       "elit",  "sed",   "do",    "tempor", "magna", "aliqua",      "veniam"};
  model::Doc d;
  model::Marks bold, link;
  bold.bold = true;
  link.link = "https://example.test/page";
  std::size_t w = 0, total = 0;
  auto words = [&](std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
      s += kWords[w++ % 14];
      s += ' ';
    }
    return s;
  };
  for (std::size_t i = 0; i < shape.paras && total < shape.bytes; ++i) {
    model::Para p;
    p.runs = {model::Run::text_run(words(shape.head)), model::Run::text_run(words(6), bold),
              model::Run::text_run(words(4), link), model::Run::text_run(words(shape.tail))};
    if (i % 20 == 5) p.list = model::ListInfo{model::ListKind::bullet, 0, false};
    if (i % 50 == 0) p.ptype = model::PType::H2;
    for (const auto& r : p.runs) total += r.text.size();
    d.blocks.emplace_back(std::move(p));
    if (i % 250 == 249) {
      model::Table t = model::Table::make(3, 3);
      for (auto& row : t.rows)
        for (auto& c : row) c.para.runs = {model::Run::text_run(words(3))};
      d.blocks.emplace_back(std::move(t));
    }
  }
  return d;
}

}  // namespace bench
