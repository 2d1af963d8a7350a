/*
 * Splits pipe-table rows into cell spans and groups consecutive rows into blocks. table_cells is
 * the base for the rest: is_table_sep and table_aligns read the trimmed text of its cells, and
 * table_blocks looks for a header followed by a separator row. Spans index the line exactly as it
 * was passed in, indentation included.
 */
#include "md/md_table.h"

#include "md/md_text.h"

namespace md::syntax {

namespace {

// Cuts at unescaped pipes between the outer two; with code_spans set, pipes between backticks stay
// inside their cell. "|a|b|" with first 0 and last 4 gives [1, 2) and [3, 4).
std::vector<CellSpan> split_cells(std::string_view line, std::size_t first, std::size_t last, bool code_spans,
                                  bool& open_code) {
  std::vector<CellSpan> cells;
  bool in_code = false;
  std::size_t start = first + 1;
  for (std::size_t i = first + 1; i < last; ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < last && line[i + 1] == '|') {
      ++i;
    } else if (c == '`' && code_spans) {
      in_code = !in_code;
    } else if (c == '|' && !in_code) {
      cells.push_back({start, i});
      start = i + 1;
    }
  }
  cells.push_back({start, last});
  open_code = in_code;
  return cells;
}

std::string_view cell_text(std::string_view line, const CellSpan& c) { return line.substr(c.start, c.end - c.start); }

}  // namespace

std::optional<std::vector<CellSpan>> table_cells(std::string_view line) {
  std::string_view t = text::trim(line);
  // Two bytes at least, so that a lone "|" cannot serve as both the opening and the closing pipe.
  if (t.size() < 2 || t.front() != '|' || t.back() != '|') return std::nullopt;
  std::size_t first = line.find('|'), last = line.rfind('|');
  bool open = false;
  auto cells = split_cells(line, first, last, true, open);
  // An unpaired backtick would swallow the pipes after it, so the line is split again with
  // backticks as plain text.
  if (open) cells = split_cells(line, first, last, false, open);
  return cells;
}

bool is_table_sep(std::string_view line) {
  auto cells = table_cells(line);
  if (!cells) return false;
  for (const auto& c : *cells) {
    std::string_view t = text::trim(cell_text(line, c));
    while (!t.empty() && t.front() == ':') t.remove_prefix(1);
    while (!t.empty() && t.back() == ':') t.remove_suffix(1);
    if (t.empty() || t.find_first_not_of('-') != std::string_view::npos) return false;
  }
  return true;
}

std::vector<std::optional<Align>> table_aligns(std::string_view line) {
  std::vector<std::optional<Align>> out;
  auto cells = table_cells(line);
  if (!cells) return out;
  for (const auto& c : *cells) {
    std::string_view t = text::trim(cell_text(line, c));
    std::optional<Align> a;
    // Tested first, since a lone ":" would otherwise match the right-aligned case.
    if (t == ":") a = Align::Left;
    else if (t.size() >= 2 && t.front() == ':' && t.back() == ':') a = Align::Center;
    else if (!t.empty() && t.back() == ':') a = Align::Right;
    else if (!t.empty() && t.front() == ':') a = Align::Left;
    out.push_back(a);
  }
  return out;
}

std::vector<TableBlock> table_blocks(std::span<const std::string_view> lines, const std::vector<bool>& in_code) {
  std::vector<TableBlock> out;
  auto code = [&](std::size_t i) { return i < in_code.size() && in_code[i]; };
  std::size_t h = 0;
  while (h + 1 < lines.size()) {
    if (!code(h) && !code(h + 1) && table_cells(lines[h]) && !is_table_sep(lines[h]) && is_table_sep(lines[h + 1])) {
      std::size_t e = h + 2;
      while (e < lines.size() && !code(e) && table_cells(lines[e])) ++e;
      out.push_back({h, e});
      // Rows already taken cannot become a header again; e is at least h + 2, so the loop
      // advances.
      h = e;
    } else {
      ++h;
    }
  }
  return out;
}

}  // namespace md::syntax
