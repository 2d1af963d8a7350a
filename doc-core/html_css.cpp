/*
 * Turns style text into a short list of checked declarations and copies those into paragraphs and
 * marks. css splits the text, normalises each value and keeps it only if value_ok accepts it;
 * block_decls first puts an element's "align" in front of its style and then calls css. The apply
 * functions store colours and font families as they receive them, so the declarations should have
 * passed through css. The colour and URL filters at the end depend on no declarations and can be
 * called alone.
 */
#include "doc-core/html_css.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "doc-core/html_text.h"

namespace html {

const std::vector<std::string_view> kInlineNames = {"color",           "background-color", "font-size",
                                                    "font-family",     "font-weight",      "font-style",
                                                    "text-decoration", "vertical-align"};
const std::vector<std::string_view> kBlockNames = {"text-align", "line-height", "margin-left"};
const std::vector<std::string_view> kCellNames = {"text-align", "background-color"};

namespace {

using text::is_digit;

// Longer than every name a style may keep, "text-decoration-line" (read as "text-decoration")
// included: longer names are passed over before anything is copied.
constexpr std::size_t kMaxNameLength = 24;

// True for an empty string, so callers check the length first where a digit is required.
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// One to three digits, optionally "." and at least one digit, then "pt" or "px".
bool is_length(std::string_view v) {
  if (!(v.ends_with("pt") || v.ends_with("px"))) return false;
  v.remove_suffix(2);
  std::size_t dot = v.find('.');
  std::string_view whole = v.substr(0, dot);
  // A sign is not a digit, so negative lengths fail. "12.5pt" passes; ".5pt" and "1000px" do not.
  if (whole.empty() || whole.size() > 3 || !all_digits(whole)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view frac = v.substr(dot + 1);
  return !frac.empty() && all_digits(frac);
}

// Takes two or three digits with "%", a single digit, or one digit, a dot and one or two more:
// "115%", "2" and "1.15" pass, "5%" and "10.5" do not.
bool is_line_height(std::string_view v) {
  if (v.ends_with('%')) {
    v.remove_suffix(1);
    return (v.size() == 2 || v.size() == 3) && all_digits(v);
  }
  if (v.size() == 1) return is_digit(v[0]);
  return (v.size() == 3 || v.size() == 4) && is_digit(v[0]) && v[1] == '.' && all_digits(v.substr(2));
}

bool is_family(std::string_view v) {
  // The limit counts bytes, so names in other scripts reach it with fewer characters.
  if (v.empty() || v.size() > 120) return false;
  std::size_t i = 0;
  while (i < v.size()) {
    char32_t c = utf8::next(v, i);
    if (c == '_' || c == '-' || c == ',' || c == '\'' || c == '"' || utf8::is_space(c)) continue;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) continue;
    int8_t t = u_charType(UChar32(c));
    if (t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER) continue;
    return false;
  }
  return true;
}

// Keywords are compared in the case they were written in. A name without a rule here is refused,
// so a property added to one of the name lists also needs a line in this function.
bool value_ok(std::string_view name, std::string_view v) {
  if (name == "color" || name == "background-color") return is_color(v);
  if (name == "font-size" || name == "margin-left") return is_length(v);
  if (name == "font-style") return v == "italic";
  if (name == "text-align") return v == "left" || v == "right" || v == "center" || v == "justify";
  if (name == "font-family") return is_family(v);
  if (name == "font-weight")
    return v == "bold" || v == "bolder" || v == "500" || v == "600" || v == "700" || v == "800" || v == "900";
  if (name == "line-height") return is_line_height(v);
  if (name == "vertical-align") return v == "sub" || v == "super";
  if (name == "text-decoration")
    return v == "underline" || v == "line-through" || v == "underline line-through" || v == "line-through underline";
  return false;
}

// Runs of Unicode white space become one blank.
std::string collapse_space(std::string_view v) {
  // Most values are printable ASCII with single blanks: nothing to collapse.
  bool plain = true;
  for (std::size_t i = 0; i < v.size() && plain; ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    // A tab or a second blank in a row leaves the fast path, and so does a byte from 0x80 up,
    // which may belong to a multi-byte white space character.
    plain = (c > ' ' && c < 0x80) || (c == ' ' && (i == 0 || v[i - 1] != ' '));
  }
  if (plain) return std::string(v);
  std::string out;
  out.reserve(v.size());
  std::size_t i = 0;
  bool in_space = false;
  while (i < v.size()) {
    std::size_t start = i;
    char32_t c = utf8::next(v, i);
    if (utf8::is_space(c)) {
      if (!in_space) out += ' ';
      in_space = true;
    } else {
      // Copies the character's own bytes instead of encoding it again.
      out.append(v.substr(start, i - start));
      in_space = false;
    }
  }
  return out;
}

std::optional<float> read_float(std::string_view s) {
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be one number, so trailing characters or an out-of-range value give
  // nothing. from_chars also reads "inf" and "nan", which is why callers test for finite values.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// Each pass takes the text up to the next semicolon and splits it at its first colon; a piece
// without a colon is ignored, as is the empty one after a closing semicolon.
Decls css(const std::optional<std::string_view>& style, Names allowed) {
  Decls out;
  if (!style || allowed.empty()) return out;
  std::string_view rest = *style;
  while (true) {
    std::size_t semi = rest.find(';');
    std::string_view piece = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    std::size_t colon = piece.find(':');
    std::string_view raw_name =
        colon == std::string_view::npos ? std::string_view{} : text::trim(piece.substr(0, colon));
    // The length test also guarantees that the name fits buf, where it is lower-cased without an
    // allocation.
    if (colon != std::string_view::npos && raw_name.size() <= kMaxNameLength) {
      char buf[kMaxNameLength];
      for (std::size_t i = 0; i < raw_name.size(); ++i) buf[i] = text::lower(raw_name[i]);
      std::string_view name(buf, raw_name.size());
      if (name == "text-decoration-line") name = "text-decoration";
      bool keep = std::find(allowed.begin(), allowed.end(), name) != allowed.end();
      std::string value;
      if (keep) {
        std::string_view raw = text::trim(piece.substr(colon + 1));
        if (raw.ends_with("!important") || raw.ends_with("!IMPORTANT")) {
          // Ten is the length of "!important"; "red !important" becomes "red" once the blank
          // before it is trimmed too.
          raw.remove_suffix(10);
          raw = text::trim_end(raw);
        }
        value = collapse_space(raw);
        // Must come before the list below, which drops "start".
        if (name == "text-align" && value == "start") value = "left";
        if (name == "font-family") std::replace(value.begin(), value.end(), '"', '\'');
        const std::string lower = text::lower_ascii(value);
        const std::string_view lv = lower;
        // Values that amount to no formatting are dropped, so nothing is stored for them. The
        // "rgba" test comes first so that only such values are copied without blanks, and "rgba(0,
        // 0, 0, 0)" matches however it is spaced.
        if (lv == "400" || lv == "none" || lv == "start" || lv == "normal" || lv == "inherit" || lv == "initial" ||
            lv == "baseline" || lv == "transparent" ||
            (lv.starts_with("rgba") && without_blanks(lv) == "rgba(0,0,0,0)"))
          keep = false;
        else if (std::any_of(
                     value.begin(), value.end(),
                     [](char c) { return c == '\\' || c == ';' || c == '{' || c == '}' || c == '<' || c == '>'; }) ||
                 lv.find("url(") != std::string_view::npos || lv.find("expression") != std::string_view::npos ||
                 value.find("/*") != std::string::npos)
          keep = false;
      }
      // Keeps only the line words: "underline dotted red" becomes "underline". If none is left the
      // value is empty, and value_ok refuses it.
      if (keep && name == "text-decoration") {
        std::string kept;
        std::size_t i = 0;
        while (i <= value.size()) {
          std::size_t sp = value.find(' ', i);
          if (sp == std::string::npos) sp = value.size();
          std::string_view w = std::string_view(value).substr(i, sp - i);
          if (w == "underline" || w == "line-through") {
            if (!kept.empty()) kept += ' ';
            kept += w;
          }
          i = sp + 1;
        }
        value = std::move(kept);
      }
      if (keep && value_ok(name, value)) {
        // Replaces an earlier value only now that the new one has passed: "color:red;color:url(x)"
        // keeps red. The winner moves to the end of the list. name points into buf or at a
        // literal, never into out, so erasing cannot invalidate it.
        std::erase_if(out, [&](const auto& d) { return d.first == name; });
        out.emplace_back(std::string(name), std::move(value));
      }
    }
    if (semi == std::string_view::npos) break;
  }
  return out;
}

Decls block_decls(std::span<const std::pair<std::string, std::string>> attrs, Names extra) {
  const std::string* align = nullptr;
  const std::string* style_attr = nullptr;
  for (const auto& [n, v] : attrs) {
    // The first attribute of a name counts; later duplicates are ignored.
    if (!align && n == "align") align = &v;
    if (!style_attr && n == "style") style_attr = &v;
  }
  if (!align && !style_attr) return {};
  std::string style;
  if (align) {
    std::string a = text::lower_ascii(*align);
    // Placed before the style text, so a valid "text-align" in the style wins, as css keeps the
    // last one.
    if (a == "left" || a == "right" || a == "center" || a == "justify") style = "text-align:" + a + ";";
  }
  if (style_attr) style += *style_attr;
  // Built on the first call and kept, so later calls with the inline names allocate no list.
  static const std::vector<std::string_view> block_inline = [] {
    std::vector<std::string_view> n(kBlockNames.begin(), kBlockNames.end());
    n.insert(n.end(), kInlineNames.begin(), kInlineNames.end());
    return n;
  }();
  if (extra.empty()) return css(std::string_view(style), kBlockNames);
  // Recognises kInlineNames by address and length, not by content; an equal copy takes the slower
  // path below with the same result.
  if (extra.data() == kInlineNames.data() && extra.size() == kInlineNames.size())
    return css(std::string_view(style), block_inline);
  std::vector<std::string_view> names(kBlockNames.begin(), kBlockNames.end());
  names.insert(names.end(), extra.begin(), extra.end());
  return css(std::string_view(style), names);
}

void apply_block_css(model::Para& para, const Decls& decls) {
  for (const auto& [n, value] : decls) {
    const std::string_view name = n, v = value;
    if (name == "text-align") {
      para.align = v == "center"                ? model::Align::Center
                   : v == "right" || v == "end" ? model::Align::Right
                   : v == "justify"             ? model::Align::Justify
                                                : model::Align::Left;
    } else if (name == "margin-left") {
      float px = 0;
      std::string_view s = v;
      if (s.ends_with("px")) {
        px = read_float(s.substr(0, s.size() - 2)).value_or(0.f);
      } else if (s.ends_with("pt")) {
        // A point is 4/3 of a pixel, so "36pt" gives 48.
        px = read_float(s.substr(0, s.size() - 2)).value_or(0.f) * 4.f / 3.f;
      }
      // clamp would let a NaN through, so this has to come first.
      if (!std::isfinite(px)) px = 0;
      para.indent = std::clamp(px, 0.f, 480.f);
    } else if (name == "line-height") {
      std::string_view s = v;
      std::optional<float> lh;
      if (s.ends_with('%')) {
        if (auto f = read_float(s.substr(0, s.size() - 1))) lh = *f / 100.f;
      } else {
        lh = read_float(s);
      }
      // 1.15 is stored as no value, whether written "1.15" or "115%", and an unreadable height
      // also clears the field.
      para.line_height = lh && *lh != 1.15f ? lh : std::nullopt;
    }
  }
}

// Changes only the marks that the declarations name. Bold, italic, underline and strike are
// switched on here and never off, so those already set in m stay.
void apply_inline_css(model::Marks& m, const Decls& decls) {
  for (const auto& [n, value] : decls) {
    const std::string_view name = n, v = value;
    if (name == "color") {
      m.color = v;
    } else if (name == "background-color") {
      m.background = v;
    } else if (name == "font-family") {
      m.font = v;
    } else if (name == "font-size") {
      std::string_view s = v;
      std::optional<float> pt;
      if (s.ends_with("pt")) {
        pt = read_float(s.substr(0, s.size() - 2));
      } else if (s.ends_with("px")) {
        // A pixel is 0.75 points: "15px" gives 11.25.
        if (auto f = read_float(s.substr(0, s.size() - 2))) pt = *f * 0.75f;
      }
      if (pt && std::isfinite(*pt)) m.size = float(std::round(double(*pt) * 100.0) / 100.0);
      else m.size.reset();
    } else if (name == "font-weight") {
      // The value needs no test, since value_ok lets only bold weights through.
      m.bold = true;
    } else if (name == "font-style") {
      m.italic = true;
    } else if (name == "vertical-align") {
      // Both are set together, so "super" clears an earlier sub and "sub" an earlier sup.
      m.sup = v == "super";
      m.sub = v == "sub";
    } else if (name == "text-decoration") {
      if (v.find("underline") != std::string::npos) m.underline = true;
      if (v.find("line-through") != std::string::npos) m.strike = true;
    }
  }
}

bool is_color(std::string_view s) {
  if (s.empty()) return false;
  auto hex = [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  if (s[0] == '#') {
    std::string_view h = s.substr(1);
    // The "#" is not counted in the length.
    return h.size() >= 3 && h.size() <= 8 && std::all_of(h.begin(), h.end(), hex);
  }
  std::string_view inner;
  if (s.ends_with(')') && text::starts_with_nocase(s, "rgb(")) inner = s.substr(4, s.size() - 5);
  else if (s.ends_with(')') && text::starts_with_nocase(s, "rgba(")) inner = s.substr(5, s.size() - 6);
  else return s.size() >= 3 && s.size() <= 20 && std::all_of(s.begin(), s.end(), text::is_alpha);
  std::string_view parts[4];
  std::size_t count = 0;
  while (true) {
    std::size_t c = inner.find(',');
    // Tested before storing, so a fifth component ends the read instead of running past parts.
    if (count == 4) return false;
    parts[count++] = text::trim(inner.substr(0, c));
    if (c == std::string_view::npos) break;
    inner.remove_prefix(c + 1);
  }
  if (count < 3) return false;
  for (std::size_t k = 0; k < 3; ++k)
    if (parts[k].empty() || parts[k].size() > 3 || !all_digits(parts[k])) return false;
  if (count == 4) {
    std::string_view a = parts[3];
    if (a == "0" || a == "1") return true;
    std::size_t z = 0;
    while (z < a.size() && a[z] == '0') ++z;
    // Past any leading zeros there must be a dot: "0.5" and ".5" pass, "1.0" and "50%" do not.
    return z < a.size() && a[z] == '.';
  }
  return true;
}

namespace {

// Blanks and control bytes are removed before the address is tested, so the test sees the same
// text that is stored.
std::optional<std::string> filter_url(const std::optional<std::string_view>& url, bool image) {
  if (!url) return std::nullopt;
  std::string s;
  s.reserve(url->size());
  for (char c : *url)
    if (static_cast<unsigned char>(c) > 32 && c != 127) s += c;
  if (s.empty()) return std::nullopt;
  // An address beginning "//" names a host, so it does not count as a path.
  bool path = s[0] == '/' && !s.starts_with("//");
  // Images take neither "http:" nor "#", and links do not take "docx-media:".
  bool ok = image ? path || text::starts_with_nocase(s, "https:") || text::starts_with_nocase(s, "docx-media:")
                  : path || s[0] == '#' || text::starts_with_nocase(s, "http:") ||
                        text::starts_with_nocase(s, "https:") || text::starts_with_nocase(s, "mailto:");
  if (!ok) return std::nullopt;
  return std::string(text::first_chars(s, 2000));
}

}  // namespace

std::optional<std::string> safe_href(const std::optional<std::string_view>& url) { return filter_url(url, false); }
std::optional<std::string> safe_src(const std::optional<std::string_view>& src) { return filter_url(src, true); }

}  // namespace html
