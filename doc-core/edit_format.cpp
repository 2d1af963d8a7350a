// Formatting over ranges: marks and paragraph properties.
#include "doc-core/edit_format.h"

#include <algorithm>
#include <cmath>

#include "doc-core/edit_util.h"

namespace edit {

using model::Doc;
using model::Marks;
using model::Para;
using model::Pos;
using model::Run;
using model::Slot;

void MarkPatch::apply(Marks& m) const {
  if (bold) m.bold = *bold;
  if (italic) m.italic = *italic;
  if (underline) m.underline = *underline;
  if (strike) m.strike = *strike;
  if (code) m.code = *code;
  if (color) m.color = *color;
  if (background) m.background = *background;
  if (size) m.size = *size;
  if (font) m.font = *font;
  if (link) m.link = *link;
  // Superscript is handled before subscript, so when a patch sets both, the second block clears
  // the first again. Setting either to false leaves the other as it was.
  if (sup) {
    m.sup = *sup;
    if (*sup) m.sub = false;
  }
  if (sub) {
    m.sub = *sub;
    if (*sub) m.sup = false;
  }
}

namespace {

const Para* para_of(const Doc& d, const Slot& s) { return d.slot_para(s); }
Para* para_of(Doc& d, const Slot& s) { return d.slot_para_mut(s); }

// Calls f(slot, paragraph, part start, part end) for every slot of the ordered range.
template <class D, class F>
void each_slot(D& doc, Pos a, Pos b, F&& f) {
  auto [s, e] = detail::ordered(doc, a, b);
  for (std::size_t i = s.slot; i <= e.slot; ++i) {
    auto slot = doc.slot_at(i);
    if (!slot) break;
    auto* p = para_of(doc, *slot);
    if (!p) continue;
    // A range from slot 2, offset 3 to slot 4, offset 1 gives slot 2 from 3 to its end, slot 3
    // whole, and slot 4 from 0 to 1.
    f(*slot, *p, i == s.slot ? s.offset : 0, i == e.slot ? e.offset : p->len());
  }
}

// The part offsets are dropped, so a paragraph counts as soon as the range touches it, even with a
// collapsed range.
template <class F>
void each_para(Doc& doc, Pos a, Pos b, bool top_level_only, F&& f) {
  detail::ensure_slot(doc);
  each_slot(doc, a, b, [&](const Slot& s, Para& p, std::size_t, std::size_t) {
    if (!top_level_only || !s.cell) f(p);
  });
}

}  // namespace

void set_marks(Doc& doc, Pos a, Pos b, const MarkPatch& patch) {
  detail::ensure_slot(doc);
  each_slot(doc, a, b, [&](const Slot&, Para& p, std::size_t from, std::size_t to) {
    if (from >= to) return;
    auto [before, rest] = p.split_runs(from);
    Para tail;
    tail.runs = std::move(rest);
    // tail starts at from, so the second split needs a length, not a position: "abcdef" with 2..4
    // gives "ab", then "cd" and "ef". Only the middle runs are patched, and normalize then merges
    // neighbours that became equal.
    auto [mid, after] = tail.split_runs(to - from);
    for (Run& r : mid) patch.apply(r.marks);
    before.insert(before.end(), std::make_move_iterator(mid.begin()), std::make_move_iterator(mid.end()));
    before.insert(before.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    p.runs = std::move(before);
    p.normalize();
  });
}

std::vector<Marks> range_marks(const Doc& doc, Pos a, Pos b) {
  std::vector<Marks> out;
  each_slot(doc, a, b, [&](const Slot&, const Para& p, std::size_t from, std::size_t to) {
    std::size_t pos = 0;
    for (const Run& r : p.runs) {
      std::size_t end = pos + r.len();
      // A range ending where a run starts does not touch it. A collapsed range strictly inside a
      // run still matches that run, while one on a run boundary matches nothing and is left to the
      // fallback.
      if (pos < to && end > from) out.push_back(r.marks);
      pos = end;
    }
  });
  if (out.empty()) {
    Pos first = doc.clamp(std::min(a, b));
    const Para* p = doc.para(first.slot);
    out.push_back(p ? p->marks_at(first.offset) : Marks{});
  }
  return out;
}

void toggle_list(Doc& doc, Pos a, Pos b, model::ListKind kind) {
  std::vector<Para*> ps;
  // Paragraphs are collected first because the choice between on and off depends on all of them.
  // The pointers hold since no block is added or removed before they are used.
  each_para(doc, a, b, true, [&](Para& p) { ps.push_back(&p); });
  if (ps.empty()) return;
  bool all = std::all_of(ps.begin(), ps.end(), [&](const Para* p) { return p->list && p->list->kind == kind; });
  for (Para* p : ps) {
    if (all) {
      p->list.reset();
      continue;
    }
    model::ListInfo li;
    li.kind = kind;
    // A change of kind keeps the nesting level. The tick survives only from check item to check
    // item, as happens when a mixed range is turned into a check list.
    li.level = p->list ? p->list->level : 0;
    li.checked =
        p->list && p->list->kind == model::ListKind::check && p->list->checked && kind == model::ListKind::check;
    p->list = li;
    p->ptype = model::PType::P;
    p->indent = 0;
  }
}

bool toggle_check(Doc& doc, Pos a, Pos b) {
  std::vector<Para*> ps;
  each_para(doc, a, b, false, [&](Para& p) {
    if (p.list && p.list->kind == model::ListKind::check) ps.push_back(&p);
  });
  if (ps.empty()) return false;
  // One unticked item is enough to tick them all; only a fully ticked range is cleared.
  bool check = std::any_of(ps.begin(), ps.end(), [](const Para* p) { return !p->list->checked; });
  for (Para* p : ps) p->list->checked = check;
  return true;
}

void set_type(Doc& doc, Pos a, Pos b, model::PType type) {
  each_para(doc, a, b, true, [&](Para& p) {
    p.ptype = type;
    // Plain type keeps an existing list, while any other type removes it, matching toggle_list,
    // which resets its items to plain type.
    if (type == model::PType::P) return;
    p.list.reset();
    if (type.is_heading()) {
      // Runs that differed only in size become equal; merge them.
      for (Run& r : p.runs) r.marks.size.reset();
      p.normalize();
    }
  });
}

void set_align(Doc& doc, Pos a, Pos b, model::Align align) {
  each_para(doc, a, b, false, [&](Para& p) { p.align = align; });
}

void indent(Doc& doc, Pos a, Pos b, std::int32_t step) {
  each_para(doc, a, b, false, [&](Para& p) {
    if (p.list) {
      // The sum is made in a wide signed type so that level 0 with step -1 gives -1 and clamps to
      // 0 instead of wrapping round.
      std::int64_t level = static_cast<std::int64_t>(p.list->level) + step;
      p.list->level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 8));
    } else {
      // A non-finite indent counts as 0. From 470 with step 1 the sum is 518, which is held to
      // 480.
      double v = static_cast<double>(std::isfinite(p.indent) ? p.indent : 0.f) + static_cast<double>(step) * 48.0;
      p.indent = static_cast<float>(std::clamp(v, 0.0, 480.0));
    }
  });
}

void set_line_height(Doc& doc, Pos a, Pos b, std::optional<float> value) {
  std::optional<float> v;
  // The comparison runs before the clamp, and a NaN fails it, so it is stored as none too. A value
  // of 9 is stored as 5.
  if (value && std::fabs(*value - 1.15f) > 0.001f) v = std::clamp(*value, 0.5f, 5.f);
  each_para(doc, a, b, false, [&](Para& p) { p.line_height = v; });
}

}  // namespace edit
