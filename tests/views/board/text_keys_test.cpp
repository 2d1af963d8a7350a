// The Linux text-editing keys in a node's in-place edit.
#include "fixture.h"

using namespace board_test;

TEST(BoardTextKeys, CtrlBackspaceRemovesOneWordAndHomeAndEndReachTheLinesEnds) {
  Board b(board_src({R"({"id":"t","type":"text","x":0,"y":0,"w":200,"h":28,"text":"","auto":true})"}));
  b.view.start_edit("t", false);
  b.view.edit_insert("one two three");
  auto ctrl = [&](std::string_view name) {
    ViewCtx c = b.ctx();
    c.control = true;
    return b.view.key(c, name, Mods{false, false, true});
  };
  EXPECT_TRUE(ctrl("Backspace"));
  EXPECT_EQ(b.view.edit()->text, "one two ");
  EXPECT_TRUE(b.key("Home"));
  b.type("A");
  EXPECT_TRUE(b.key("End"));
  b.type("Z");
  EXPECT_EQ(b.view.edit()->text, "Aone two Z");
  // Shift+Delete is the edit's own cut: it never removes the node being edited.
  EXPECT_TRUE(b.key("Home"));
  EXPECT_TRUE(b.key("Delete", Mods{true, false, false}));
  ASSERT_TRUE(b.view.edit());
  EXPECT_NE(b.n("t"), nullptr);
}
