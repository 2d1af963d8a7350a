/*
 * Sorts page lines into block kinds by their leading characters, tested in a fixed order where the
 * first match wins. Each batch overload runs one fresh scanner from top to bottom, so lines must
 * arrive in page order.
 */
#include "md/md_kinds.h"

#include <algorithm>

#include "md/md_syntax.h"
#include "md/md_text.h"

namespace md {

Kind KindScanner::next(std::string_view line) {
  std::string_view t = text::trim_start(line);
  if (t.substr(0, 3) == "```") {
    // Opening and closing fences both report Fence; the flag flipped here affects only the lines
    // after them.
    in_fence = !in_fence;
    return {Tag::Fence};
  }
  if (in_fence) return {Tag::Code};
  std::size_t h = 0;
  while (h < t.size() && t[h] == '#') ++h;
  // Seven number signs, or "#tag" without a space, fall through to the later tests.
  if (h >= 1 && h <= 6 && h < t.size() && t[h] == ' ') return {Tag::Heading, static_cast<uint8_t>(h)};
  if (!t.empty() && syntax::is_rule(t)) return {Tag::Rule};
  if (t.substr(0, 2) == "> " || t == ">") return {Tag::Quote};
  // Takes the untrimmed line, so the marker offset counts any indentation.
  if (auto m = syntax::list_marker(line)) return {Tag::List, 0, m->content};
  return {Tag::Paragraph};
}

std::vector<Kind> kinds(std::span<const std::string_view> lines) {
  std::vector<Kind> out;
  out.reserve(lines.size());
  KindScanner sc;
  for (auto l : lines) out.push_back(sc.next(l));
  return out;
}

std::vector<Kind> kinds(const std::vector<std::string>& lines) {
  std::vector<Kind> out;
  out.reserve(lines.size());
  KindScanner sc;
  for (const auto& l : lines) out.push_back(sc.next(l));
  return out;
}

std::vector<Kind> kinds(const Lines& lines) {
  std::vector<Kind> out;
  out.reserve(lines.size());
  KindScanner sc;
  for (const auto& l : lines) out.push_back(sc.next(l));
  return out;
}

Kind kind_of(std::string_view line) {
  KindScanner sc;
  return sc.next(line);
}

std::size_t quote_marker_end(std::string_view line) {
  std::size_t q = line.find('>');
  if (q == std::string_view::npos) return 0;
  // For "  > a" q is 2 and the result 4; a bare ">" is capped at 1.
  return std::min(q + 2, line.size());
}

std::size_t block_marker_end(std::string_view line, const Kind& k) {
  switch (k.tag) {
    case Tag::Heading: return text::leading_space_len(line) + k.level + 1;
    case Tag::List: return k.marker;
    case Tag::Quote: return quote_marker_end(line);
    default: return 0;
  }
}

}  // namespace md
