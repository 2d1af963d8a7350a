/*
 * Recognises horizontal rules, list markers and task boxes in a single line by comparing ASCII
 * bytes, keeping no state between calls. checkbox finds the box and the offset of its mark, and
 * toggle_checkbox relies on that offset to rewrite one byte. list_marker works separately and also
 * builds the text that continues the list.
 */
#include "md/md_syntax.h"

#include "md/md_text.h"

namespace md::syntax {

bool is_rule(std::string_view text) {
  char kind = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i = text::next_boundary(text, i)) {
    // One byte is enough here, since no byte of a multi-byte UTF-8 character equals an ASCII mark.
    char c = text[i];
    if (c == '-' || c == '*' || c == '_') {
      if (kind && kind != c) return false;
      kind = c;
      ++count;
    } else if (!text::is_space(text::cp_at(text, i))) {
      return false;
    }
  }
  return count >= 3;
}

namespace {
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

std::optional<ListMarker> list_marker(std::string_view line) {
  std::size_t ind = line.find_first_not_of(' ');
  if (ind == std::string_view::npos) ind = line.size();
  std::string_view rest = line.substr(ind);
  std::string indent(ind, ' ');
  // Tasks are tried before bullets because "- [ ] a" also starts with "- ". The continuation gets
  // an empty box, even after "- [x] ".
  for (std::string_view task : {"- [ ] ", "- [x] ", "* [ ] "})
    if (starts(rest, task)) return ListMarker{ind + 6, indent + std::string(rest.substr(0, 2)) + "[ ] "};
  for (std::string_view bullet : {"- ", "* ", "+ "})
    if (starts(rest, bullet)) return ListMarker{ind + 2, indent + std::string(bullet)};
  std::size_t d = 0;
  while (d < rest.size() && rest[d] >= '0' && rest[d] <= '9') ++d;
  // Nine digits at most keep n + 1 far from overflow. "9) a" gives content 3 and continuation "10)
  // ".
  if (d >= 1 && d <= 9 && d + 1 < rest.size() && (rest[d] == '.' || rest[d] == ')') && rest[d + 1] == ' ') {
    uint64_t n = 0;
    for (std::size_t i = 0; i < d; ++i) n = n * 10 + static_cast<uint64_t>(rest[i] - '0');
    return ListMarker{ind + d + 2, indent + std::to_string(n + 1) + std::string(rest.substr(d, 2))};
  }
  return std::nullopt;
}

std::optional<Checkbox> checkbox(std::string_view line) {
  std::size_t a = line.find_first_not_of(' ');
  if (a == std::string_view::npos) return std::nullopt;
  std::string_view r = line.substr(a);
  if (r.size() < 5) return std::nullopt;
  if (!(r[0] == '-' || r[0] == '*' || r[0] == '+') || r[1] != ' ' || r[2] != '[' || r[4] != ']') return std::nullopt;
  char m = r[3];
  if (!(m == ' ' || m == 'x' || m == 'X')) return std::nullopt;
  if (r.size() > 5 && r[5] != ' ') return std::nullopt;
  // A box that ends the line has no space after it, so content then equals the line's length.
  return Checkbox{a + (r.size() == 5 ? 5 : 6), a + 3, m != ' '};
}

std::optional<std::string> toggle_checkbox(std::string_view line) {
  auto box = checkbox(line);
  if (!box) return std::nullopt;
  std::string out(line);
  out[box->mark] = box->checked ? ' ' : 'x';
  return out;
}

}  // namespace md::syntax
