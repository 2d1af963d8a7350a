// The Linux text-editing keys while an idea's text is edited; the selected idea keeps its keys.
#include "rig.h"

using namespace mindmap_test;

namespace {

// A key pressed with Ctrl (which also sets command), as the shell passes it on.
void ctrl(Rig& r, std::string_view name, bool shift = false) {
  r.ctx->control = true;
  r.v->key(*r.ctx, name, Mods{shift, false, true});
  r.ctx->control = false;
}

}  // namespace

TEST(MindmapTextKeys, CtrlKeysEditWordsAndReachTheTextsEnds) {
  Rig r("# R\n- one two three");
  r.keys("<ArrowRight><ArrowRight><F2><End>");
  ctrl(r, "Backspace");
  ctrl(r, "ArrowLeft");
  r.keys("X");
  ctrl(r, "End");
  r.keys("Y");
  ctrl(r, "Home");
  r.keys("Z");
  r.keys("<End>");
  ctrl(r, "Home", true);
  ctrl(r, "Insert");  // copies the selected text
  r.keys("<Enter>");
  EXPECT_EQ(r.text(), "# R\n- Zone Xtwo Y");
  EXPECT_EQ(r.clip.text_, "Zone Xtwo Y");
  // With no text being edited Ctrl+Up still moves the idea among its siblings.
  Rig s("# R\n- A\n- B");
  s.keys("<@B>");
  ctrl(s, "ArrowUp");
  EXPECT_EQ(s.text(), "# R\n- B\n- A");
}
