#pragma once
// Folded sections of a page: a heading's section (the lines up to the next heading of the
// same or a higher rank) can be hidden; folds are kept by heading key so that they survive
// edits elsewhere, and a caret that enters a folded section unfolds it.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "md/md_editor.h"

namespace md {

struct Analysis;

// The keys of the folded sections that hold the caret's line (which the caret opens).
std::vector<std::pair<std::string, std::size_t>> folds_holding_caret(const MdEditor& ed, const Analysis& an);
// Whether line l heads a section with lines in it.
bool has_section(const Analysis& an, std::size_t l);
bool is_folded(const MdEditor& ed, const Analysis& an, std::size_t l);
// Folds or unfolds the section under heading l. Folding moves a caret or anchor that lies
// inside the section to the end of the heading line. False when l heads no section.
bool toggle_fold(MdEditor& ed, const Analysis& an, std::size_t l);

}  // namespace md
