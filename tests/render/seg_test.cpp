/*
 * Checks the limits the rounded rectangle helper puts on its radius, and where the ellipse helper
 * starts.
 */
#include <gtest/gtest.h>

#include "render/seg.h"

TEST(Segs, RoundRectClampsRadiusToHalfTheShorterSide) {
  // Half of 20 is 10, so radius 50 becomes 10 and the top edge runs from 10 to 90.
  auto s = round_rect_segs(0, 0, 100, 20, 50);
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[0], Seg::move(10, 0));
  EXPECT_EQ(s[1], Seg::line(90, 0));
  EXPECT_EQ(s[9].tag, Seg::Close);
}

TEST(Segs, RoundRectNegativeRadiusGivesSharpCorners) {
  auto s = round_rect_segs(0, 0, 10, 10, -3);
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[2], Seg::cubic(10, 0, 10, 0, 10, 0));
}

TEST(Segs, EllipseStartsAtTheRightmostPoint) {
  auto s = ellipse_segs(0, 0, 20, 10);
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], Seg::move(20, 5));
  EXPECT_EQ(s[1].a[4], 10);
  EXPECT_EQ(s[1].a[5], 10);
  EXPECT_EQ(s[5].tag, Seg::Close);
}
