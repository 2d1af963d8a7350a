#include <gtest/gtest.h>

#include <limits>

#include "fixture.h"
#include "md/md_layout.h"

using md::MdEditor;
using md::PageLayout;

namespace {

// A page of a heading and one line of 300 KB of words.
std::string long_page() {
  std::string s = "# Long\n";
  while (s.size() < 300000) s += "several short words and a longer one, ";
  return s + "\nafter\n";
}

struct Page {
  MdEditor ed;
  PageLayout lay;
  explicit Page(const std::string& src, bool whole = false) : ed(src), lay(mdt::fonts(), mdt::test_boxes()) {
    ed.view_w = 800;
    ed.view_h = 600;
    if (whole) lay.set_long_line(std::numeric_limits<std::size_t>::max());
    lay.ensure_layout(ed);
  }
  const md::LineCore& core(std::size_t i) const { return *lay.line(i).core; }
};

// The rows and stops of `part` agree with the whole layout up to its last row (which ends where
// the laid-out part is cut).
void expect_prefix_of(const md::LineCore& part, const md::LineCore& whole) {
  ASSERT_GE(part.rows.size(), 2u);
  ASSERT_LE(part.rows.size(), whole.rows.size());
  for (std::size_t k = 0; k + 1 < part.rows.size(); ++k) {
    EXPECT_EQ(part.rows[k].start, whole.rows[k].start) << k;
    EXPECT_EQ(part.rows[k].end, whole.rows[k].end) << k;
    EXPECT_EQ(part.rows[k].x0, whole.rows[k].x0) << k;
    EXPECT_EQ(part.rows[k].y, whole.rows[k].y) << k;
  }
  const std::size_t upto = part.rows[part.rows.size() - 2].end;
  for (std::size_t k = 0; k < part.stops.size() && part.stops[k].byte < upto; ++k) {
    ASSERT_EQ(part.stops[k].byte, whole.stops[k].byte) << k;
    EXPECT_EQ(part.stops[k].x, whole.stops[k].x) << k;
  }
}

}  // namespace

TEST(LongLine, IsLaidOutAsFarAsItIsSeenAndAgreesWithTheWholeLayout) {
  const std::string src = long_page();
  Page whole(src, true), seen(src);
  const std::size_t size = seen.ed.lines[1].size();
  EXPECT_EQ(whole.core(1).laid, size);
  EXPECT_LT(seen.core(1).laid, md::kLongLine);  // one step: more than fills the view
  EXPECT_EQ(seen.core(1).laid, md::kSeenStep);
  ASSERT_NO_FATAL_FAILURE(expect_prefix_of(seen.core(1), whole.core(1)));
  // The lines after it and the page stay usable; a short line is laid out whole.
  EXPECT_EQ(seen.core(2).laid, seen.ed.lines[2].size());
  EXPECT_EQ(seen.lay.line(2).top, seen.lay.line(1).top + seen.core(1).height);

  // The caret far into the line: the line is laid out past it, and its row is there.
  seen.ed.caret = seen.ed.anchor = {1, 200000};
  seen.ed.reveal_caret = true;
  seen.lay.ensure_layout(seen.ed);
  EXPECT_GT(seen.core(1).laid, 200000u);
  ASSERT_NO_FATAL_FAILURE(expect_prefix_of(seen.core(1), whole.core(1)));
  EXPECT_GT(seen.ed.scroll, 0);

  // Back at the start, typing lays out only the start again, and matches the whole line typed.
  seen.ed.caret = seen.ed.anchor = {1, 0};
  seen.ed.scroll = 0;
  seen.ed.type_text("x");
  seen.lay.ensure_layout(seen.ed);
  EXPECT_EQ(seen.core(1).laid, md::kSeenStep);
  Page typed(seen.ed.text(), true);
  ASSERT_NO_FATAL_FAILURE(expect_prefix_of(seen.core(1), typed.core(1)));

  // Scrolling down to the end of what is laid out lays out more, and so on down to the end.
  for (int k = 0; k < 200 && seen.core(1).laid < size + 1; ++k) {
    seen.ed.scroll = seen.lay.line(1).top + seen.core(1).height - 300;
    seen.lay.ensure_layout(seen.ed);
  }
  EXPECT_EQ(seen.core(1).laid, size + 1);
  EXPECT_EQ(seen.core(1).rows.size(), typed.core(1).rows.size());
}
