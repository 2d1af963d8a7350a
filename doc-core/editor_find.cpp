// Stepping through find results and replacing them.
#include "doc-core/edit.h"
#include "doc-core/editor.h"
#include "doc-core/find.h"

namespace editor {

// Moves the selection through the stored match list and rewrites matches in the document.
// Replacing one match requires the selection to cover exactly the current match, so a step
// normally comes first. Both ways of replacing run replace_span after a checkpoint, between
// will_touch and touched. Replacing everything searches the document afresh instead of using the
// stored list.
std::pair<bool, std::size_t> Editor::find_step(int dir) {
  const std::size_t n = find_matches.size();
  if (n == 0) return {false, 0};
  std::size_t i = 0;
  if (find_current && *find_current < n) {
    i = *find_current;
    const auto& [a, b] = find_matches[i];
    // The index advances only if the current match is already selected; otherwise that match is
    // selected again. Adding n keeps the unsigned index from wrapping: with n = 3, i = 0 and dir =
    // -1 it becomes 2.
    if (sel.start() == a && sel.end() == b) i = dir < 0 ? (i + n - 1) % n : (i + 1) % n;
  }
  find_current = i;
  sel = {find_matches[i].first, find_matches[i].second, false};
  goal_x.reset();
  pending_marks.reset();
  reveal = true;
  last_kind = kKindNone;
  return {true, i};
}

Pos Editor::replace_span(Pos start, Pos end, std::string_view replacement) {
  model::Marks marks;
  // Read before the delete, which removes the text carrying these marks.
  if (const model::Para* p = doc.para(start.slot)) marks = p->marks_at(start.offset + 1);
  Pos p = edit::delete_range(doc, start, end);
  std::string r(replacement);
  for (char& c : r)
    if (c == '\n' || c == '\r') c = ' ';
  if (!r.empty()) p = edit::insert_text(doc, p, r, marks);
  return p;
}

bool Editor::replace_current(std::string_view replacement) {
  if (read_only || !find_current || *find_current >= find_matches.size()) return false;
  const auto [a, b] = find_matches[*find_current];
  if (!(sel.start() == a && sel.end() == b)) return false;
  const Touch t = will_touch(a, b);
  checkpoint(kKindOther);
  land(replace_span(a, b, replacement));
  touched(t);
  last_kind = kKindNone;
  return true;
}

std::size_t Editor::replace_all(std::string_view query, std::string_view replacement, bool match_case,
                                bool match_accents) {
  if (read_only) return 0;
  const auto matches = find::find_doc(doc, query, match_case, match_accents);
  if (matches.empty()) return 0;
  last_kind = kKindNone;
  const Touch t = will_touch(matches.front().first, matches.back().second);
  checkpoint(kKindOther);
  Pos after;
  // Last to first, so a replacement does not shift the positions of matches still to be done.
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) after = replace_span(it->first, it->second, replacement);
  land(after);
  touched(t);
  last_kind = kKindNone;
  find_current.reset();
  find_matches.clear();
  return matches.size();
}

}  // namespace editor
