#pragma once
// Line-by-line syntax colouring for HTML (with embedded script and style), JavaScript and CSS.
#include <cstdint>
#include <string_view>
#include <vector>

namespace views::code {

enum class Lang : uint8_t { Html = 0, Js = 1, Css = 2, Plain = 3 };

enum Class : uint8_t {
  Plain = 0,
  Punct = 1,
  Tag = 2,
  Attr = 3,
  Str = 4,
  Comment = 5,
  Keyword = 6,
  Literal = 7,
  Number = 8,
  Func = 9,
  Property = 10,
  Entity = 11,
};

// Lexer modes carried across line breaks.
enum Mode : uint8_t {
  TagName = 0,
  TagValue = 1,
  PlainText = 2,
  HtmlText = 3,
  HtmlComment = 4,
  Js = 6,
  JsComment = 7,
  Template = 8,
  Css = 9,
  CssComment = 10,
};

// The lexer state at a line boundary.
struct St {
  bool embedded = false;
  bool in_value = false;
  uint8_t mode = HtmlText;
  uint8_t tag = 0;    // 0 other opening tag, 1 script, 2 style, 3 closing tag
  uint8_t quote = 0;  // open attribute quote, 0 when none
  uint8_t depth = 0;  // CSS brace depth
  bool operator==(const St&) const = default;
};

struct Span {
  size_t start = 0;
  size_t end = 0;
  uint8_t cls = Plain;
  bool operator==(const Span&) const = default;
};

struct Lexed {
  std::vector<Span> spans;
  St end;
};

St start_state(Lang lang);
Lexed lex_line(std::string_view line, St st);
// First offset in [start, end) that is not an identifier character (or `end`).
size_t ident_end(std::string_view line, size_t start, size_t end, char32_t extra, bool use_extra);
// Whether the first of "{", ";", "}" in [start, end) is "{".
bool css_selector_ahead(std::string_view line, size_t start, size_t end);

}  // namespace views::code
