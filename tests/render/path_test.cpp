/*
 * Checks how build_path turns a list of segments into a path, and which segments the rounded
 * rectangle and ellipse helpers give. The result tests false when there is nothing to draw or a
 * coordinate is not finite. Otherwise it carries the tidied segments and their bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/path.h"

namespace {

std::vector<Seg::Tag> tags(const Path& p) {
  std::vector<Seg::Tag> t;
  for (const Seg& s : p.segs) t.push_back(s.tag);
  return t;
}

TEST(BuildPath, RefusesWhatCannotBeDrawn) {
  EXPECT_FALSE(build_path({}));
  std::vector<Seg> lone{Seg::move(1, 1)};
  EXPECT_FALSE(build_path(lone));
  std::vector<Seg> moves{Seg::move(1, 1), Seg::move(2, 2)};
  EXPECT_FALSE(build_path(moves));
  std::vector<Seg> nan{Seg::move(0, 0), Seg::line(NAN, 1)};
  EXPECT_FALSE(build_path(nan));
  std::vector<Seg> inf{Seg::move(0, 0), Seg::cubic(1, 1, INFINITY, 2, 3, 3)};
  EXPECT_FALSE(build_path(inf));
  std::vector<Seg> closes{Seg::close(), Seg::close()};
  EXPECT_FALSE(build_path(closes));
}

TEST(BuildPath, LinesWithoutAMoveStartAtTheOrigin) {
  // Two lines go in and three segments come out, because a move to 0,0 is put in front. That
  // origin counts toward the bounds, so left is 0 and not 10.
  std::vector<Seg> s{Seg::line(10, 10), Seg::line(20, 0)};
  auto p = build_path(s);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->segs.size(), 3u);
  EXPECT_EQ(p->segs[0], Seg::move(0, 0));
  EXPECT_EQ(p->left, 0);
  EXPECT_EQ(p->right, 20);
  EXPECT_EQ(p->bottom, 10);
}

TEST(BuildPath, MovesCollapseAndClosesRestartAtTheLastStart) {
  // The leading close and the repeated one are dropped, and of the two moves only 5,5 stays. The
  // quad follows a close, so a move back to 5,5 is put before it.
  std::vector<Seg> s{Seg::close(), Seg::move(1, 1), Seg::move(5, 5),      Seg::line(6, 5),
                     Seg::close(), Seg::close(),    Seg::quad(9, 9, 7, 7)};
  auto p = build_path(s);
  ASSERT_TRUE(p);
  EXPECT_EQ(tags(*p), (std::vector<Seg::Tag>{Seg::Move, Seg::Line, Seg::Close, Seg::Move, Seg::Quad}));
  EXPECT_EQ(p->segs[0], Seg::move(5, 5));
  EXPECT_EQ(p->segs[3], Seg::move(5, 5));
  // Control points count toward the bounds.
  EXPECT_EQ(p->right, 9);
  EXPECT_EQ(p->left, 5);
}

TEST(Segs, RoundRectAndEllipseStepsAreExact) {
  auto r = round_rect_segs(10, 20, 100, 40, 8);
  // With radius 8, each corner's control points lie k beyond the arc's centre lines, at 18, 102,
  // 28 and 52.
  float k = 0.5523f * 8;
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0], Seg::move(18, 20));
  EXPECT_EQ(r[2], Seg::cubic(102 + k, 20, 110, 28 - k, 110, 28));
  EXPECT_EQ(r[4], Seg::cubic(110, 52 + k, 102 + k, 60, 102, 60));
  EXPECT_EQ(r[6], Seg::cubic(18 - k, 60, 10, 52 + k, 10, 52));
  EXPECT_EQ(r[8], Seg::cubic(10, 28 - k, 18 - k, 20, 18, 20));
  auto e = ellipse_segs(0, 0, 40, 20);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[2], Seg::cubic(20 - 0.5523f * 20, 20, 0, 10 + 0.5523f * 10, 0, 10));
  EXPECT_EQ(e[4], Seg::cubic(20 + 0.5523f * 20, 0, 40, 10 - 0.5523f * 10, 40, 10));
}

}  // namespace
