/*
 * Shorthands that build paragraphs, list items and whole documents from plain strings, each layer
 * resting on the one before it.
 */
#pragma once
// Small builders for documents in the format tests.
#include <string>
#include <utility>
#include <vector>

#include "doc-core/model.h"

namespace fmt_test {

inline model::Run txt(std::string t, model::Marks m = {}) { return model::Run::text_run(std::move(t), std::move(m)); }

inline model::Para para(std::vector<model::Run> runs, model::PType t = model::PType::P) {
  model::Para p;
  p.runs = std::move(runs);
  p.ptype = t;
  return p;
}

// Wraps the text in a single unmarked run and passes it to the overload above.
inline model::Para para(std::string text, model::PType t = model::PType::P) { return para({txt(std::move(text))}, t); }

// An ordinary paragraph turned into a list item; `level` is narrowed to eight bits, so it must lie
// in 0 to 255.
inline model::Para item(std::string text, model::ListKind k, int level, bool checked = false) {
  model::Para p = para(std::move(text));
  p.list = model::ListInfo{k, std::uint8_t(level), checked};
  return p;
}

inline model::Doc doc(std::vector<model::Block> blocks, std::string title = "") {
  model::Doc d;
  d.title = std::move(title);
  d.blocks = std::move(blocks);
  return d;
}

}  // namespace fmt_test
