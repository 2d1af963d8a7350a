// Named commands with their text argument, and the formatting the next typed text takes.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "doc-core/edit.h"
#include "doc-core/editor.h"
#include "doc-core/html_css.h"

namespace editor {

namespace {

// A decimal number that is finite ("nan" and "inf" are refused); an optional leading plus sign.
std::optional<float> parse_num(std::string_view s) {
  // std::from_chars accepts no leading plus, so it is stripped here. With the plus gone, "+-5"
  // would parse as -5, which is why a minus after a plus is refused.
  const bool plus = !s.empty() && s[0] == '+';
  if (plus) s.remove_prefix(1);
  if (s.empty() || (plus && s[0] == '-')) return std::nullopt;
  float v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The parse must reach the end of the string, so "12px" is refused rather than read as 12.
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// An unsigned decimal number with an optional leading plus sign.
std::optional<std::uint64_t> parse_count(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  // For an unsigned type from_chars refuses a minus sign, and a number too large for 64 bits comes
  // back as an error; both give no value.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string first_chars(std::string_view s, std::size_t n) { return std::string(s.substr(0, model::byte_at(s, n))); }

std::optional<std::string> color_arg(std::string_view arg) {
  // An empty or unrecognised color gives no value, which callers pass on as "no color" instead of
  // rejecting the command.
  if (!arg.empty() && html::is_color(arg)) return std::string(arg);
  return std::nullopt;
}

}  // namespace

model::Marks Editor::typing_marks() const {
  // Formatting chosen at the caret but not yet typed wins over the marks found in the text.
  if (pending_marks) return *pending_marks;
  const Pos s = sel.start();
  if (const model::Para* p = doc.para(s.slot)) return p->marks_at(s.offset);
  return {};
}

// At a caret only pending_marks changes: no text is touched and no undo step is made. Since
// typing_marks starts from the pending marks, successive commands add up, so bold followed by
// italic gives both. With a selection the patch goes into the document as its own undo step.
void Editor::apply_marks(const edit::MarkPatch& patch) {
  if (sel.collapsed()) {
    model::Marks m = typing_marks();
    patch.apply(m);
    pending_marks = std::move(m);
    return;
  }
  checkpoint(kKindOther);
  edit::set_marks(doc, sel.start(), sel.end(), patch);
  last_kind = kKindNone;
}

// A mixed selection is switched on first: with one bold and one plain run, v is true and both
// become bold. The next toggle finds no run without the flag and turns it off everywhere. At a
// caret the flag of the typing marks is simply inverted.
void Editor::toggle(bool model::Marks::*flag, std::optional<bool> edit::MarkPatch::*patch_flag) {
  bool v = false;
  if (sel.collapsed()) {
    v = !(typing_marks().*flag);
  } else {
    const std::vector<model::Marks> all = edit::range_marks(doc, sel.start(), sel.end());
    v = std::any_of(all.begin(), all.end(), [&](const model::Marks& m) { return !(m.*flag); });
  }
  edit::MarkPatch patch;
  patch.*patch_flag = v;
  apply_marks(patch);
}

Format Editor::format() const {
  Format f;
  if (sel.collapsed()) {
    f.marks = typing_marks();
  } else if (marks_cache_.version == version && marks_cache_.start == sel.start() && marks_cache_.end == sel.end()) {
    // The ribbon asks at every frame: a long selection's marks are combined once per change.
    f.marks = marks_cache_.marks;
  } else {
    const std::vector<model::Marks> all = edit::range_marks(doc, sel.start(), sel.end());
    if (!all.empty()) {
      // Starts from the first run's marks and keeps what the whole range shares: a flag stays set
      // only if each run has it, and a value is dropped at the first difference. A dropped value
      // cannot come back: red, blue, red is emptied at blue, and the last red differs from the
      // empty value.
      model::Marks c = all.front();
      for (const model::Marks& m : all) {
        c.bold = c.bold && m.bold;
        c.italic = c.italic && m.italic;
        c.underline = c.underline && m.underline;
        c.strike = c.strike && m.strike;
        c.sup = c.sup && m.sup;
        c.sub = c.sub && m.sub;
        c.code = c.code && m.code;
        if (c.color != m.color) c.color.reset();
        if (c.background != m.background) c.background.reset();
        if (c.font != m.font) c.font.reset();
        if (c.link != m.link) c.link.reset();
        if (!m.size || !c.size || *c.size != *m.size) c.size.reset();
      }
      f.marks = std::move(c);
    }
    // Stored with the version and both ends of the range, so an edit that bumps the version or a
    // moved selection makes the next call combine the marks again.
    marks_cache_ = {version, sel.start(), sel.end(), f.marks};
  }
  const std::size_t slots = doc.slot_count();
  // The paragraph properties come from the focus end alone, even for a long selection. The slot is
  // held to the last existing one, in case the selection points past the end.
  const std::size_t slot = slots == 0 ? 0 : std::min(sel.focus.slot, slots - 1);
  if (const model::Para* p = doc.para(slot)) {
    f.line_height = p->line_height;
    f.indent = p->indent;
    f.list = p->list;
    f.align = p->align;
    f.ptype = p->ptype;
  }
  f.in_table = edit::table_at(doc, slot).has_value();
  return f;
}

bool Editor::command(std::string_view name, std::string_view arg) {
  // Formatting changes only the paragraphs and cells of the selection, and the block commands
  // insert or change blocks there: the next relayout is told which blocks those are.
  static constexpr std::array<std::string_view, 25> kAtSelection = {
      "bold",   "italic",  "underline", "strike",    "sup",   "sub",     "code",  "clear", "color",
      "bg",     "size",    "font",      "link",      "type",  "list",    "check", "align", "lineHeight",
      "indent", "outdent", "rule",      "pageBreak", "table", "tableOp", "cellBg"};
  if (std::find(kAtSelection.begin(), kAtSelection.end(), name) != kAtSelection.end()) {
    // Must be computed before the command runs, since the command may move the selection and
    // change the number of blocks.
    const Touch t = will_touch(sel.anchor, sel.focus);
    const std::uint64_t v = version;
    const bool done = run_command(name, arg);
    // Some commands change nothing in the document, such as bold at a caret, which only sets
    // pending_marks. With the version unmoved there is no edit to narrow the hint to.
    if (version != v) touched(t);
    return done;
  }
  return run_command(name, arg);
}

bool Editor::run_command(std::string_view name, std::string_view arg) {
  // These two change only the zoom or the selection, so they stay available in a read-only
  // document; undo and redo do not.
  if (read_only && name != "zoom" && name != "selectAll") return false;
  using MP = edit::MarkPatch;
  using MK = model::Marks;
  // toggle returns nothing, so the comma expression supplies the result that marks the command as
  // handled.
  if (name == "bold") return toggle(&MK::bold, &MP::bold), true;
  if (name == "italic") return toggle(&MK::italic, &MP::italic), true;
  if (name == "underline") return toggle(&MK::underline, &MP::underline), true;
  if (name == "strike") return toggle(&MK::strike, &MP::strike), true;
  if (name == "sup") return toggle(&MK::sup, &MP::sup), true;
  if (name == "sub") return toggle(&MK::sub, &MP::sub), true;
  if (name == "code") return toggle(&MK::code, &MP::code), true;
  if (name == "clear") {
    MP p;
    // False is a value to apply, unlike an unset field, which leaves that mark alone. The link is
    // not set in this patch, so clearing the formatting keeps links.
    p.bold = p.italic = p.underline = p.strike = p.sup = p.sub = p.code = false;
    p.color = std::optional<std::string>();
    p.background = std::optional<std::string>();
    p.size = std::optional<float>();
    p.font = std::optional<std::string>();
    apply_marks(p);
    return true;
  }
  if (name == "color" || name == "bg") {
    MP p;
    (name == "color" ? p.color : p.background) = color_arg(arg);
    apply_marks(p);
    return true;
  }
  if (name == "size") {
    MP p;
    std::optional<float> v = parse_num(arg);
    // Both bounds are exclusive: 399.5 is kept, while 0, 400 or text that is no number removes the
    // explicit size.
    p.size = v && *v > 0 && *v < 400 ? v : std::nullopt;
    apply_marks(p);
    return true;
  }
  if (name == "font") {
    MP p;
    p.font = arg.empty() ? std::nullopt : std::optional<std::string>(first_chars(arg, 120));
    apply_marks(p);
    return true;
  }
  if (name == "link") {
    // With a selection, an address that safe_href refuses removes the link; at a caret it does
    // nothing.
    std::optional<std::string> u = html::safe_href(std::optional<std::string_view>(arg));
    if (!sel.collapsed()) {
      MP p;
      p.link = u;
      apply_marks(p);
    } else if (u) {
      // With no text to link, the address itself is inserted as the linked text, in the formatting
      // typing would have had.
      model::Marks m = typing_marks();
      m.link = *u;
      checkpoint(kKindOther);
      land(edit::insert_text(doc, sel.focus, *u, m));
      last_kind = kKindNone;
    }
    return true;
  }
  const Pos a = sel.start(), b = sel.end();
  if (name == "type") {
    std::optional<model::PType> t = model::PType::from_name(arg);
    // An unknown type counts as handled, but returns before the checkpoint so that no empty undo
    // step appears.
    if (!t) return true;
    checkpoint(kKindOther);
    edit::set_type(doc, a, b, *t);
    last_kind = kKindNone;
    return true;
  }
  if (name == "list") {
    checkpoint(kKindOther);
    edit::toggle_list(doc, a, b, model::ListKind::from_name(arg).value_or(model::ListKind::bullet));
    last_kind = kKindNone;
    return true;
  }
  if (name == "check") {
    // Whether there is a check box to toggle is known only after trying. The state is therefore
    // captured first and pushed only on success; a checkpoint up front would leave an undo step
    // for a command that did nothing.
    Snapshot before = snapshot();
    if (!edit::toggle_check(doc, a, b)) return false;
    push_undo(std::move(before));
    return true;
  }
  if (name == "align") {
    checkpoint(kKindOther);
    edit::set_align(doc, a, b, model::Align::from_css(arg).value_or(model::Align::Left));
    last_kind = kKindNone;
    return true;
  }
  if (name == "indent" || name == "outdent") {
    checkpoint(kKindOther);
    edit::indent(doc, a, b, name == "indent" ? 1 : -1);
    last_kind = kKindNone;
    return true;
  }
  if (name == "lineHeight") {
    std::optional<float> v = parse_num(arg);
    checkpoint(kKindOther);
    // A height that is zero, negative or unreadable is passed as no value.
    edit::set_line_height(doc, a, b, v && *v > 0 ? v : std::nullopt);
    last_kind = kKindNone;
    return true;
  }
  if (name == "rule" || name == "pageBreak") {
    checkpoint(kKindOther);
    // Any selected content is deleted first, within the same undo step, and the block goes in
    // where that leaves the caret.
    Pos p = take_selection();
    land(edit::insert_block(doc, p, model::Separator{name == "pageBreak"}));
    last_kind = kKindNone;
    return true;
  }
  if (name == "table") {
    std::uint64_t rows = 3, cols = 3;
    if (std::size_t x = arg.find('x'); x != std::string_view::npos) {
      // "4x2" gives 4 rows and 2 columns. Both halves must parse, so "4x" or "4xq" keeps the
      // default 3 by 3.
      auto r = parse_count(arg.substr(0, x)), c = parse_count(arg.substr(x + 1));
      if (r && c) rows = *r, cols = *c;
    }
    // Capped while still 64 bits wide, so a huge count cannot wrap when it is narrowed to size_t.
    rows = std::min<std::uint64_t>(rows, model::Table::kMaxRows);
    cols = std::min<std::uint64_t>(cols, model::Table::kMaxCols);
    checkpoint(kKindOther);
    Pos p = take_selection();
    land(edit::insert_table(doc, p, static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)));
    last_kind = kKindNone;
    return true;
  }
  if (name == "tableOp") {
    const std::size_t slot = sel.focus.slot, off = sel.focus.offset;
    if (!edit::table_at(doc, slot)) return true;
    using Op = model::Pos (*)(model::Doc&, std::size_t, std::size_t);
    Op op = nullptr;
    bool flag = false;
    // Inserting needs a side as well as a position, deleting does not, hence two function types.
    // At most one of op and op2 gets set, and flag means right of or below the current cell.
    model::Pos (*op2)(model::Doc&, std::size_t, std::size_t, bool) = nullptr;
    if (arg == "colLeft" || arg == "colRight") op2 = edit::table_insert_col, flag = arg == "colRight";
    else if (arg == "rowAbove" || arg == "rowBelow") op2 = edit::table_insert_row, flag = arg == "rowBelow";
    else if (arg == "deleteRow") op = edit::table_delete_row;
    else if (arg == "deleteCol") op = edit::table_delete_col;
    else if (arg == "deleteTable") op = edit::table_delete;
    // An unknown operation stops here, before an undo step is made.
    if (!op && !op2) return true;
    checkpoint(kKindOther);
    land(op ? op(doc, slot, off) : op2(doc, slot, off, flag));
    last_kind = kKindNone;
    return true;
  }
  if (name == "cellBg") {
    auto t = edit::table_at(doc, sel.focus.slot);
    if (!t) return true;
    checkpoint(kKindOther);
    // Only the cell holding the focus is colored, even if the selection covers more; an empty or
    // invalid color clears its background.
    doc.blocks[t->block].as_table()->rows[t->row][t->cell].background = color_arg(arg);
    last_kind = kKindNone;
    return true;
  }
  if (name == "title") {
    checkpoint(kKindOther);
    doc.title = first_chars(arg, 200);
    // Keeps the next fresh from scrolling to the caret, since a title change happens away from the
    // text.
    reveal = false;
    last_kind = kKindNone;
    return true;
  }
  if (name == "pageSize") {
    checkpoint(kKindOther);
    // Any argument other than "letter" selects A4.
    doc.page = arg == "letter" ? model::PageSize::Letter : model::PageSize::A4;
    last_kind = kKindNone;
    return true;
  }
  if (name == "zoom") {
    if (std::optional<float> z = parse_num(arg)) {
      // A request for 9 becomes 4 and one for 0.1 becomes 0.25, while an argument that is no
      // number leaves the zoom alone. The caret is brought back into view because the new scale
      // shifts the page under it.
      zoom = std::clamp(*z, 0.25f, 4.0f);
      reveal = true;
    }
    return true;
  }
  if (name == "selectAll") {
    sel = {{0, 0}, doc.end(), false};
    moved();
    return true;
  }
  if (name == "undo") return undo(), true;
  if (name == "redo") return redo(), true;
  // Tells the caller that no command has this name.
  return false;
}

}  // namespace editor
