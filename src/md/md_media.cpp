/*
 * Recognises lines that consist of one exclamation-mark link and turns them into an image or an
 * embed card. bang_link does the slicing for both parsers and returns views into the caller's
 * line; parse_image and parse_embed then copy what they keep into owned strings. The two never
 * accept the same line: parse_image refuses the item scheme and watch-page addresses, which are
 * the targets parse_embed looks for. A line that neither accepts gives nullopt from both, and no
 * state is kept between calls.
 */
#include "md/md_media.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "md/md_text.h"

namespace md::syntax {

namespace {

bool has_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); i = text::next_boundary(s, i))
    if (text::is_space(text::cp_at(s, i))) return true;
  return false;
}

// Whitespace-separated words (Unicode White_Space).
template <class F>
void each_word(std::string_view s, F&& f) {
  // start is npos between words; a word is handed to f as a slice of s when the space after it is
  // reached, or after the loop when s ends inside it.
  std::size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    std::size_t next = text::next_boundary(s, i);
    bool sp = text::is_space(text::cp_at(s, i));
    if (sp && start != std::string_view::npos) {
      f(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!sp && start == std::string_view::npos) {
      start = i;
    }
    i = next;
  }
  if (start != std::string_view::npos) f(s.substr(start));
}

// A decimal float with optional sign and exponent ("inf" too); not-a-number is refused.
std::optional<float> parse_float(std::string_view t) {
  // from_chars takes no leading plus, so one is removed first: "+50" gives 50, while "++50" is
  // refused.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty() || t[0] == '+') return std::nullopt;
  float v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The number must fill the whole text, so "50px" fails although from_chars reads 50 from it.
  if (ec != std::errc() || p != t.data() + t.size() || std::isnan(v)) return std::nullopt;
  return v;
}

// Matches anywhere in the target, not just in its host part. The watch entry is built from the
// bare domain, so it matches with any subdomain in front.
bool excluded(std::string_view target) {
  std::string watch = std::string(hosts::kVideoDomain) + "/watch";
  const std::array<std::string_view, 4> list = {watch, hosts::kCalendar, hosts::kMath, hosts::kClock};
  for (std::string_view e : list)
    if (target.find(e) != std::string_view::npos) return true;
  return false;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_video_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// parse_embed refuses an item whose kind is not listed here; embed_style in md_paint.cpp has a
// colour and name for each of them.
constexpr std::array<std::string_view, 8> kItemKinds = {"data",  "html",   "file",    "task",
                                                        "board", "design", "mindmap", "diagram"};

}  // namespace

// Trailing spaces and tabs are dropped, but leading ones make the line fail. The first ']' ends
// the label and the first ')' ends the target, so neither can contain its own closing mark.
std::optional<BangLink> bang_link(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (!line.starts_with("![")) return std::nullopt;
  std::size_t close = line.find(']', 2);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view label = line.substr(2, close - 2);
  if (label.find('\n') != std::string_view::npos) return std::nullopt;
  if (close + 1 >= line.size() || line[close + 1] != '(') return std::nullopt;
  std::size_t t0 = close + 2;
  std::size_t paren = line.find(')', t0);
  if (paren == std::string_view::npos) return std::nullopt;
  std::string_view target = line.substr(t0, paren - t0);
  if (target.empty() || has_space(target)) return std::nullopt;
  std::string_view rest = line.substr(paren + 1);
  BangLink out{label, target, {}};
  // A bare link and one followed by "{}" both come out with empty attributes, so callers cannot
  // tell them apart.
  if (rest.empty()) return out;
  if (rest.size() < 2 || rest.front() != '{' || rest.back() != '}') return std::nullopt;
  std::string_view attrs = rest.substr(1, rest.size() - 2);
  // One brace group is allowed: "{a}{b}" starts and ends with the right braces but is refused
  // here.
  if (attrs.find('}') != std::string_view::npos) return std::nullopt;
  out.attributes = attrs;
  return out;
}

// Unknown or malformed attributes are ignored without refusing the image, and a repeated attribute
// overrides the earlier one.
std::optional<ImageLine> parse_image(std::string_view line) {
  auto link = bang_link(line);
  if (!link) return std::nullopt;
  if (link->target.starts_with(kItemScheme) || excluded(link->target)) return std::nullopt;
  ImageLine im;
  im.alt = std::string(link->label);
  im.src = std::string(link->target);
  each_word(link->attributes, [&](std::string_view w) {
    // Both names are six bytes long with their equals sign, so a shorter word cannot match either.
    if (w.size() < 6) return;
    if (w.starts_with("width=")) {
      if (!w.ends_with('%')) return;
      // The slice drops the name and the percent sign: "width=150%" reads 150 and is held to 100,
      // "width=5%" becomes 20.
      if (auto v = parse_float(w.substr(6, w.size() - 7))) im.width = std::clamp(*v, 20.0f, 100.0f);
    } else if (w.starts_with("align=")) {
      std::string_view a = w.substr(6);
      im.align = a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Center;
    }
  });
  return im;
}

std::optional<Embed> parse_embed(std::string_view line) {
  auto link = bang_link(line);
  if (!link || !link->attributes.empty()) return std::nullopt;
  std::string_view t = link->target;
  if (t.starts_with(kItemScheme)) {
    std::string_view after = t.substr(kItemScheme.size());
    std::size_t slash = after.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view kind = after.substr(0, slash);
    bool known = false;
    for (std::string_view k : kItemKinds) known = known || k == kind;
    if (!known) return std::nullopt;
    std::string_view tail = after.substr(slash + 1);
    std::size_t q = tail.find('?');
    // Without a '?', q is npos and the whole tail is the id.
    std::string_view id = tail.substr(0, q);
    if (id.size() != 12) return std::nullopt;
    for (char c : id)
      if (!is_lower_hex(c)) return std::nullopt;
    // The kind has already matched the list and so holds no '?', which makes this the same mark as
    // the one found in tail.
    std::size_t tq = t.find('?');
    std::string_view rest = tq == std::string_view::npos ? std::string_view{} : t.substr(tq + 1);
    return Embed{std::string(link->label), std::string(kind), std::string(id), std::string(rest)};
  }
  std::string watch = "https://" + std::string(hosts::kVideo) + std::string(hosts::kWatchPath);
  if (t.starts_with(watch)) {
    std::string_view tail = t.substr(watch.size());
    // Guards the indexing of the eleven identifier characters below; whatever follows them goes to
    // rest unchecked.
    if (tail.size() < 11) return std::nullopt;
    for (std::size_t i = 0; i < 11; ++i)
      if (!is_video_char(tail[i])) return std::nullopt;
    return Embed{std::string(link->label), "youtube", std::string(tail.substr(0, 11)), std::string(tail.substr(11))};
  }
  return std::nullopt;
}

}  // namespace md::syntax
