// The bounded undo and redo lists shared by the editors.
#include "doc-core/undo_history.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// The undo list may be a deque (the text editors) or a vector (the board and the table).
template <typename UndoList>
struct Editor {
  int state = 0;
  UndoList undo;
  std::vector<int> redo;
  auto history() { return undo::History{undo, redo, 3}; }
  void change(int to) {
    history().push(state);
    state = to;
  }
  bool step(bool forward) {
    auto swap = [this](int s) { return std::exchange(state, s); };
    return forward ? history().redo(swap) : history().undo(swap);
  }
};

template <typename UndoList>
class UndoHistoryTest : public ::testing::Test {};
using UndoLists = ::testing::Types<std::deque<int>, std::vector<int>>;
TYPED_TEST_SUITE(UndoHistoryTest, UndoLists);

TYPED_TEST(UndoHistoryTest, BoundsUndoAndMovesStatesBetweenTheLists) {
  Editor<TypeParam> e;
  for (int v = 1; v <= 4; ++v) e.change(v);
  EXPECT_EQ(e.undo, (TypeParam{1, 2, 3}));  // the oldest state, 0, is dropped
  while (e.step(false)) {
  }
  EXPECT_EQ(e.state, 1);
  EXPECT_EQ(e.redo, (std::vector<int>{4, 3, 2}));
  EXPECT_FALSE(e.step(false));  // nothing left: the lists stay as they are
  EXPECT_EQ(e.redo.size(), 3u);
  EXPECT_TRUE(e.step(true));
  EXPECT_TRUE(e.step(true));
  EXPECT_EQ(e.state, 3);
  EXPECT_EQ(e.undo, (TypeParam{1, 2}));
  e.change(9);  // a new change forgets what was undone
  EXPECT_TRUE(e.redo.empty());
  EXPECT_FALSE(e.step(true));
  EXPECT_EQ(e.undo, (TypeParam{1, 2, 3}));
  e.history().clear();
  EXPECT_TRUE(e.undo.empty());
}

// Redo needs no bound of its own: whatever mix of changes, undos, redos and forgotten redo lists
// (an editor continuing a run of typing clears the redo list without a new step), the two lists
// together never hold more than the limit.
TYPED_TEST(UndoHistoryTest, BothListsTogetherStayWithinTheLimit) {
  Editor<TypeParam> e;
  uint32_t seed = 1;
  for (int k = 0; k < 5000; ++k) {
    seed = seed * 1103515245u + 12345u;
    switch ((seed >> 16) % 4) {
      case 0: e.change(k); break;
      case 1: e.step(false); break;
      case 2: e.step(true); break;
      default: e.redo.clear();
    }
    ASSERT_LE(e.undo.size() + e.redo.size(), 3u) << k;
  }
}

}  // namespace
