/*
 * Colours source text one line at a time: lex_line copies the caller's state into a Scanner and
 * runs the method for the current mode until position p reaches the end of the line. The methods
 * consume text from p, append coloured spans and set the mode that decides which method runs next.
 * A script or style tag thus hands the text to js() or css(), and leave_region hands it back to
 * html_text(). Lines must be lexed in order, because the state returned for one line is the start
 * state of the next; open comments, templates and attribute quotes carry over that way.
 */
#include "views/code/lexer.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string>

#include "doc-core/utf8.h"
#include "views/code/columns.h"

namespace views::code {

namespace {

constexpr std::array<std::string_view, 45> kKeywords = {
    "as",       "async",    "await",  "break",  "case",   "catch",     "class",      "const",   "continue",
    "debugger", "default",  "delete", "do",     "else",   "export",    "extends",    "finally", "for",
    "from",     "function", "get",    "if",     "import", "in",        "instanceof", "let",     "new",
    "of",       "return",   "set",    "static", "super",  "switch",    "throw",      "try",     "typeof",
    "var",      "void",     "while",  "with",   "yield",  "interface", "type",       "enum",    "implements"};
constexpr std::array<std::string_view, 7> kLiterals = {"true", "false", "null", "undefined", "NaN", "Infinity", "this"};
constexpr std::string_view kPunct = "{}()[];,.<>=+-*/%!&|^~?:";

template <size_t N>
bool in_words(const std::array<std::string_view, N>& words, std::string_view w) {
  for (auto k : words)
    if (k.size() == w.size() && k == w) return true;
  return false;
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// ASCII is settled without a Unicode lookup. Beyond it, numbers count as well as letters, so "x²"
// is one identifier.
bool alnum(char32_t c) {
  if (c < 0x80) return ascii_letter(static_cast<char>(c)) || ascii_digit(static_cast<char>(c));
  auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  int t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Needs p inside the text. It decodes through a copy of p, so the caller's position does not move.
bool alpha_non_ascii(std::string_view s, size_t p) {
  if (static_cast<unsigned char>(s[p]) < 0x80) return false;
  size_t i = p;
  return u_hasBinaryProperty(static_cast<UChar32>(next_char(s, i)), UCHAR_ALPHABETIC);
}

bool tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Works through one line. p never moves back, so the spans come out in ascending order without
// overlap. Offsets found in `lower` are used on `s`, so lowering must keep the byte length.
struct Scanner {
  std::string_view s;
  std::string lower;
  St st;
  std::vector<Span> out;
  size_t p = 0;

  void span(size_t a, size_t b, uint8_t cls) {
    if (b > a) out.push_back({a, b, cls});
  }
  char at(size_t i) const { return i < s.size() ? s[i] : '\0'; }
  void skip_char() { next_char(s, p); }

  // Searches the lowered copy, so "</SCRIPT" matches too. Strings and comments are not considered:
  // "</script" inside a quoted string also ends the region. Code that is not embedded in HTML runs
  // to the end of the line.
  size_t region_end(std::string_view end_tag) const {
    if (!st.embedded) return s.size();
    size_t f = lower.find(end_tag, p);
    return f == std::string::npos ? s.size() : f;
  }

  // A quoted string from p up to its unescaped closing quote, or the region end.
  size_t string_end(size_t end) const {
    char q = s[p];
    size_t i = p + 1;
    while (i < end) {
      if (s[i] == '\\') {
        // Skips the escaped character as well, so \" does not close the string. A backslash in the
        // last place takes i past `end`; the loop then stops and `end` is returned.
        i += 2;
      } else if (s[i] == q) {
        return i + 1;
      } else {
        ++i;
      }
    }
    return end;
  }

  // After a region of embedded code ends before the line does, HTML continues at the end tag.
  void leave_region(size_t end) {
    p = end;
    // `end` lies before the line's end just when an end tag was found. Otherwise the state stays
    // as it is and the region goes on in the next line. The mode is reset even from an open
    // comment or template, since the end tag closes those too.
    if (st.embedded && end < s.size()) {
      st.mode = HtmlText;
      st.embedded = false;
      st.in_value = false;
      st.depth = 0;
    }
  }

  // White space may stand before the parenthesis, so both "f(" and "f (" count as calls. A
  // parenthesis on the next line is not seen.
  bool called_after(size_t q, size_t end) const {
    size_t i = q;
    while (i < end) {
      size_t j = i;
      char32_t c = next_char(s, j);
      if (!is_white(c)) return c == '(';
      i = j;
    }
    return false;
  }

  void html_text() {
    // Must be tested before the "<!" case below, which would end the comment at its first ">".
    // Just the opener is consumed here; html_comment() takes the rest.
    if (s.compare(p, 4, "<!--") == 0) {
      span(p, p + 4, Comment);
      st.mode = HtmlComment;
      p += 4;
      return;
    }
    char c = s[p];
    if (c == '<' && (at(p + 1) == '!' || at(p + 1) == '?')) {
      size_t q = s.find('>', p + 1);
      size_t e = q == std::string_view::npos ? s.size() : q + 1;
      span(p, e, Comment);
      p = e;
      return;
    }
    if (c == '<') {
      bool closing = at(p + 1) == '/';
      size_t name = p + (closing ? 2 : 1);
      // A "<" with no letter after it, as in "a < b", is ordinary text and is stepped over without
      // a span.
      if (name < s.size() && ascii_letter(s[name])) {
        size_t q = name;
        while (q < s.size() &&
               (ascii_letter(s[q]) || ascii_digit(s[q]) || s[q] == '-' || s[q] == '.' || s[q] == ':' || s[q] == '_'))
          ++q;
        span(p, name, Punct);
        span(name, q, Tag);
        std::string_view lname = std::string_view(lower).substr(name, q - name);
        // A closing tag gets 3 whatever its name, so the ">" of "</script>" does not open another
        // script region.
        st.tag = closing ? 3 : lname == "script" ? 1 : lname == "style" ? 2 : 0;
        st.quote = 0;
        st.mode = TagName;
        p = q;
        return;
      }
      ++p;
      return;
    }
    if (c == '&') {
      size_t q = s.find(';', p + 1);
      // q - p counts the "&", so one to ten characters may stand before the semicolon: "&amp;"
      // gives 4 and passes, "&;" gives 1 and stays text.
      if (q != std::string_view::npos && q - p >= 2 && q - p <= 11) {
        bool ok = true;
        for (size_t i = p + 1; i < q; ++i)
          if (!ascii_letter(s[i]) && !ascii_digit(s[i]) && s[i] != '#') ok = false;
        if (ok) {
          span(p, q + 1, Entity);
          p = q + 1;
          return;
        }
      }
      ++p;
      return;
    }
    // The current character is neither "<" nor "&", so the match lies beyond p and the scan moves
    // forward.
    size_t q = s.find_first_of("<&", p);
    p = q == std::string_view::npos ? s.size() : q;
  }

  void html_comment() {
    size_t q = s.find("-->", p);
    size_t e = q == std::string_view::npos ? s.size() : q + 3;
    span(p, e, Comment);
    if (q != std::string_view::npos) st.mode = HtmlText;
    p = e;
  }

  void in_tag() {
    // An open quote goes first, because ">", "=" and spaces inside a value are part of it. When
    // the closing quote is not on this line, st.quote stays set and the next line continues the
    // string.
    if (st.quote != 0) {
      size_t q = s.find(static_cast<char>(st.quote), p);
      if (q == std::string_view::npos) {
        span(p, s.size(), Str);
        p = s.size();
      } else {
        span(p, q + 1, Str);
        st.quote = 0;
        st.mode = TagName;
        p = q + 1;
      }
      return;
    }
    char c = s[p];
    if (tag_space(c)) {
      ++p;
    } else if (c == '"' || c == '\'') {
      span(p, p + 1, Str);
      st.quote = static_cast<uint8_t>(c);
      st.mode = TagName;
      ++p;
    } else if (c == '/' && at(p + 1) == '>') {
      span(p, p + 2, Punct);
      st.mode = HtmlText;
      st.embedded = false;
      st.in_value = false;
      st.quote = 0;
      st.depth = 0;
      p += 2;
    } else if (c == '=') {
      span(p, p + 1, Punct);
      st.mode = TagValue;
      ++p;
    } else if (c == '>') {
      span(p, p + 1, Punct);
      // The tag kind noted by html_text() picks what follows ">": 1 starts script, 2 starts style,
      // and other tags return to HTML text.
      uint8_t tag = st.tag;
      st.in_value = false;
      st.quote = 0;
      st.depth = 0;
      st.embedded = tag == 1 || tag == 2;
      st.mode = tag == 1 ? Js : tag == 2 ? Css : HtmlText;
      ++p;
    } else {
      // The branches above took the characters that stop this loop, so at least one byte is
      // consumed. A "/" stops it only before ">", which keeps the unquoted value in href=a/b in
      // one piece.
      size_t q = p;
      while (q < s.size()) {
        char d = s[q];
        if (tag_space(d) || d == '"' || d == '\'' || d == '=' || d == '>' || (d == '/' && at(q + 1) == '>')) break;
        ++q;
      }
      // In `<a href=x id>`, "href" is Attr, "=" switches to TagValue, "x" becomes Str, and the
      // reset to TagName makes "id" an Attr again.
      span(p, q, st.mode == TagName ? Attr : Str);
      st.mode = TagName;
      p = q;
    }
  }

  void js() {
    size_t end = region_end("</script");
    while (p < end) {
      if (st.mode == JsComment) {
        size_t q = s.find("*/", p);
        if (q != std::string_view::npos && q + 2 <= end) {
          span(p, q + 2, Comment);
          st.mode = Js;
          p = q + 2;
        } else {
          span(p, end, Comment);
          p = end;
        }
        continue;
      }
      if (st.mode == Template) {
        size_t i = p;
        bool closed = false;
        while (i < end) {
          if (s[i] == '\\') {
            i += 2;
          } else if (s[i] == '`') {
            ++i;
            closed = true;
            break;
          } else {
            ++i;
          }
        }
        // An escape at the very end leaves i one past `end`. Without this, the span would reach
        // beyond the region.
        i = std::min(i, end);
        span(p, i, Str);
        if (closed) st.mode = Js;
        p = i;
        continue;
      }
      char c = s[p];
      char n = p + 1 < end ? s[p + 1] : '\0';
      if (c == '/' && n == '*') {
        span(p, p + 2, Comment);
        st.mode = JsComment;
        p += 2;
      } else if (c == '/' && n == '/') {
        span(p, end, Comment);
        p = end;
      } else if (c == '"' || c == '\'') {
        size_t e = string_end(end);
        span(p, e, Str);
        p = e;
      } else if (c == '`') {
        span(p, p + 1, Str);
        st.mode = Template;
        ++p;
      } else if (ascii_digit(c) || (c == '.' && ascii_digit(n))) {
        // Taking letters, underscores and dots along keeps 0xFF, 1_000 and 2.5 whole.
        size_t q = p + 1;
        while (q < end && (ascii_letter(s[q]) || ascii_digit(s[q]) || s[q] == '_' || s[q] == '.')) ++q;
        span(p, q, Number);
        p = q;
      } else if (ascii_letter(c) || c == '_' || c == '$' || alpha_non_ascii(s, p)) {
        size_t q = ident_end(s, p, end, '$', true);
        if (q == p) q = p + 1;
        std::string_view word = s.substr(p, q - p);
        uint8_t cls;
        // After a dot the word is a member name, so keywords and literals are not looked up: in
        // "m.delete(k)", "delete" is Func.
        if (p > 0 && s[p - 1] == '.') {
          cls = called_after(q, end) ? Func : Plain;
        } else if (in_words(kKeywords, word)) {
          cls = Keyword;
        } else if (in_words(kLiterals, word)) {
          cls = Literal;
        } else {
          cls = called_after(q, end) ? Func : Plain;
        }
        if (cls != Plain) span(p, q, cls);
        p = q;
      } else if (kPunct.find(c) != std::string_view::npos) {
        span(p, p + 1, Punct);
        ++p;
      } else {
        // Moves by a whole character, so p does not stop inside a multi-byte one.
        skip_char();
      }
    }
    leave_region(end);
  }

  void css() {
    size_t end = region_end("</style");
    while (p < end) {
      if (st.mode == CssComment) {
        size_t q = s.find("*/", p);
        if (q != std::string_view::npos && q + 2 <= end) {
          span(p, q + 2, Comment);
          st.mode = Css;
          p = q + 2;
        } else {
          span(p, end, Comment);
          p = end;
        }
        continue;
      }
      char c = s[p];
      char n = p + 1 < end ? s[p + 1] : '\0';
      if (c == '/' && n == '*') {
        span(p, p + 2, Comment);
        st.mode = CssComment;
        p += 2;
      } else if (c == '!' && p + 10 <= end && s.compare(p + 1, 9, "important") == 0) {
        span(p, p + 10, Keyword);
        p += 10;
      } else if (c == '"' || c == '\'') {
        size_t e = string_end(end);
        span(p, e, Str);
        p = e;
      } else if (c == '@') {
        size_t q = ident_end(s, p + 1, end, '-', true);
        span(p, q, Keyword);
        p = q;
      } else if (c == '#' && st.in_value && ident_end(s, p + 1, end, 0, false) > p + 1) {
        size_t q = ident_end(s, p + 1, end, 0, false);
        span(p, q, Number);
        p = q;
      } else if (c == '{') {
        // The depth is a uint8_t; stopping at 255 keeps it from wrapping to 0, which would read as
        // being outside all braces.
        if (st.depth < 255) ++st.depth;
        span(p, p + 1, Punct);
        st.in_value = false;
        ++p;
      } else if (c == '}') {
        if (st.depth > 0) --st.depth;
        span(p, p + 1, Punct);
        st.in_value = false;
        ++p;
      } else if (c == ';') {
        span(p, p + 1, Punct);
        st.in_value = false;
        ++p;
      } else if (c == ':') {
        span(p, p + 1, Punct);
        // A colon starts a value only within braces and when no "{" comes next. In "@media x {
        // a:hover { color: red } }", the colon of "a:hover" meets "{" first and stays in the
        // selector; the one after "color" meets "}" and opens the value.
        if (!st.in_value && st.depth != 0 && !css_selector_ahead(s, p, end)) st.in_value = true;
        ++p;
      } else if (ascii_digit(c) || (st.in_value && (c == '-' || c == '.') && ascii_digit(n))) {
        size_t q = p + 1;
        while (q < end && (ascii_letter(s[q]) || ascii_digit(s[q]) || s[q] == '.' || s[q] == '%')) ++q;
        span(p, q, Number);
        p = q;
      } else if (ascii_letter(c) || c == '-' || c == '_' || alpha_non_ascii(s, p) ||
                 (!st.in_value && (c == '.' || c == '#'))) {
        bool prefixed = c == '.' || c == '#';
        size_t q = ident_end(s, prefixed ? p + 1 : p, end, '-', true);
        if (q == p) q = p + 1;
        uint8_t cls;
        // The order matters: within a value, "rgb(" is Func and "red" is Literal. Outside one,
        // ".box" is Attr, a name at depth 0 is Tag, and inside braces the text ahead tells a
        // nested selector from a property.
        if (st.in_value) {
          cls = q < s.size() && s[q] == '(' ? Func : Literal;
        } else if (prefixed) {
          cls = Attr;
        } else if (st.depth == 0) {
          cls = Tag;
        } else {
          cls = css_selector_ahead(s, p, end) ? Tag : Property;
        }
        span(p, q, cls);
        p = q;
      } else {
        skip_char();
      }
    }
    leave_region(end);
  }
};

}  // namespace

St start_state(Lang lang) {
  St st;
  st.mode = lang == Lang::Html ? HtmlText : lang == Lang::Js ? Js : lang == Lang::Css ? Css : PlainText;
  return st;
}

// Decodes whole characters and returns the start of the first one rejected. A character that
// straddles `end` still yields `end`, so the result stays within the range.
size_t ident_end(std::string_view line, size_t start, size_t end, char32_t extra, bool use_extra) {
  size_t i = start;
  while (i < end) {
    size_t j = i;
    char32_t c = next_char(line, j);
    if (!(alnum(c) || c == '_' || (use_extra && c == extra))) return i;
    i = j;
  }
  return end;
}

// Cutting the line at `end` but not at `start` keeps offsets valid for `line`. With none of the
// three characters ahead the answer is false, so the text counts as a declaration.
bool css_selector_ahead(std::string_view line, size_t start, size_t end) {
  size_t q = line.substr(0, end).find_first_of("{;}", start);
  return q != std::string_view::npos && line[q] == '{';
}

Lexed lex_line(std::string_view line, St st) {
  // An empty line hands the state on unchanged, so a blank line inside a comment does not close
  // it.
  if (line.empty() || st.mode == PlainText) return {{}, st};
  Scanner sc{line, utf8::ascii_lower(line), st, {}, 0};
  // Each pass must advance p or leave for a mode that does, or this loop would not end. js() and
  // css() may return without consuming anything when the end tag stands at p, but they have
  // switched to HtmlText by then.
  while (sc.p < line.size()) {
    switch (sc.st.mode) {
      case HtmlText: sc.html_text(); break;
      case HtmlComment: sc.html_comment(); break;
      case TagName:
      case TagValue: sc.in_tag(); break;
      case Js:
      case JsComment:
      case Template: sc.js(); break;
      case Css:
      case CssComment: sc.css(); break;
      default: sc.p = line.size(); break;  // plain text and unknown modes colour nothing
    }
  }
  return {std::move(sc.out), sc.st};
}

}  // namespace views::code
