/*
 * Checks how a line of markdown is cut into styled runs, and which dollar pairs count as inline
 * math. Most expectations go through a helper that styles a byte range and reduces each run to its
 * text, font, colour letter and atom flag. Strike, citation numbers and widths are read from the
 * runs directly, as that reduced form does not carry them.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "md/md_inline.h"

namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// Spans are byte offsets with the end excluded. A space after the opening dollar or a digit after
// the closing one rules a pair out, so in "$a $b$" only bytes 3 to 6 match. Dollars in code or
// behind a backslash do not delimit.
TEST(InlineMath, Spans) {
  struct Case {
    std::string text;
    Spans spans;
  };
  const Case cases[] = {
      {"$x$", {{0, 3}}},
      {"$x$5", {}},
      {"$5 and $6", {}},
      {"$ x$", {}},
      {"$a $b$", {{3, 6}}},
      {"cost \\$5$", {}},
      {"a $$x$$ b", {}},
      {"no dollars", {}},
      {"`$x$` $y$", {{6, 9}}},
      {"$a\\$b$ c", {{0, 6}}},
      {"$x$ and $y$", {{0, 3}, {8, 11}}},
  };
  for (const auto& c : cases) EXPECT_EQ(md::inline_math(c.text), c.spans) << c.text;
}

struct R {
  std::string text, font, color;
  bool atom = false;
  bool operator==(const R&) const = default;
};
std::ostream& operator<<(std::ostream& o, const R& r) {
  return o << "{" << r.text << "|" << r.font << "|" << r.color << "}";
}

// With render off, math and citations stay source text instead of becoming atoms. The end is
// clamped to the line, and a smaller one cuts the range short.
std::vector<R> runs(std::string_view line, bool render = true, bool bold = false, std::size_t end = std::string::npos) {
  static const md::MathLayout math = md::placeholder_boxes().math;
  md::syntax::CiteNumbers nums{{"a", 3}};
  md::InlineCtx ctx{md::light_palette(), nums, mdt::fonts(), math};
  std::vector<R> out;
  std::size_t e = std::min(end, line.size());
  auto rs = md::inline_runs(line, 0, e, bold, 16, render, ctx);
  std::size_t at = 0;
  for (const auto& r : rs) {
    // Each run must start where the one before it ended, so no byte is lost or styled twice.
    EXPECT_EQ(r.start, at) << line;  // runs tile the range
    at = r.end;
    // T is text, M a marker and L a link; other colours stay as they are.
    std::string c = r.color == "#1f1f1f" ? "T" : r.color == "#b0b0b6" ? "M" : r.color == "#1a6fd8" ? "L" : r.color;
    out.push_back({std::string(line.substr(r.start, r.end - r.start)), r.font, c, r.atom.has_value()});
  }
  if (!rs.empty()) {
    EXPECT_EQ(at, e) << line;
  }
  return out;
}

const std::string P = "16px sans-serif", I = "italic 16px sans-serif", B = "bold 16px sans-serif";

TEST(InlineRuns, Emphasis) {
  // The opening marker has the font from before it, while the closing one still has the italic it
  // ends.
  EXPECT_EQ(runs("a *b* c"),
            (std::vector<R>{{"a ", P, "T"}, {"*", P, "M"}, {"b", I, "T"}, {"*", I, "M"}, {" c", P, "T"}}));
  EXPECT_EQ(runs("2*3*4")[2], (R{"3", I, "T"}));
  EXPECT_EQ(runs("a * b"), (std::vector<R>{{"a * b", P, "T"}}));
  // Unlike a star between digits, an underscore inside a word is plain text.
  EXPECT_EQ(runs("snake_case_name"), (std::vector<R>{{"snake_case_name", P, "T"}}));
  EXPECT_EQ(runs("_a_")[1], (R{"a", I, "T"}));
  // A double star flips bold even between spaces and without a partner, so bold runs to the end.
  EXPECT_EQ(runs("x ** y"), (std::vector<R>{{"x ", P, "T"}, {"**", P, "M"}, {" y", B, "T"}}));
  EXPECT_EQ(runs("**a").back(), (R{"a", B, "T"}));
  EXPECT_EQ(runs("***a***")[2], (R{"a", "italic bold 16px sans-serif", "T"}));
  // Where the base is already bold, the pair switches bold off for the text between.
  auto h = runs("**a**", true, true);
  EXPECT_EQ(h[0], (R{"**", B, "M"}));
  EXPECT_EQ(h[1], (R{"a", P, "T"}));
  // A "**" cut by the range's end yields a one-byte marker.
  EXPECT_EQ(runs("ab**", true, false, 3).back(), (R{"*", P, "M"}));
}

// "~~" pairs flip the strike like "**" pairs flip bold: the text between is struck (link text
// included), the markers and code spans are not; a lone "~" is ordinary text.
TEST(InlineRuns, Strikethrough) {
  static const md::MathLayout math = md::placeholder_boxes().math;
  md::syntax::CiteNumbers nums;
  md::InlineCtx ctx{md::light_palette(), nums, mdt::fonts(), math};
  struct Case {
    std::string line;
    // Where the styled range stops; in the last case 3 leaves one "~" of the pair.
    std::size_t end;
    std::vector<std::pair<std::string, bool>> runs;  // text, struck
  };
  const Case cases[] = {
      {"a ~~b~~ c", 9, {{"a ", false}, {"~~", false}, {"b", true}, {"~~", false}, {" c", false}}},
      {"~a~ ~ b", 7, {{"~a~ ~ b", false}}},
      {"x ~~ y", 6, {{"x ", false}, {"~~", false}, {" y", true}}},
      {"~~**b**~~", 9, {{"~~", false}, {"**", false}, {"b", true}, {"**", false}, {"~~", false}}},
      {"~~[l](t) `c`",
       12,
       {{"~~", false},
        {"[", false},
        {"l", true},
        {"](t)", false},
        {" ", true},
        {"`", false},
        {"c", false},
        {"`", false}}},
      {"~~~a~~~", 7, {{"~~", false}, {"~a", true}, {"~~", false}, {"~", false}}},
      {"ab~~", 3, {{"ab", false}, {"~", false}}},  // a pair cut by the range's end
  };
  // In "~~~a~~~" the first two tildes form the pair, so the third is struck along with the "a".
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> got;
    for (const md::Run& r : md::inline_runs(c.line, 0, c.end, false, 16, true, ctx))
      got.emplace_back(c.line.substr(r.start, r.end - r.start), r.strike);
    EXPECT_EQ(got, c.runs) << c.line;
  }
  // Styling piece by piece carries the strike from one piece to the next.
  md::InlineState st;
  // The range ends inside the struck text, so the state must leave with strike on. The second
  // piece, " cd", has no tildes of its own and is struck only through that state.
  md::inline_runs_from("~~ab cd", 0, 4, st, 16, true, ctx);
  EXPECT_TRUE(st.strike);
  auto rest = md::inline_runs_from("~~ab cd", 4, 7, st, 16, true, ctx);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_TRUE(rest[0].strike);
}

TEST(InlineRuns, CodeLinksMathCitations) {
  // Code text is set at 0.9 of the size, 14.4 px, while the backticks keep 16. Stars inside stay
  // literal.
  EXPECT_EQ(
      runs("`a*b`"),
      (std::vector<R>{{"`", "16px monospace", "M"}, {"a*b", "14.4px monospace", "T"}, {"`", "16px monospace", "M"}}));
  EXPECT_EQ(runs("a ` b"), (std::vector<R>{{"a ` b", P, "T"}}));
  EXPECT_EQ(runs("see [docs](page)"),
            (std::vector<R>{{"see ", P, "T"}, {"[", P, "M"}, {"docs", P, "L"}, {"](page)", "13.6px sans-serif", "M"}}));
  // Emphasis in a link's label is not parsed, so the stars are part of the link text.
  EXPECT_EQ(runs("[**x**](y)")[1], (R{"**x**", P, "L"}));
  EXPECT_EQ(runs("![alt](src)")[0], (R{"!", P, "T"}));
  // Rendered math is a single atom over all three bytes; as source it falls into markers and text.
  auto m = runs("$x$");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(m[0].atom);
  EXPECT_EQ(runs("$x$", false), (std::vector<R>{{"$", P, "M"}, {"x", P, "T"}, {"$", P, "M"}}));
  auto c = runs("[^a]");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(c[0].atom);
  EXPECT_EQ(c[0].font, "bold 9.9px sans-serif");
  EXPECT_EQ(runs("[^a]", false), (std::vector<R>{{"[^a]", "14.4px sans-serif", "M"}}));
  // A space in the name means this is no citation.
  EXPECT_EQ(runs("[^a b]"), (std::vector<R>{{"[^a b]", P, "T"}}));
  // Constructs that do not close inside the range are not recognised.
  EXPECT_EQ(runs("`ab`", true, false, 3), (std::vector<R>{{"`ab", P, "T"}}));
  EXPECT_EQ(runs("[a](b)", true, false, 5), (std::vector<R>{{"[a](b", P, "T"}}));
  // Multi-byte characters are never split.
  EXPECT_EQ(runs("é*ü*")[2], (R{"ü", I, "T"}));
}

TEST(InlineRuns, CitationNumbersAndSizes) {
  static const md::MathLayout math = md::placeholder_boxes().math;
  md::syntax::CiteNumbers nums{{"a", 3}};
  md::InlineCtx ctx{md::light_palette(), nums, mdt::fonts(), math};
  auto known = md::inline_runs("[^a]", 0, 4, false, 16, true, ctx);
  auto unknown = md::inline_runs("[^b]", 0, 4, false, 16, true, ctx);
  EXPECT_EQ(known[0].atom->number, 3u);
  // A name without a number still becomes an atom, with 0 as its number.
  EXPECT_EQ(unknown[0].atom->number, 0u);
  EXPECT_GT(known[0].w, 0);
  EXPECT_EQ(md::size_str(16), "16");
  EXPECT_EQ(md::size_str(13.5f), "13.5");
  // In float the product falls slightly short of 14.4, so the text has to be rounded.
  EXPECT_EQ(md::size_str(0.9f * 16), "14.4");
}

}  // namespace
