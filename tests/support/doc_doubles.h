/*
 * Lets layout and painting be tested without fonts or a screen. The metrics work out a width from
 * the font string and the text alone, and answer image sizes from a map the test fills. The
 * painter turns each call into an Op, appended in call order, which str() prints and named()
 * filters. The counters and the op list only grow unless the test resets them.
 */
#pragma once
// Test doubles: metrics with a fixed advance per character and a painter that records its calls.
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/metrics.h"
#include "doc-core/painter.h"

namespace doc_test {

// Every character advances half the font size (parsed from the "<n>px" token), so widths are
// exact sums; counts the calls.
class FixedMetrics : public layout::Metrics {
 public:
  // A source missing from this map has no size: image() then returns nullopt, but still counts the
  // call.
  std::map<std::string, layout::Size> images;
  std::size_t width_calls = 0;
  std::size_t width_chars = 0;  // characters measured in all calls
  std::size_t image_calls = 0;

  // Walks back from the first "px" over digits and dots, so "bold 13.5px Arial" gives 13.5.
  // Without "px", or without a number before it, the size is 0 and so is every width.
  static float font_px(std::string_view font) {
    std::size_t px = font.find("px");
    if (px == std::string_view::npos) return 0;
    std::size_t b = px;
    while (b > 0 && (std::isdigit(static_cast<unsigned char>(font[b - 1])) || font[b - 1] == '.')) --b;
    // The copy gives strtof the terminating zero that a string_view does not promise.
    return std::strtof(std::string(font.substr(b, px - b)).c_str(), nullptr);
  }
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "\xC3\xA9" is one
  // character, a stray "\x80" none.
  static std::size_t chars(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }
  // Three characters in a 16px font are 3 * 16 * 0.5 = 24 wide.
  float width(std::string_view font, std::string_view text) override {
    ++width_calls;
    std::size_t n = chars(text);
    width_chars += n;
    return static_cast<float>(n) * font_px(font) * 0.5f;
  }
  std::optional<layout::Size> image(std::string_view src) override {
    ++image_calls;
    auto it = images.find(std::string(src));
    if (it == images.end()) return std::nullopt;
    return it->second;
  }
};

// Strings and numbers are kept apart, each in argument order, so str() prints the strings first:
// "rect '#fff' 0 0 10 5".
struct Op {
  std::string name;
  std::vector<std::string> s;
  std::vector<float> f;
  std::string str() const {
    std::ostringstream o;
    o << name;
    for (const auto& x : s) o << " '" << x << "'";
    for (float x : f) o << " " << x;
    return o.str();
  }
};

class RecordingPainter : public paint::Painter {
 public:
  std::vector<Op> ops;
  std::map<std::string, bool> known_images;  // sources that draw

  void transform(float scale, float dx, float dy) override { ops.push_back({"transform", {}, {scale, dx, dy}}); }
  void rect(std::string_view c, float x, float y, float w, float h) override {
    ops.push_back({"rect", {std::string(c)}, {x, y, w, h}});
  }
  void stroke_rect(std::string_view c, float x, float y, float w, float h, float lw) override {
    ops.push_back({"stroke_rect", {std::string(c)}, {x, y, w, h, lw}});
  }
  void line(std::string_view c, float x1, float y1, float x2, float y2, float lw) override {
    ops.push_back({"line", {std::string(c)}, {x1, y1, x2, y2, lw}});
  }
  void text(std::string_view t, std::string_view font, std::string_view c, float x, float y) override {
    ops.push_back({"text", {std::string(t), std::string(font), std::string(c)}, {x, y}});
  }
  // The op is recorded even for a source that does not draw; only the result tells the two apart.
  bool image(std::string_view src, float x, float y, float w, float h) override {
    ops.push_back({"image", {std::string(src)}, {x, y, w, h}});
    return known_images.count(std::string(src)) > 0;
  }
  void shadow(std::string_view c, float blur, float off) override {
    ops.push_back({"shadow", {std::string(c)}, {blur, off}});
  }
  void clip(std::optional<paint::Rect> r) override {
    if (r) ops.push_back({"clip", {}, {r->x, r->y, r->w, r->h}});
    else ops.push_back({"clip", {"none"}, {}});
  }
  void caret(std::string_view c, float x, float y, float w, float h) override {
    ops.push_back({"caret", {std::string(c)}, {x, y, w, h}});
  }
  std::vector<Op> named(std::string_view n) const {
    std::vector<Op> out;
    for (const Op& o : ops)
      if (o.name == n) out.push_back(o);
    return out;
  }
};

}  // namespace doc_test
