#pragma once
// Searching a document for a text, optionally ignoring case and the accents of Latin letters
// (Vietnamese ones included), so a query typed without accents finds accented words. Matches lie
// within one paragraph slot and never overlap.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-core/model.h"

namespace find {

// The character as the search compares it.
char32_t fold_char(char32_t c, bool match_case, bool match_accents);
// One folded character per character of the text, so offsets carry over.
std::u32string fold_text(std::string_view text, bool match_case, bool match_accents);
// The (start, end) character offsets of the matches in one paragraph's text.
std::vector<std::pair<std::size_t, std::size_t>> find_in(std::string_view text, std::string_view query, bool match_case,
                                                         bool match_accents);
// Every match in the document, in document order.
std::vector<std::pair<model::Pos, model::Pos>> find_doc(const model::Doc& doc, std::string_view query, bool match_case,
                                                        bool match_accents);

}  // namespace find
