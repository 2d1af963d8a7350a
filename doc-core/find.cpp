/*
 * Searches by folding: the query and the text go through the same character mapping, and a plain
 * exact search over the two folded copies then finds the matches. The query is folded once per
 * search, each paragraph's text as its turn comes. Folding replaces characters one for one, so an
 * offset in the folded copy is also an offset in the paragraph.
 */
#include "doc-core/find.h"

#include <unicode/uchar.h>
#include <algorithm>
#include <array>

namespace find {

namespace {

// Base letters and the precomposed letters that fold to them.
constexpr std::array<std::pair<char32_t, std::u32string_view>, 38> kAccents = {{
    {U'a', U"àáâãäåāăąǎạảấầẩẫậắằẳẵặ"},
    {U'A', U"ÀÁÂÃÄÅĀĂĄǍẠẢẤẦẨẪẬẮẰẲẴẶ"},
    {U'c', U"çćĉċč"},
    {U'C', U"ÇĆĈĊČ"},
    {U'd', U"ďđ"},
    {U'D', U"ĎĐ"},
    {U'e', U"èéêëēĕėęěẹẻẽếềểễệ"},
    {U'E', U"ÈÉÊËĒĔĖĘĚẸẺẼẾỀỂỄỆ"},
    {U'g', U"ĝğġģ"},
    {U'G', U"ĜĞĠĢ"},
    {U'h', U"ĥ"},
    {U'H', U"Ĥ"},
    {U'i', U"ìíîïĩīĭįǐỉị"},
    {U'I', U"ÌÍÎÏĨĪĬĮǏỈỊ"},
    {U'j', U"ĵ"},
    {U'J', U"Ĵ"},
    {U'k', U"ķ"},
    {U'K', U"Ķ"},
    {U'l', U"ĺļľ"},
    {U'L', U"ĹĻĽ"},
    {U'n', U"ñńņňǹ"},
    {U'N', U"ÑŃŅŇǸ"},
    {U'o', U"òóôõöōŏőơǒọỏốồổỗộớờởỡợ"},
    {U'O', U"ÒÓÔÕÖŌŎŐƠǑỌỎỐỒỔỖỘỚỜỞỠỢ"},
    {U'r', U"ŕŗř"},
    {U'R', U"ŔŖŘ"},
    {U's', U"śŝşšș"},
    {U'S', U"ŚŜŞŠȘ"},
    {U't', U"ţťț"},
    {U'T', U"ŢŤȚ"},
    {U'u', U"ùúûüũūŭůűųưǔụủứừửữự"},
    {U'U', U"ÙÚÛÜŨŪŬŮŰŲƯǓỤỦỨỪỬỮỰ"},
    {U'w', U"ŵ"},
    {U'W', U"Ŵ"},
    {U'y', U"ýÿŷỳỵỷỹ"},
    {U'Y', U"ÝŸŶỲỴỶỸ"},
    {U'z', U"źżž"},
    {U'Z', U"ŹŻŽ"},
}};

// Scans the whole table, so a character that is not listed costs the full scan and comes back
// unchanged.
char32_t base_of(char32_t c) {
  for (const auto& [base, folded] : kAccents)
    if (folded.find(c) != std::u32string_view::npos) return base;
  return c;
}

// Appends to out and leaves what is there. q must be folded with the same two flags and must not
// be empty: an empty q would match at i again and again without moving on. Searching "aaa" for
// "aa" gives only (0, 2).
void matches_in(std::string_view text, const std::u32string& q, bool match_case, bool match_accents,
                std::vector<std::pair<std::size_t, std::size_t>>& out) {
  const std::u32string t = fold_text(text, match_case, match_accents);
  // The first match at or after i, then on after it: matches never overlap.
  for (std::size_t i = t.find(q); i != std::u32string::npos; i = t.find(q, i + q.size()))
    out.emplace_back(i, i + q.size());
}

}  // namespace

char32_t fold_char(char32_t c, bool match_case, bool match_accents) {
  // Accents go before case, so "É" becomes "E" here and "e" below; with match_case set it stays
  // "E". ASCII skips the table scan.
  if (!match_accents && c >= 0x80) c = base_of(c);
  if (!match_case) {
    if (c >= U'A' && c <= U'Z') {
      c += 32;
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      // These capitals stand 32 below their small letters, as U+00C0 and U+00E0 do. U+00D7 is the
      // multiplication sign and has no case.
      c += 32;
    } else if (c >= 0x100 && c != 0x130) {
      // U+0130 is the one letter whose lower-case form is two characters; it stays.
      c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    }
  }
  return c;
}

std::u32string fold_text(std::string_view text, bool match_case, bool match_accents) {
  std::u32string out = model::to_u32(text);
  for (char32_t& c : out) c = fold_char(c, match_case, match_accents);
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> find_in(std::string_view text, std::string_view query, bool match_case,
                                                         bool match_accents) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::u32string q = fold_text(query, match_case, match_accents);
  if (q.empty()) return out;
  matches_in(text, q, match_case, match_accents, out);
  return out;
}

std::vector<std::pair<model::Pos, model::Pos>> find_doc(const model::Doc& doc, std::string_view query, bool match_case,
                                                        bool match_accents) {
  std::vector<std::pair<model::Pos, model::Pos>> out;
  const std::u32string q = fold_text(query, match_case, match_accents);
  if (q.empty()) return out;
  std::vector<std::pair<std::size_t, std::size_t>> in;
  const std::size_t n = doc.slot_count();
  for (std::size_t s = 0; s < n; ++s) {
    const model::Para* p = doc.para(s);
    // The skipped slot still counts, so s stays the slot index that Pos needs.
    if (!p) continue;
    // matches_in appends, so without this the previous paragraph's matches would be reported again
    // under this slot.
    in.clear();
    matches_in(p->text(), q, match_case, match_accents, in);
    for (auto [a, b] : in) out.push_back({{s, a}, {s, b}});
  }
  return out;
}

}  // namespace find
