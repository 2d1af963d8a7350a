#pragma once
// Helpers shared by the edit operations (not part of the module's interface).
#include <utility>
#include <vector>

#include "doc-core/model.h"

namespace edit::detail {

// Gives a document without slots one empty paragraph, so a position always has a paragraph.
inline void ensure_slot(model::Doc& doc) {
  if (doc.slot_count() == 0) {
    doc.ensure_last();
    doc.touch();
  }
}

// The clamped positions in order.
inline std::pair<model::Pos, model::Pos> ordered(const model::Doc& doc, model::Pos a, model::Pos b) {
  a = doc.clamp(a);
  b = doc.clamp(b);
  if (b < a) std::swap(a, b);
  return {a, b};
}

// A paragraph with p's properties (line height, indent, list, alignment, type) and the runs.
inline model::Para with_runs(const model::Para& p, std::vector<model::Run> runs) {
  model::Para out;
  out.runs = std::move(runs);
  out.line_height = p.line_height;
  out.indent = p.indent;
  out.list = p.list;
  out.align = p.align;
  out.ptype = p.ptype;
  return out;
}

// The part from..to of a paragraph with its properties, normalised.
inline model::Para part_of(const model::Para& p, std::size_t from, std::size_t to) {
  model::Para rest;
  rest.runs = p.split_runs(from).second;
  model::Para out = with_runs(p, rest.split_runs(to > from ? to - from : 0).first);
  out.normalize();
  return out;
}

}  // namespace edit::detail
