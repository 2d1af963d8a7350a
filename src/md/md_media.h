#pragma once
// Image lines and embed lines of pages: a line that is nothing but '![label](target)', with
// optional '{attributes}', shows as an image or as a card for a workspace item or a video.
// Pure functions over the whole, untrimmed line.
#include <optional>
#include <string>
#include <string_view>

#include "md/md_syntax.h"

namespace md {

// The video site and the online service's companion pages. Image lines never show these
// addresses as images; watch-page links of the video site become video cards.
namespace hosts {
// Full host name as written in the site's watch-page addresses, and its domain name.
inline constexpr std::string_view kVideo = "www.youtube.com";
inline constexpr std::string_view kVideoDomain = "youtube.com";
// Watch pages: "https://" + kVideo + kWatchPath.
inline constexpr std::string_view kWatchPath = "/watch?v=";
// Calendar, math and clock pages of the online service.
inline constexpr std::string_view kCalendar = "calendar.vornic.app";
inline constexpr std::string_view kMath = "math.vornic.app";
inline constexpr std::string_view kClock = "clock.vornic.app";
}  // namespace hosts

// The page's own item scheme.
inline constexpr std::string_view kItemScheme = "vorn://";

// An image line.
struct ImageLine {
  std::string alt;    // caption when not blank
  std::string src;    // image source (see md_image_src.h)
  float width = 100;  // percent of the page column, 20..100
  syntax::Align align = syntax::Align::Center;
  bool operator==(const ImageLine&) const = default;
};

// An embed line: a workspace item ("data", "html", "file", "task", "board", "design",
// "mindmap", "diagram") or a video ("youtube").
struct Embed {
  std::string label;
  std::string kind;
  std::string id;    // 12 lower-case hex digits, or the video's 11 characters
  std::string rest;  // item: after the first "?"; video: after the identifier
  bool operator==(const Embed&) const = default;
};

}  // namespace md

namespace md::syntax {

// The parts of an exclamation-mark link; slices of the line passed in.
struct BangLink {
  std::string_view label, target, attributes;
  bool operator==(const BangLink&) const = default;
};

std::optional<BangLink> bang_link(std::string_view line);
std::optional<ImageLine> parse_image(std::string_view line);
std::optional<Embed> parse_embed(std::string_view line);

}  // namespace md::syntax
