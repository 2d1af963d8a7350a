#pragma once
// A long generated document for the Word benchmarks: 10,000 paragraphs with bold runs, a heading
// every 50 and a bullet every 7.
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

}  // namespace bench
