/*
 * Turns colour text into a straight RGBA value. css_color trims the text, then chooses a reader by
 * its shape: a leading '#' goes to parse_hex, a closing ')' with an rgb prefix goes to
 * parse_channels, and what remains is looked up in a fixed table of lower-case names. The readers
 * return an empty optional for text they can't use, and css_color passes that on.
 */
#include "render/color.h"

#include <algorithm>
#include <cmath>

#include "render/text_util.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color> parse_hex(std::string_view h) {
  uint8_t v[8];
  for (size_t i = 0; i < h.size(); ++i) {
    int d = hex_digit(h[i]);
    if (d < 0) return std::nullopt;
    v[i] = static_cast<uint8_t>(d);
  }
  auto pair = [&](size_t i) { return static_cast<uint8_t>(v[i] * 16 + v[i + 1]); };
  switch (h.size()) {
    case 3:
      // Times 17 doubles a digit, as the short form asks: 0xA becomes 10 * 17 = 170 = 0xAA.
      return Color{static_cast<uint8_t>(v[0] * 17), static_cast<uint8_t>(v[1] * 17), static_cast<uint8_t>(v[2] * 17),
                   255};
    case 6: return Color{pair(0), pair(2), pair(4), 255};
    case 8: return Color{pair(0), pair(2), pair(4), pair(6)};
    default: return std::nullopt;
  }
}

uint8_t channel(double v) {
  // std::clamp passes NaN through, and converting NaN to an integer is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  return static_cast<uint8_t>(std::trunc(std::clamp(v, 0.0, 255.0)));
}

std::optional<Color> parse_channels(std::string_view list) {
  double n[4];
  size_t count = 0;
  while (count < 4) {
    size_t comma = list.find(',');
    std::string_view part = list.substr(0, comma);
    if (auto v = render::parse_number(utf8::trim(part))) n[count++] = *v;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if (count < 3) return std::nullopt;
  double a = count >= 4 ? n[3] : 1.0;
  // Alpha is a fraction and is rounded, unlike the truncated colour channels: 0.5 gives 127.5 and
  // so 128.
  uint8_t alpha = std::isnan(a) ? 0 : static_cast<uint8_t>(std::round(std::clamp(a, 0.0, 1.0) * 255.0));
  return Color{channel(n[0]), channel(n[1]), channel(n[2]), alpha};
}

struct Named {
  std::string_view name;
  Color c;
};
constexpr Named kNames[] = {
    {"red", {255, 0, 0, 255}},      {"blue", {0, 0, 255, 255}},     {"gray", {128, 128, 128, 255}},
    {"grey", {128, 128, 128, 255}}, {"black", {0, 0, 0, 255}},      {"white", {255, 255, 255, 255}},
    {"green", {0, 128, 0, 255}},    {"yellow", {255, 255, 0, 255}}, {"orange", {255, 165, 0, 255}},
    {"purple", {128, 0, 128, 255}}, {"transparent", {0, 0, 0, 0}},
};

}  // namespace

std::optional<Color> css_color(std::string_view text) {
  std::string_view s = utf8::trim(text);
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') return parse_hex(s.substr(1));
  if (s.back() == ')') {
    // Drops the five-byte prefix and the closing bracket: for "rgba(1,2,3)", substr(5, 5) leaves
    // "1,2,3".
    if (s.starts_with("rgba(")) return parse_channels(s.substr(5, s.size() - 6));
    if (s.starts_with("rgb(") && s.size() > 4) return parse_channels(s.substr(4, s.size() - 5));
  }
  // The longest table name, "transparent", has 11 letters, so longer text can't match and the rest
  // fits in low.
  if (s.size() > 11) return std::nullopt;
  char low[12];
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    low[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view l(low, s.size());
  for (const auto& n : kNames)
    if (n.name == l) return n.c;
  return std::nullopt;
}
