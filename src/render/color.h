#pragma once
// Colour strings: "#rgb", "#rrggbb", "#rrggbbaa", "rgb(…)", "rgba(…)" and a few names.
#include <cstdint>
#include <optional>
#include <string_view>

// Straight (not premultiplied) 8-bit channels.
struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};

// The colour a string names; none when the text is not a colour.
std::optional<Color> css_color(std::string_view text);
