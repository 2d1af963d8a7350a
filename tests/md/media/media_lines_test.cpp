// Image lines and embed lines: which lines are images or cards, and their records.
#include <gtest/gtest.h>

#include "md/md_media.h"

namespace {

using md::Embed;
using md::ImageLine;
using md::syntax::Align;
using md::syntax::bang_link;
using md::syntax::parse_embed;
using md::syntax::parse_image;

// The pieces are joined as they are, without escaping, so a caller may append more query text
// after the returned address, as the "&t=42s" row does. The view is turned into a string first
// because a string and a string_view have no common operator+ in the standards before C++26.
std::string watch(std::string_view rest) {
  return "https://" + std::string(md::hosts::kVideo) + std::string(md::hosts::kWatchPath) + std::string(rest);
}

// The assertions before each dereference matter: a line that is not a bang link gives an empty
// optional. The second line has no braces at all and still yields an empty attribute string, not a
// failure.
TEST(MdMediaLines, BangLinkParts) {
  auto l = bang_link("![cap](a.png){width=50%}\t ");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->label, "cap");
  EXPECT_EQ(l->target, "a.png");
  EXPECT_EQ(l->attributes, "width=50%");
  auto e = bang_link("![](x)");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->label, "");
  EXPECT_EQ(e->attributes, "");
  // An empty pair of braces counts as no attributes.
  EXPECT_EQ(bang_link("![a](x){}")->attributes, "");
}

// The defaults describe a plain "![x](a.png)", so a row states just what differs from it. Rows are
// filled by position: to set the alignment, a row has to write the width before it. For refused
// lines the fields after the flag are not looked at.
struct ImageCase {
  std::string line;
  bool image;
  float width = 100;
  Align align = Align::Center;
  std::string alt = "x";
  std::string src = "a.png";
};

// Expected widths stay between 20 and 100: 5% becomes 20, 250% becomes 100, and 1e1% is read as 10
// and raised to 20. A width without a percent sign or without a number is ignored, so 100 remains.
// Of two usable widths the later wins: 30% then 60% gives 60.
TEST(MdMediaLines, ImageLines) {
  const std::vector<ImageCase> cases = {
      {"![](a.png)", true, 100, Align::Center, ""},
      {"![x]()", false},
      {"![x](a b.png)", false},
      {"![x](a\xE2\x80\x83"
       "b.png)",
       false},  // em space is white space too
      {" ![x](a.png)", false},
      {"![x](a.png)  ", true},
      {"![x](a.png)\t", true},
      {"![x](a.png){width=50% align=right}", true, 50, Align::Right},
      {"![x](a.png){width=5%}", true, 20},
      {"![x](a.png){width=250%}", true, 100},
      {"![x](a.png){width=50}", true, 100},
      {"![x](a.png){align=middle}", true},
      {"![x](a.png){align=left}", true, 100, Align::Left},
      {"![x](a.png){align=}", true},
      {"![x](a.png){width=30% width=60%}", true, 60},
      {"![x](a.png){width=1e1%}", true, 20},
      {"![x](a.png){width=+75.5%}", true, 75.5f},
      {"![x](a.png){width=-40%}", true, 20},
      {"![x](a.png){width=abc% align=right}", true, 100, Align::Right},
      {"![x](a.png){width=nan%}", true, 100},  // not a number: ignored, never a NaN width
      {"![x](a.png){width=NaN% width=40%}", true, 40},
      {"![x](a.png){width=inf%}", true, 100},
      {"![x](a.png){wid=5 foo=bar}", true},
      {"![x](a.png) {width=50%}", false},
      {"![x](a.png){a}b}", false},
      {"![x](a.png){a", false},
      {"![x](a.png)c", false},
      {"![x]a.png)", false},
      {"![x(a.png)", false},
      {"!x](a.png)", false},
      {"![a\nb](a.png)", false},
      {"![x](vorn://data/0123456789ab)", false},
      {"![x](vorn://whatever)", false},
      {"![x](" + watch("dQw4w9WgXcQ") + ")", false},
      {"![x](https://m." + std::string(md::hosts::kVideoDomain) + "/watch?v=1)", false},
      {"![x](https://" + std::string(md::hosts::kCalendar) + "/a.png)", false},
      {"![x](https://" + std::string(md::hosts::kMath) + "/a.png)", false},
      {"![x](https://" + std::string(md::hosts::kClock) + "/a.png)", false},
      {"![x](https://example.com/a.png)", true, 100, Align::Center, "x", "https://example.com/a.png"},
      {"![x](data:image/png;base64,AAAA)", true, 100, Align::Center, "x", "data:image/png;base64,AAAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto im = parse_image(c.line);
    // This stops the whole test at the first row whose verdict is wrong. Past it, a missing record
    // means the row expected none, so the skip below cannot hide a failure.
    ASSERT_EQ(im.has_value(), c.image);
    if (!im) continue;
    EXPECT_EQ(im->alt, c.alt);
    EXPECT_EQ(im->src, c.src);
    EXPECT_FLOAT_EQ(im->width, c.width);
    EXPECT_EQ(im->align, c.align);
  }
}

TEST(MdMediaLines, EmbedLines) {
  struct Case {
    std::string line;
    std::optional<Embed> embed;
  };
  // In a vorn target the first question mark splits off the query and is dropped, so "?a?b" leaves
  // "a?b"; a video keeps the ampersand in "&t=42s". Vorn ids of eleven or thirteen characters, or
  // with capitals, are refused. The video id ending in \xC3\xA9 has the right length, 9 + 2 = 11
  // bytes, so it is refused for its characters. Empty braces pass, filled ones do not.
  const std::vector<Case> cases = {
      {"![x](vorn://data/0123456789ab)", Embed{"x", "data", "0123456789ab", ""}},
      {"![x](vorn://data/0123456789ab){}", Embed{"x", "data", "0123456789ab", ""}},
      {"![x](vorn://data/0123456789ab){width=50%}", std::nullopt},
      {"![Plan](vorn://board/0123456789ab?x=1)", Embed{"Plan", "board", "0123456789ab", "x=1"}},
      {"![](vorn://mindmap/abcdefabcdef?a?b)", Embed{"", "mindmap", "abcdefabcdef", "a?b"}},
      {"![x](vorn://html/000000000000)", Embed{"x", "html", "000000000000", ""}},
      {"![x](vorn://file/000000000000)", Embed{"x", "file", "000000000000", ""}},
      {"![x](vorn://task/000000000000)", Embed{"x", "task", "000000000000", ""}},
      {"![x](vorn://design/000000000000)", Embed{"x", "design", "000000000000", ""}},
      {"![x](vorn://diagram/000000000000)", Embed{"x", "diagram", "000000000000", ""}},
      {"![x](vorn://data/0123456789AB)", std::nullopt},
      {"![x](vorn://note/0123456789ab)", std::nullopt},
      {"![x](vorn://data/0123456789a)", std::nullopt},
      {"![x](vorn://data/0123456789abc)", std::nullopt},
      {"![x](vorn://data)", std::nullopt},
      {"![x](vorn://data/0123456789ab)z", std::nullopt},
      {"![v](" + watch("dQw4w9WgXcQ") + "&t=42s)", Embed{"v", "youtube", "dQw4w9WgXcQ", "&t=42s"}},
      {"![v](" + watch("a-b_c-d_e-f") + ")", Embed{"v", "youtube", "a-b_c-d_e-f", ""}},
      {"![v](" + watch("dQw4w9WgXc") + ")", std::nullopt},
      {"![v](" + watch("dQw4w9WgX\xC3\xA9") + ")", std::nullopt},
      {"![v](http://" + std::string(md::hosts::kVideo) + "/watch?v=dQw4w9WgXcQ)", std::nullopt},
      {"![x](a.png)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Comparing the optionals checks the verdict and the four fields at once, since an empty
    // optional equals only another empty one. A mismatch does not stop the remaining rows.
    EXPECT_EQ(parse_embed(c.line), c.embed);
  }
}

}  // namespace
