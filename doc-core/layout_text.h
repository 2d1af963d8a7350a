#pragma once
// Text helpers of the layout: grapheme cluster stops in character offsets.
#include <cstdint>
#include <string_view>
#include <vector>

namespace layout::detail {

// Character offsets of the extended grapheme cluster boundaries of a UTF-8 text: 0, the inner
// boundaries in increasing order, and the character count (an empty text gives just 0).
std::vector<std::uint32_t> grapheme_stops(std::string_view text);

}  // namespace layout::detail
