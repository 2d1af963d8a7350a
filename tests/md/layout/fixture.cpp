#include "fixture.h"

namespace mdt {

namespace {
// The construct must fill the whole line. In "![cap](big.png 50)" the "](" is at 5, which gives
// "cap" and the ten bytes "big.png 50".
std::optional<std::pair<std::string, std::string>> bang(std::string_view line) {
  if (!line.starts_with("![")) return std::nullopt;
  std::size_t p = line.find("](");
  if (p == std::string_view::npos || !line.ends_with(")")) return std::nullopt;
  return std::pair{std::string(line.substr(2, p - 2)), std::string(line.substr(p + 2, line.size() - p - 3))};
}
}  // namespace

md::BoxServices test_boxes() {
  md::BoxServices b = md::placeholder_boxes();
  b.parse_image = [](std::string_view line) -> std::optional<md::ImageLine> {
    auto l = bang(line);
    if (!l || l->second.starts_with("vorn://")) return std::nullopt;
    md::ImageLine im;
    im.alt = l->first;
    std::string src = l->second;
    if (auto sp = src.find(' '); sp != std::string::npos) {  // "src 50" sets the width
      im.width = std::stof(src.substr(sp + 1));
      src = src.substr(0, sp);
    }
    im.src = src;
    return im;
  };
  b.parse_embed = [](std::string_view line) -> std::optional<md::Embed> {
    auto l = bang(line);
    if (!l || !l->second.starts_with("vorn://")) return std::nullopt;
    std::string rest = l->second.substr(7);
    // Without a slash the whole rest becomes the kind and the id stays empty.
    std::size_t s = rest.find('/');
    md::Embed e;
    e.label = l->first;
    e.kind = rest.substr(0, s);
    e.id = s == std::string::npos ? "" : rest.substr(s + 1);
    return e;
  };
  b.readable = [](std::string_view src) { return !src.starts_with("http"); };
  b.image_size = [](std::string_view src) -> std::optional<md::ImageSize> {
    if (src == "big.png") return md::ImageSize{2000, 1000};
    if (src == "small.png") return md::ImageSize{400, 100};
    // Other names can count as readable and still have no size.
    return std::nullopt;
  };
  return b;
}

}  // namespace mdt
