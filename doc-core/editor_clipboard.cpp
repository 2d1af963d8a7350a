// Copy, cut and paste as HTML fragments and plain text, and inline image insertion.
#include <algorithm>

#include "doc-core/edit.h"
#include "doc-core/editor.h"
#include "doc-core/html_css.h"
#include "doc-core/html_read.h"
#include "doc-core/html_write.h"

namespace editor {

namespace {

// True for an empty string too, so in paste both missing and whitespace-only HTML fall through to
// the plain text.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

// The marks text inserted at p takes, without a link.
model::Marks plain_marks_at(const model::Doc& doc, Pos p) {
  model::Marks m;
  if (const model::Para* para = doc.para(p.slot)) m = para->marks_at(p.offset);
  m.link.reset();
  return m;
}

}  // namespace

std::optional<Clip> Editor::copy() const {
  if (sel.collapsed()) return std::nullopt;
  // The slice is wrapped in a temporary untitled document so the HTML and the plain text are
  // produced from the same blocks.
  model::Doc part("", edit::slice(doc, sel.start(), sel.end()), doc.page);
  return Clip{html::to_body(part), part.plain_text()};
}

std::optional<Clip> Editor::cut() {
  if (read_only) return std::nullopt;
  std::optional<Clip> c = copy();
  if (!c) return std::nullopt;
  // Taken before the deletion, because it records the range and the block count as they stand now;
  // touched() needs both once the edit is finished.
  const Touch t = will_touch(sel.anchor, sel.focus);
  checkpoint(kKindOther);
  land(edit::delete_range(doc, sel.anchor, sel.focus));
  touched(t);
  last_kind = kKindNone;
  return c;
}

void Editor::paste(std::string_view html_text, std::string_view text) {
  if (read_only) return;
  const Touch t = will_touch(sel.anchor, sel.focus);
  checkpoint(kKindOther);
  Pos p = doc.clamp(take_selection());
  if (!blank(html_text)) {
    // Pasted HTML may carry values outside the editing ranges; hold them as a stored document's.
    std::vector<model::Block> blocks = html::parse_body(html_text);
    for (model::Block& b : blocks) {
      if (model::Para* para = b.as_para()) para->clamp_attrs();
      // This t hides the outer Touch only inside the loop; the touched(t) call below still gets
      // the Touch.
      if (model::Table* t = b.as_table())
        for (auto& row : t->rows)
          for (model::Cell& c : row) c.para.clamp_attrs();
    }
    p = edit::insert_fragment(doc, p, blocks);
  } else {
    p = edit::insert_text(doc, p, text, plain_marks_at(doc, p));
  }
  land(p);
  touched(t);
  last_kind = kKindNone;
}

bool Editor::insert_image(std::string_view src, std::string_view alt, std::optional<std::uint32_t> width) {
  if (read_only) return false;
  // The source is checked before the checkpoint, so a refused image leaves the selection, the
  // document and the undo steps as they were.
  std::optional<std::string> s = html::safe_src(std::optional<std::string_view>(src));
  if (!s) return false;
  const Touch t = will_touch(sel.anchor, sel.focus);
  checkpoint(kKindOther);
  Pos p = doc.clamp(take_selection());
  model::Marks marks = plain_marks_at(doc, p);
  // The alternative text is cut to 300 characters; byte_at turns that count into a byte length for
  // substr.
  model::Img img{*s, width, std::string(alt.substr(0, model::byte_at(alt, 300)))};
  if (model::Para* para = doc.para_mut(p.slot)) {
    edit::insert_runs(*para, p.offset, {model::Run::image(std::move(img), std::move(marks))});
    // An inline image takes up one offset, so the caret lands just behind it.
    p.offset += 1;
  }
  land(p);
  touched(t);
  last_kind = kKindNone;
  return true;
}

}  // namespace editor
