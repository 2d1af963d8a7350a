/*
 * Links the headings found by an analysis to the editor's set of folded keys. Queries look a
 * line's key up in that set; toggling changes it and raises edit_gen.
 */
#include "md/md_fold.h"

#include "md/md_layout.h"

namespace md {

std::vector<HeadingKey> folds_holding_caret(const MdEditor& ed, const Analysis& an) {
  std::vector<HeadingKey> keys;
  if (ed.folded.empty()) return keys;
  const std::size_t c = ed.caret.line;
  for (std::size_t i = 0; i < c && i < an.heading_of.size(); ++i) {
    // section_end is exclusive. Nested folds are collected from the outermost inwards.
    if (c >= an.section_end[i]) continue;
    if (const HeadingKey* k = an.heading_key(i); k && ed.folded.count(*k)) keys.push_back(*k);
  }
  return keys;
}

bool has_section(const Analysis& an, std::size_t l) {
  return l < an.section_end.size() && an.heading_key(l) && an.section_end[l] > l + 1;
}

bool is_folded(const MdEditor& ed, const Analysis& an, std::size_t l) {
  const HeadingKey* k = an.heading_key(l);
  return k && ed.folded.count(*k) > 0;
}

bool toggle_fold(MdEditor& ed, const Analysis& an, std::size_t l) {
  if (!has_section(an, l)) return false;
  const HeadingKey& k = *an.heading_key(l);
  // The erase is also the test: zero means that the section was open and is now to be folded.
  if (ed.folded.erase(k) == 0) {
    const std::size_t end = an.section_end[l];
    auto inside = [&](std::size_t line) { return line > l && line < end; };
    // Either end inside the section collapses the whole selection, so neither end is left in
    // hidden lines.
    if (inside(ed.caret.line) || inside(ed.anchor.line)) {
      ed.caret = ed.anchor = {l, ed.lines[l].size()};
    }
    ed.folded.insert(k);
  }
  ++ed.edit_gen;
  return true;
}

}  // namespace md
