// Named commands on a mind map: the pasteboard as outline text, delete, select all and zoom.
#include "rig.h"

using namespace mindmap_test;

TEST(MindmapCommands, CopyGivesTheBranchOrTheSelectedText) {
  // The settings after %% (shape, position, color) are there to show that copied text leaves them
  // out.
  Rig r("# R %% shape=card\n- [x] Done %% 10 20 color=3\n  - Kid\n    note line\n- B");
  r.v->command(*r.ctx, "copy");  // nothing selected: nothing to copy
  EXPECT_EQ(r.clip.writes, 0);
  r.keys("<@Done>");
  EXPECT_TRUE(r.v->command(*r.ctx, "copy"));
  EXPECT_EQ(r.clip.text_, "- [x] Done\n  - Kid\n    note line");
  EXPECT_FALSE(r.clip.html_);
  // Cutting the root copies the whole outline and removes nothing.
  r.keys("<@R>");
  r.v->command(*r.ctx, "cut");
  EXPECT_EQ(r.clip.text_, "# R\n- [x] Done\n  - Kid\n    note line\n- B");
  // The four are R, Done, Kid and B; the note line belongs to Kid and is no idea of its own.
  EXPECT_EQ(r.v->map.all(0).size(), 4u);
  EXPECT_TRUE(r.v->undo.empty());
  // While editing: the selected part of the text, nothing without a selection.
  r.keys("<@B><F2><Home><S-ArrowRight>");
  // Emptied first, so the "B" below can only come from this copy and not from an earlier one.
  r.clip.text_.reset();
  r.v->command(*r.ctx, "copy");
  EXPECT_EQ(r.clip.text_, "B");
  r.keys("<End>");
  // End drops the selection. The clipboard would still hold "B" either way, so the count of writes
  // is what shows that nothing was copied.
  const int writes = r.clip.writes;
  r.v->command(*r.ctx, "copy");
  EXPECT_EQ(r.clip.writes, writes);
}

TEST(MindmapCommands, CutRemovesOnlyWhatThePasteboardTook) {
  {
    Rig r("# R\n- A\n  - A1\n- B");
    r.keys("<@A>");
    r.v->command(*r.ctx, "cut");
    EXPECT_EQ(r.clip.text_, "- A\n  - A1");
    EXPECT_EQ(r.text(), "# R\n- B");
    // With the selected branch gone, the selection passes to the sibling that followed it.
    EXPECT_EQ(r.v->selected, r.find("B"));
    r.keys("<C-z>");
    EXPECT_EQ(r.text(), "# R\n- A\n  - A1\n- B");
    // While editing the selected text goes.
    r.keys("<@B><F2><End><S-ArrowLeft>");
    r.v->command(*r.ctx, "cut");
    // The cut left B's text empty with the edit still open, so typing X makes the whole text "X".
    r.keys("X<Enter>");
    EXPECT_EQ(r.text(), "# R\n- A\n  - A1\n- X");
    EXPECT_EQ(r.clip.text_, "B");
  }
  {
    Rig r("# R\n- A");
    // The clipboard now refuses the write, and cut must keep the branch, or its text would be
    // lost.
    r.clip.fail = true;
    r.keys("<@A>");
    r.v->command(*r.ctx, "cut");
    EXPECT_EQ(r.text(), "# R\n- A");
    r.ctx->clipboard = nullptr;
    // Without a clipboard the commands still count as handled, yet they change nothing and record
    // no undo step.
    EXPECT_TRUE(r.v->command(*r.ctx, "cut"));
    EXPECT_TRUE(r.v->command(*r.ctx, "paste"));
    EXPECT_EQ(r.text(), "# R\n- A");
    EXPECT_TRUE(r.v->undo.empty());
  }
}

TEST(MindmapCommands, PasteInsertsOneLineOrAddsAnOutline) {
  struct Case {
    const char* name;
    const char* script;  // before the paste
    const char* clip;
    const char* after;  // keys after the paste
    const char* want;
  };
  // A single line is trimmed and joins the open edit: "  more\n" after "A" gives "Amore". Several
  // lines first commit the edit, then go in as children of that idea. Bullets set the nesting,
  // with \r\n accepted as a line end, and "# Head" keeps its mark as plain text.
  const Case cases[] = {
      {"one line while editing goes into the text", "<@A><F2><End>", "  more\n", "<Enter>", "# R\n- Amore\n- B"},
      {"one line while idle makes a child", "<@A>", "Kid", "", "# R\n- A\n  - Kid\n- B"},
      {"nothing selected pastes under the root", "", "one\ntwo", "", "# R\n- A\n- B\n- one\n- two"},
      {"several lines while editing end the edit", "<@A><F2>Edited", "x\n  y", "", "# R\n- Edited\n  - x\n  - y\n- B"},
      {"a bullet list keeps its nesting", "<@B>", "- p\n  - [ ] q\r\n- r", "",
       "# R\n- A\n- B\n  - p\n    - [ ] q\n  - r"},
      {"a heading line becomes an idea", "<@B>", "# Head", "", "# R\n- A\n- B\n  - # Head"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("# R\n- A\n- B");
    r.keys(c.script);
    // Set after the script and before the paste, so the keys act first on a fresh map and the
    // paste finds the state they left.
    r.clip.text_ = c.clip;
    EXPECT_TRUE(r.v->command(*r.ctx, "paste"));
    r.keys(c.after);
    EXPECT_EQ(r.text(), c.want);
  }
  // The first new idea is selected; one undo takes the whole paste back.
  Rig r("# R\n- A\n- B");
  r.keys("<@B>");
  r.clip.text_ = "x\ny";
  r.v->command(*r.ctx, "pastePlain");
  EXPECT_EQ(r.v->selected, r.find("x"));
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- A\n- B");
  // Blank text adds nothing and leaves a folded target folded.
  Rig f("# R\n- A\n  - A1");
  // The space after <@A> folds A, which the check after the paste relies on.
  f.keys("<@A> ");
  f.clip.text_ = " \n\n  ";
  f.v->command(*f.ctx, "paste");
  EXPECT_TRUE(f.v->map.nodes[f.find("A")].folded);
  EXPECT_TRUE(f.v->undo.empty());
  EXPECT_EQ(f.text(), "# R\n- A\n  - A1");
}

TEST(MindmapCommands, DeleteSelectAllAndUnknownNames) {
  Rig r("# R\n- A\n- B");
  r.keys("<@A>");
  EXPECT_TRUE(r.v->command(*r.ctx, "delete"));
  EXPECT_EQ(r.text(), "# R\n- B");
  EXPECT_TRUE(r.v->command(*r.ctx, "selectAll"));
  // With no edit open, selectAll selects just the root, as one idea at most is selected.
  EXPECT_EQ(r.v->selected, r.v->map.root);
  r.keys("<@B><F2><End>");
  // During an edit delete is left unhandled, so the idea is not removed; selectAll then marks the
  // text, and Z replaces it.
  EXPECT_FALSE(r.v->command(*r.ctx, "delete"));
  r.v->command(*r.ctx, "selectAll");
  r.keys("Z<Enter>");
  EXPECT_EQ(r.text(), "# R\n- Z");
  EXPECT_FALSE(r.v->command(*r.ctx, "bold"));
}

TEST(MindmapCommands, ZoomStaysWithinItsBoundsAndFitComesBack) {
  Rig r("# R\n- A");
  EXPECT_TRUE(r.v->fitted);
  EXPECT_EQ(r.v->zoom, 1);
  // Kept to compare at the end, since fitting must restore the pan as well as the zoom.
  const float fit_x = r.v->pan_x, fit_y = r.v->pan_y;
  // Set just under the upper bound, so one step in has to stop at 2.5. Zooming by hand also ends
  // the fitted state.
  r.v->zoom = 2.4f;
  r.keys("<C-=>");
  EXPECT_FLOAT_EQ(r.v->zoom, 2.5f);
  EXPECT_FALSE(r.v->fitted);
  for (int i = 0; i < 20; ++i) r.keys("<C-->");
  EXPECT_FLOAT_EQ(r.v->zoom, 0.25f);
  r.v->command(*r.ctx, "zoom100");
  EXPECT_FLOAT_EQ(r.v->zoom, 1);
  // Zooming about a point keeps the map point under it.
  const float mx = (300 - r.v->pan_x) / r.v->zoom, my = (200 - r.v->pan_y) / r.v->zoom;
  r.v->zoom_at(300, 200, 1.5f);
  EXPECT_FLOAT_EQ((300 - r.v->pan_x) / r.v->zoom, mx);
  EXPECT_FLOAT_EQ((200 - r.v->pan_y) / r.v->zoom, my);
  r.v->scroll_by(10, -20);
  r.keys("<C-0>");
  EXPECT_TRUE(r.v->fitted);
  EXPECT_EQ(r.v->zoom, 1);
  EXPECT_FLOAT_EQ(r.v->pan_x, fit_x);
  EXPECT_FLOAT_EQ(r.v->pan_y, fit_y);
}
