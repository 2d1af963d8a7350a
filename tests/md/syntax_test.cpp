/*
 * Checks how Markdown lines are classified, and the marker helpers that editing relies on. A
 * single line goes through kind_of, while kinds walks a page and carries the open or closed state
 * of a fence from one line to the next. The kind found for a line is then handed back to
 * block_marker_end, which turns it into a byte offset. Rules, list markers and task boxes are also
 * tested directly, since they differ in what they accept.
 */
#include <gtest/gtest.h>

#include "md/md_kinds.h"
#include "md/md_syntax.h"

using md::Kind;
using md::Tag;
namespace syntax = md::syntax;

namespace {
// The marker is the offset where the content starts, indent included: "    - [x] a" has 4 spaces
// plus 6 bytes of marker and box, so 10.
Kind k(Tag t, uint8_t level = 0, std::size_t marker = 0) { return {t, level, marker}; }
}  // namespace

// Order of tests matters for dashes: "- - -" is a rule although it starts like a list, while "- -"
// has one dash too few and falls back to a list item.
TEST(LineKinds, ClassifiesEachLineTakenAlone) {
  struct Case {
    std::string line;
    Kind kind;
  } cases[] = {
      {"", k(Tag::Paragraph)},
      {"plain text", k(Tag::Paragraph)},
      {"#Title", k(Tag::Paragraph)},
      {"# Title", k(Tag::Heading, 1)},
      {"# ", k(Tag::Heading, 1)},
      {"#", k(Tag::Paragraph)},
      {"###### x", k(Tag::Heading, 6)},
      {"####### x", k(Tag::Paragraph)},
      {"#\tx", k(Tag::Paragraph)},
      {"   # Title", k(Tag::Heading, 1)},
      {"# - x", k(Tag::Heading, 1)},
      {"---", k(Tag::Rule)},
      {"- - -", k(Tag::Rule)},
      {"***", k(Tag::Rule)},
      {"_ _ _", k(Tag::Rule)},
      {"- -", k(Tag::List, 0, 2)},
      {"--", k(Tag::Paragraph)},
      {"> quote", k(Tag::Quote)},
      {">", k(Tag::Quote)},
      {"  > q", k(Tag::Quote)},
      {">quote", k(Tag::Paragraph)},
      {">>", k(Tag::Paragraph)},
      {"- item", k(Tag::List, 0, 2)},
      {"+ item", k(Tag::List, 0, 2)},
      {"- [ ] a", k(Tag::List, 0, 6)},
      {"    - [x] a", k(Tag::List, 0, 10)},
      {"* [x] done", k(Tag::List, 0, 2)},
      {"12) a", k(Tag::List, 0, 4)},
      {"\t- item", k(Tag::Paragraph)},
      {"```js", k(Tag::Fence)},
      {"\u00a0\u3000# Wide", k(Tag::Heading, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(md::kind_of(c.line), c.kind) << "'" << c.line << "'";
}

TEST(LineKinds, FencesSwitchCodeOnAndOff) {
  // The bare fence closes the block opened by "  ```js", so "- item" is a list again; the four
  // backticks then open a second block that runs to the end of the page.
  std::vector<std::string> page = {"# Top", "  ```js", "# not a heading", "---", "```", "- item", "````", "x"};
  std::vector<Kind> want = {k(Tag::Heading, 1), k(Tag::Fence),      k(Tag::Code),  k(Tag::Code),
                            k(Tag::Fence),      k(Tag::List, 0, 2), k(Tag::Fence), k(Tag::Code)};
  EXPECT_EQ(md::kinds(page), want);
  EXPECT_TRUE(md::kinds(std::vector<std::string>{}).empty());
}

TEST(LineKinds, BlockMarkerEnds) {
  // Two spaces, two hashes and the space after them make 5.
  EXPECT_EQ(md::block_marker_end("  ## Title", md::kind_of("  ## Title")), 5u);
  EXPECT_EQ(md::block_marker_end("   - [x] done", md::kind_of("   - [x] done")), 9u);
  EXPECT_EQ(md::block_marker_end("  > q", md::kind_of("  > q")), 4u);
  EXPECT_EQ(md::block_marker_end(">", md::kind_of(">")), 1u);
  EXPECT_EQ(md::block_marker_end("text", md::kind_of("text")), 0u);
}

TEST(Rules, NeedThreeOfOneCharacterAndNothingElse) {
  for (const char* yes : {"---", "-- -", " * * * ", "___", "-\t-\u00a0-"}) EXPECT_TRUE(syntax::is_rule(yes)) << yes;
  for (const char* no : {"-*-", "--", "", "--- x", "==="}) EXPECT_FALSE(syntax::is_rule(no)) << no;
}

// The content offset belongs to the given line, not to the continuation: "9. x" gives 3, though
// "10. " is four bytes long. Numbers go up by one and lose leading zeros, so "007)" is followed by
// "8)", and a ticked box continues as an empty one.
TEST(ListMarkers, GiveContentStartAndContinuation) {
  struct Case {
    std::string line;
    std::size_t content;
    std::string cont;
  } cases[] = {
      {"- [ ] a", 6, "- [ ] "},
      {"    - [x] a", 10, "    - [ ] "},
      {"* [ ] a", 6, "* [ ] "},
      {"+ item", 2, "+ "},
      {"- item", 2, "- "},
      {"  * x", 4, "  * "},
      {"12) a", 4, "13) "},
      {"0. a", 3, "1. "},
      {"007) x", 5, "8) "},
      {"9. x", 3, "10. "},
      {"* [x] done", 2, "* "},
      {"- [X] a", 2, "- "},
      {"123456789. a", 11, "123456790. "},
  };
  for (const auto& c : cases) {
    auto m = syntax::list_marker(c.line);
    ASSERT_TRUE(m) << c.line;
    EXPECT_EQ(m->content, c.content) << c.line;
    EXPECT_EQ(m->continuation, c.cont) << c.line;
  }
  // A marker needs a blank after it, and a number may have at most nine digits.
  for (const char* no : {"1.", "-", "1.5", "1234567890. x", "+[ ] ", "\t- item", "text", "-x"})
    EXPECT_FALSE(syntax::list_marker(no)) << no;
}

TEST(TaskBoxes, AreFoundAndToggled) {
  // The same line gives content 2 in list_marker, which doesn't take a ticked box after a star;
  // checkbox does, so here it is 6.
  auto b = syntax::checkbox("* [x] done");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->content, 6u);
  EXPECT_EQ(b->mark, 3u);
  EXPECT_TRUE(b->checked);
  b = syntax::checkbox("- [ ]");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->content, 5u);
  EXPECT_FALSE(b->checked);
  b = syntax::checkbox("  + [X] a");
  ASSERT_TRUE(b);
  // Two spaces, the plus, a space and the bracket fill offsets 0 to 4, so the mark is at 5.
  EXPECT_EQ(b->mark, 5u);
  for (const char* no : {"- [ ]x", "- [y] a", "- []", "-[ ] a", "text"}) EXPECT_FALSE(syntax::checkbox(no)) << no;
  EXPECT_EQ(syntax::toggle_checkbox("- [X] a"), "- [ ] a");
  EXPECT_EQ(syntax::toggle_checkbox("- [ ] a"), "- [x] a");
  EXPECT_FALSE(syntax::toggle_checkbox("a line"));
}
