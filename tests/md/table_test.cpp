/*
 * Tests table recognition at three levels: splitting a row into cells, reading a separator row's
 * alignments, and finding whole tables in a run of lines. The helpers cut cell offsets back into
 * text and fill in the per-line code flags, so the cases can be written as plain strings.
 */
#include <gtest/gtest.h>

#include "md/md_table.h"

namespace syntax = md::syntax;
using syntax::Align;

namespace {
std::vector<std::string> cells(std::string_view line) {
  std::vector<std::string> out;
  auto c = syntax::table_cells(line);
  // A refused line gets its own mark, because "||" is a valid row with one empty cell and must not
  // look the same.
  if (!c) return {"<none>"};
  for (auto s : *c) out.emplace_back(line.substr(s.start, s.end - s.start));
  return out;
}

std::vector<syntax::TableBlock> blocks(const std::vector<std::string_view>& lines, std::vector<bool> code = {}) {
  // Missing flags become false, so cases without fences can leave them out and both lists still
  // have equal length.
  code.resize(lines.size());
  return syntax::table_blocks(lines, code);
}
}  // namespace

TEST(TableRows, SplitIntoCells) {
  struct Case {
    std::string line;
    std::vector<std::string> cells;
  } cases[] = {
      {"| a | b |", {" a ", " b "}},
      {"||", {""}},
      {"|", {"<none>"}},
      {"a | b", {"<none>"}},
      {"   | a |   ", {" a "}},
      {"| a \\| b |", {" a \\| b "}},
      {"| `a|b` | c |", {" `a|b` ", " c "}},
      {"| `a | b | c |", {" `a ", " b ", " c "}},
      {"| x |\u00a0", {" x "}},
  };
  for (const auto& c : cases) EXPECT_EQ(cells(c.line), c.cells) << c.line;
}

TEST(TableRows, SeparatorsAndAlignments) {
  EXPECT_TRUE(syntax::is_table_sep("|---|:--|--:|:-:|"));
  using A = std::optional<Align>;
  EXPECT_EQ(syntax::table_aligns("|---|:--|--:|:-:|"),
            (std::vector<A>{std::nullopt, Align::Left, Align::Right, Align::Center}));
  EXPECT_TRUE(syntax::is_table_sep("| ::--:: |"));
  EXPECT_EQ(syntax::table_aligns("| ::--:: |"), (std::vector<A>{Align::Center}));
  // Alignments are read even from a row that is_table_sep would refuse.
  EXPECT_EQ(syntax::table_aligns("| : | | x |"), (std::vector<A>{Align::Left, std::nullopt, std::nullopt}));
  for (const char* no : {"| : |", "| - - |", "| -:- |", "||", "| a |", "---"})
    EXPECT_FALSE(syntax::is_table_sep(no)) << no;
  EXPECT_TRUE(syntax::table_aligns("not a row").empty());
}

TEST(TableBlocks, NeedAHeaderRowThenASeparator) {
  using B = std::vector<syntax::TableBlock>;
  EXPECT_EQ(blocks({"x", "|---|"}), B{});
  EXPECT_EQ(blocks({"| a |", "| b |"}), B{});
  EXPECT_EQ(blocks({"|---|", "|---|"}), B{});
  EXPECT_EQ(blocks({"| a |"}), B{});
  EXPECT_EQ(blocks({"| a |", "|---|", "| 1 |", "text", "| 2 |"}), (B{{0, 3}}));
  EXPECT_EQ(blocks({"| a | b |", "|---|", "| 1 |", "|---|", "", "| c |", "|:-:|"}), (B{{0, 4}, {5, 7}}));
  // Code lines never take part: a header inside a fence starts nothing, a table ends at code.
  EXPECT_EQ(blocks({"| a |", "|---|"}, {true, false}), B{});
  EXPECT_EQ(blocks({"| a |", "|---|", "| 1 |", "| 2 |"}, {false, false, false, true}), (B{{0, 3}}));
}
