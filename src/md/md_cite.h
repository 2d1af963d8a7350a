#pragma once
// Citations: references "[^label]" in the text, definition lines "[^label]: source", their
// page-wide numbering, the link a definition holds, and the measures the layout needs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace layout {
class Metrics;
}

namespace md::syntax {

struct CiteRef {
  std::size_t start = 0, end = 0;  // end is the byte after "]"
  std::string_view label;
};

struct CiteDef {
  std::string_view label;
  std::string_view body;  // text after ": ", empty when the line ends after the colon
};

// Label to number (1-based); a label missing from the map has number 0.
using CiteNumbers = std::map<std::string, uint32_t, std::less<>>;

// The reference that starts exactly at byte i: (end byte, label).
std::optional<std::pair<std::size_t, std::string_view>> cite_ref_at(std::string_view text, std::size_t i);
std::vector<CiteRef> cite_refs(std::string_view line);
// The definition a line holds when it starts with a reference followed by ":" and then a
// space or the line's end. The caller rules out the page's first line.
std::optional<CiteDef> cite_def(std::string_view line);
CiteNumbers citation_numbers(std::span<const std::string_view> lines);
std::optional<std::string> cite_link(std::string_view body);

uint32_t cite_number(const CiteNumbers& nums, std::string_view label);

}  // namespace md::syntax

namespace md {

// Width in px of a rendered reference mark for the number at the font size.
float cite_w(uint32_t number, float size, layout::Metrics& metrics);
// Font of a reference mark's digits at the font size.
std::string cite_font(float size);
// Signature of the numbers of a line's references; 0 for a line without "[^".
uint64_t cite_sig(std::string_view line, const syntax::CiteNumbers& nums);

}  // namespace md
