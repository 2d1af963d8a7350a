/*
 * Plain functions that assemble model values by hand: list_para starts from para and adds the list
 * data, and doc_of wraps finished blocks and sets the page size.
 */
#pragma once
// Small builders for test documents.
#include <string>
#include <utility>
#include <vector>

#include "doc-core/model.h"

namespace doclayout_test {

inline model::Marks bold_marks() {
  model::Marks m;
  m.bold = true;
  return m;
}

inline model::Para para(std::string text, model::PType t = model::PType::P) {
  model::Para p;
  p.runs = {model::Run::text_run(std::move(text))};
  p.ptype = t;
  return p;
}

// Takes the runs as given, without normalize(), so the caller decides where one run ends and the
// next begins.
inline model::Para para_runs(std::vector<model::Run> runs) {
  model::Para p;
  p.runs = std::move(runs);
  return p;
}

inline model::Para list_para(std::string text, model::ListKind k, std::uint8_t level, bool checked = false) {
  model::Para p = para(std::move(text));
  p.list = model::ListInfo{k, level, checked};
  return p;
}

// The document's counts, block by block.
inline model::Stats whole_count(const model::Doc& d) {
  // Sums words and chars; nothing else in Stats is touched.
  model::Stats s;
  for (const model::Block& b : d.blocks) {
    const model::Stats x = b.stats();
    s.words += x.words;
    s.chars += x.chars;
  }
  return s;
}

inline model::Doc doc_of(std::vector<model::Block> blocks, model::PageSize page = model::PageSize::A4) {
  model::Doc d;
  d.blocks = std::move(blocks);
  d.page = page;
  return d;
}

}  // namespace doclayout_test
