// Key scripts on a mind map and the outline they leave; undo, read-only mode, composition and
// the change flag.
#include "rig.h"

using namespace mindmap_test;

namespace {

// One row of the table: `source` is the outline the map starts from, `script` the keys pressed,
// and `want` the outline afterwards. In a script, text outside angle brackets is typed, and `<@B>`
// selects the idea whose text is B.
struct Case {
  const char* name;
  const char* source;
  const char* script;
  const char* want;
};

// A map opens with nothing selected, so the first Enter or arrow of a script only selects the
// root. That is why `<ArrowRight><ArrowRight>` is needed to reach the first idea, and why
// `<Enter><Enter>X` adds one child, not two. Removing an idea passes the selection on: after
// `<@B><Delete>` it is C, whose text X then replaces.
const Case kScripts[] = {
    {"tab and enter build a tree", "# Root", "<Enter><Tab>Child<Enter><Enter>Sib<Enter>", "# Root\n- Child\n- Sib"},
    {"tab while editing makes a child", "# R", "<Enter><Tab>A<Tab>B<Enter>", "# R\n- A\n  - B"},
    {"enter on the root adds a child", "# R\n- A", "<Enter><Enter>X<Enter>", "# R\n- A\n- X"},
    {"shift tab outdents", "# R\n- A\n  - B", "<@B><S-Tab>", "# R\n- A\n- B"},
    {"shift tab while editing outdents", "# R\n- A\n  - B", "<@B><F2>C<S-Tab>", "# R\n- A\n- C"},
    {"shift enter inserts before", "# R\n- A", "<ArrowRight><ArrowRight><S-Enter>Z<Enter>", "# R\n- Z\n- A"},
    {"typing replaces the whole text", "# R\n- Alpha", "<ArrowRight><ArrowRight>a<Enter>", "# R\n- a"},
    {"f2 selects the whole text", "# R\n- Alpha", "<ArrowRight><ArrowRight><F2>xyz<Enter>", "# R\n- xyz"},
    {"end after f2 appends", "# R\n- Alpha", "<ArrowRight><ArrowRight><F2><End>!<Enter>", "# R\n- Alpha!"},
    {"blanks typed at the end are trimmed", "# R\n- Alpha", "<ArrowRight><ArrowRight><F2><End>   <Enter>",
     "# R\n- Alpha"},
    {"escape restores the text", "# R\n- Alpha", "<ArrowRight><ArrowRight>zzz<Escape>", "# R\n- Alpha"},
    {"space and slash are typed while editing", "# R\n- A", "<ArrowRight><ArrowRight><F2><End> b/c<Enter>",
     "# R\n- A b/c"},
    {"option backspace deletes a word", "# R\n- one two three",
     "<ArrowRight><ArrowRight><F2><End><A-Backspace>X<Enter>", "# R\n- one two X"},
    {"option delete deletes the next word", "# R\n- one two three",
     "<ArrowRight><ArrowRight><F2><Home><A-Delete>X<Enter>", "# R\n- X two three"},
    {"command backspace deletes to the start", "# R\n- one two",
     "<ArrowRight><ArrowRight><F2><End><C-Backspace>X<Enter>", "# R\n- X"},
    {"command delete deletes to the end", "# R\n- one two",
     "<ArrowRight><ArrowRight><F2><Home><ArrowRight><C-Delete><Enter>", "# R\n- o"},
    {"option arrows move by words", "# R\n- one two three",
     "<ArrowRight><ArrowRight><F2><Home><A-ArrowRight><A-ArrowRight>X<End><A-ArrowLeft>Y<Enter>",
     "# R\n- one twoX Ythree"},
    {"backspace deletes one character", "# R\n- three",
     "<ArrowRight><ArrowRight><F2><End><ArrowLeft><Backspace><Enter>", "# R\n- thre"},
    {"shift arrows extend the selection", "# R\n- one",
     "<ArrowRight><ArrowRight><F2><Home><S-ArrowRight><S-ArrowRight><Delete><Enter>", "# R\n- e"},
    {"an arrow collapses the selection to its end", "# R\n- one",
     "<@one><F2><ArrowLeft>X<Enter><F2><ArrowRight>Y<Enter>", "# R\n- XoneY"},
    {"characters are code points", "# R\n- Việt Nam",
     "<ArrowRight><ArrowRight><F2><Home><ArrowRight><ArrowRight><Delete><End><A-Backspace>X<Enter>", "# R\n- Vit X"},
    {"command a selects the whole text", "# R\n- Alpha", "<ArrowRight><ArrowRight><F2><End><C-a>Q<Enter>", "# R\n- Q"},
    {"command arrows reorder siblings", "# R\n- A\n- B\n- C", "<@B><C-ArrowUp>", "# R\n- B\n- A\n- C"},
    {"delete removes the selected idea", "# R\n- A\n- B\n- C", "<@B><Delete>X<Enter>", "# R\n- A\n- X"},
    {"the root cannot be removed", "# R\n- A", "<Enter><Backspace><Delete>", "# R\n- A"},
    {"escape clears the selection", "# R\n- A", "<@A><Escape><Delete>", "# R\n- A"},
    {"typing with nothing selected edits the central idea", "# R\n- A", "<@A><Escape>x<Enter>", "# x\n- A"},
    {"a new map keeps the first words typed", "# Main idea", "Hello world<Enter>", "# Hello world"},
    {"a line feed never reaches an idea", "# R\n- A", "<ArrowRight><ArrowRight>a\nb<Enter>", "# R\n- a b"},
};

}  // namespace

TEST(MindmapKeys, ScriptsLeaveTheExpectedOutline) {
  for (const Case& c : kScripts) {
    SCOPED_TRACE(c.name);
    Rig r(c.source);
    r.keys(c.script);
    // A script may end in Escape or Shift+Tab instead of Enter, and those must close the edit too.
    // `<F2>C<S-Tab>` first commits C as the text and then outdents the idea.
    EXPECT_FALSE(r.v->edit.has_value());
    EXPECT_EQ(r.text(), c.want);
    // `source()` has to agree with the outline whether or not the script changed anything. The
    // sources in the table are already in the form the writer produces, so an unchanged map
    // compares equal as well.
    EXPECT_EQ(r.v->source(), r.text() == c.source ? std::string(c.source) : r.text());
  }
}

// The K- keys move and delete by words, as the A- keys do in the table above, but going right they
// stop elsewhere. `<A-ArrowRight>` stops at the end of a word, while `<K-S-ArrowRight>` from the
// start selects "one " with its blank, so Delete leaves "two three".
TEST(MindmapKeys, LinuxTextKeysWhileEditing) {
  struct Case {
    const char* script;
    const char* want;
  };
  for (Case c : {Case{"<K-ArrowLeft>X", "one two Xthree"}, Case{"<K-Backspace>X", "one two X"},
                 Case{"<Home>X", "Xone two three"}, Case{"<Home><End>X", "one two threeX"},
                 Case{"<K-Home><K-S-ArrowRight><Delete>", "two three"}}) {
    SCOPED_TRACE(c.script);
    Rig r("# R\n- one two three");
    // F2 selects the whole text, so End is needed to drop that selection; otherwise a typed X
    // would replace everything. Each script therefore starts with the caret behind "three".
    r.keys(std::string("<@one two three><F2><End>") + c.script + "<Enter>");
    EXPECT_EQ(r.v->map.nodes[r.find(c.want)].text, c.want);
  }
  // Shift+Delete cuts and Shift+Insert pastes the selected text; Ctrl+Y redoes.
  Rig r("# R\n- one two");
  // Three steps left from the end select "two", and cutting it leaves "one " with its blank.
  r.keys("<@one two><F2><End><S-ArrowLeft><S-ArrowLeft><S-ArrowLeft><S-Delete>");
  EXPECT_EQ(r.clip.text_, "two");
  // Pasting at the start gives "twoone ", the typed blank makes it "two one ", and Enter trims the
  // blank left at the end.
  r.keys("<Home><S-Insert> <Enter>");
  EXPECT_EQ(r.text(), "# R\n- two one");
  // The cut, the paste and the blank belong to one edit and so to one undo step. The second
  // `<C-z>` finds nothing to undo, and a single redo below brings the whole edit back.
  r.keys("<C-z><C-z>");
  EXPECT_EQ(r.text(), "# R\n- one two");
  // F2 opens an edit that changes no text. Closing it for the redo must not count as a new change,
  // because that would empty the redo list first.
  r.keys("<F2><K-y>");
  EXPECT_EQ(r.text(), "# R\n- two one");
}

TEST(MindmapKeys, TypedLineFeedsBecomeBlanks) {
  Rig r("# R\n- A");
  r.keys("<ArrowRight><ArrowRight>");
  // Carriage return and line feed each become a blank of their own, so "\r\n" leaves two blanks
  // between y and z.
  r.v->type_text(*r.ctx, "x\ny\r\nz");
  r.keys("<Enter>");
  EXPECT_EQ(r.text(), "# R\n- x y  z");
}

TEST(MindmapKeys, AFreshIdeaLeftEmptyIsDiscardedWithItsUndoStep) {
  // The ways to leave a new idea without text. Three typed blanks count as empty because the text
  // is trimmed when the edit is committed.
  for (const char* end : {"<Escape>", "<Enter>", "   <Enter>", "<Tab>"}) {
    SCOPED_TRACE(end);
    Rig r("# R\n- A");
    r.keys("<ArrowRight><ArrowRight>");
    r.keys(std::string("<Enter>") + end);
    // Tab on an empty fresh idea discards it and makes nothing else.
    EXPECT_EQ(r.text(), "# R\n- A");
    // Adding the idea records an undo step. Discarding the idea has to take that step back, or an
    // undo would appear to do nothing.
    EXPECT_TRUE(r.v->undo.empty());
    // The selection goes to the parent of the discarded idea, not to the sibling it was created
    // from: Enter on A made a child of the root.
    EXPECT_EQ(r.v->selected, r.v->map.root);
    EXPECT_FALSE(r.v->edit);
  }
  // A fresh child of a non-root idea goes back to that idea.
  Rig r("# R\n- A");
  r.keys("<ArrowRight><ArrowRight><Tab><Escape>");
  EXPECT_EQ(r.v->selected, r.find("A"));
  EXPECT_EQ(r.v->source(), "# R\n- A");
}

TEST(MindmapKeys, UndoRestoresTextsAndTreesButKeepsFolds) {
  Rig r("# R\n- A\n  - A1\n- B");
  r.keys("<ArrowRight><ArrowRight>x<Enter>");  // A becomes x
  ASSERT_EQ(r.text(), "# R\n- x\n  - A1\n- B");
  r.keys("<Tab>kid<Enter>");
  ASSERT_EQ(r.text(), "# R\n- x\n  - A1\n  - kid\n- B");
  // Adding an idea and typing its first text make one step, so the rename and the new child are
  // two steps in all.
  ASSERT_EQ(r.v->undo.size(), 2u);
  // The index stays valid through the undos and redos below, since renaming A or adding a child to
  // it does not renumber it.
  const size_t a = r.find("x");
  r.keys("<Escape>");
  r.v->selected = a;
  // A blank folds only while an idea is selected and no edit is open; during an edit it is typed
  // as text.
  r.keys(" ");  // fold A: no undo step, no change
  EXPECT_TRUE(r.v->map.nodes[a].folded);
  EXPECT_EQ(r.v->undo.size(), 2u);
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- x\n  - A1\n- B");
  // Undo brings back the earlier tree, but the fold made after that step stays. Folding is a
  // matter of view and not of content.
  EXPECT_TRUE(r.v->map.nodes[a].folded);
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- A\n  - A1\n- B");
  EXPECT_EQ(r.v->selected, a);
  r.keys("<C-z>");  // nothing left
  EXPECT_EQ(r.text(), "# R\n- A\n  - A1\n- B");
  r.keys("<C-S-z>");
  EXPECT_EQ(r.text(), "# R\n- x\n  - A1\n- B");
  r.keys("<C-y>");
  EXPECT_EQ(r.text(), "# R\n- x\n  - A1\n  - kid\n- B");
  EXPECT_TRUE(r.v->redo.empty());
  r.keys("<C-z>");
  ASSERT_EQ(r.v->redo.size(), 1u);
  r.v->selected = r.find("B");
  r.keys("<Delete>");  // a new change empties the redo list
  EXPECT_TRUE(r.v->redo.empty());
  // Undo through the command, also while an edit is open: the edit is committed and undone.
  r.v->selected = r.find("R");
  r.keys("<F2>Other");
  // Committing "Other" first records a step, and undo then takes back exactly that step, so the
  // root reads R again.
  r.v->command(*r.ctx, "undo");
  EXPECT_FALSE(r.v->edit);
  EXPECT_EQ(r.v->map.nodes[r.v->map.root].text, "R");
}

TEST(MindmapKeys, OnlyTheLatestThreeHundredStepsAreKept) {
  Rig r("# R");
  r.keys("<Enter>");
  // The 301 edits are R to 0, 0 to 1 and so on up to 299 to 300. The oldest step, R to 0, drops
  // out at the limit, so undoing all the rest stops at "0" and not at "R". The last ten of the 310
  // undos find nothing.
  for (int i = 0; i < 301; ++i) r.keys("<F2>" + std::to_string(i) + "<Enter>");
  EXPECT_EQ(r.v->undo.size(), 300u);
  for (int i = 0; i < 310; ++i) r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# 0");
  EXPECT_EQ(r.v->redo.size(), 300u);
}

TEST(MindmapKeys, StepsThatChangeNothingRecordNoUndo) {
  // In order: A is already the first sibling, the text is committed unchanged, a child of the root
  // cannot move further out, trailing blanks are trimmed away, and the root cannot be deleted.
  for (const char* script :
       {"<ArrowRight><ArrowRight><C-ArrowUp>", "<ArrowRight><ArrowRight><F2><Enter>", "<ArrowRight><ArrowRight><S-Tab>",
        "<ArrowRight><ArrowRight><F2><End>  <Enter>", "<Enter><Delete>"}) {
    SCOPED_TRACE(script);
    Rig r("# R\n- A\n- B");
    r.keys(script);
    EXPECT_TRUE(r.v->undo.empty());
    EXPECT_EQ(r.v->source(), "# R\n- A\n- B");
  }
}

TEST(MindmapKeys, ViewingModeBlocksEditsButNotNavigationOrFolding) {
  Rig r("# R\n- A\n  - A1\n- B");
  r.keys("<ArrowRight><ArrowRight>x<Enter>");
  ASSERT_EQ(r.v->undo.size(), 1u);
  r.keys("<F2>open");
  r.v->set_read_only(true);
  // Entering viewing mode committed the open edit.
  EXPECT_FALSE(r.v->edit);
  EXPECT_EQ(r.text(), "# R\n- open\n  - A1\n- B");
  const std::string before = r.text();
  // The clipboard is filled so that a paste slipping through would show in the outline.
  r.clip.text_ = "pasted";
  r.keys("<Tab><Enter><Delete><F2>typed<C-ArrowDown><C-z><C-y>");
  r.v->compose_update(*r.ctx, "ko");
  r.v->compose_end(*r.ctx, "ko");
  for (const char* c : {"paste", "cut", "delete", "undo", "redo"}) r.v->command(*r.ctx, c);
  EXPECT_EQ(r.text(), before);
  // The two steps are the typed x and the edit committed on entering viewing mode. The count shows
  // that neither the undo key nor the undo command took a step off the list.
  EXPECT_EQ(r.v->undo.size(), 2u);
  const size_t a = r.find("open");
  r.v->selected = a;
  r.keys(" ");
  EXPECT_TRUE(r.v->map.nodes[a].folded);
  r.keys("<ArrowLeft>");
  EXPECT_EQ(r.v->selected, r.v->map.root);
  r.v->set_read_only(false);
  // The history survives viewing mode: the first undo afterwards takes back "open" and returns to
  // "x".
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- x\n  - A1\n- B");
}

TEST(MindmapKeys, ArrowsMoveToTheNearestIdeaInTheirDirection) {
  // Both sides: 1 and 2 on the right, 3 on the left; digits are equally wide.
  Rig r("# R\n- 1\n  - 11\n- 2\n- 3");
  const size_t root = r.v->map.root, a = r.find("1"), a1 = r.find("11"), b = r.find("2"), c = r.find("3");
  struct Step {
    const char* key;
    size_t want;
  };
  // With nothing selected an arrow selects the root, whatever its direction.
  r.keys("<ArrowUp>");
  EXPECT_EQ(r.v->selected, root);
  // Each step starts from the idea the previous one reached. The third press stays on 11 because
  // nothing lies further right. On the left side the directions reverse, so going left from the
  // root leads outwards to 3.
  for (Step s : std::initializer_list<Step>{{"<ArrowRight>", a},
                                            {"<ArrowRight>", a1},
                                            {"<ArrowRight>", a1},
                                            {"<ArrowLeft>", a},
                                            {"<ArrowDown>", b},
                                            {"<ArrowLeft>", root},
                                            {"<ArrowLeft>", c}}) {
    r.keys(s.key);
    EXPECT_EQ(r.v->selected, s.want) << s.key;
  }
}

TEST(MindmapKeys, CompositionIsPartOfTheTextUntilItEnds) {
  Rig r("# R\n- Alpha");
  r.keys("<ArrowRight><ArrowRight>");
  r.v->compose_update(*r.ctx, "");  // nothing provisional: no edit starts
  EXPECT_FALSE(r.v->edit);
  // The provisional text starts an edit that replaces the whole text of the idea. It shows in the
  // outline and sets the change flag at once, before anything is committed.
  r.v->compose_update(*r.ctx, "v");
  ASSERT_TRUE(r.v->composing());
  EXPECT_EQ(r.text(), "# R\n- v");
  EXPECT_TRUE(r.v->take_dirty());
  // Each update replaces the previous provisional text, so "vi" follows "v" without giving "vvi".
  r.v->compose_update(*r.ctx, "vi");
  EXPECT_EQ(r.text(), "# R\n- vi");
  // The input method gets every key while it composes.
  EXPECT_FALSE(r.v->key(*r.ctx, "Enter", {}));
  EXPECT_FALSE(r.v->key(*r.ctx, "ArrowLeft", {}));
  r.v->compose_end(*r.ctx, "việt");
  EXPECT_FALSE(r.v->composing());
  // The caret is an offset in bytes, not in characters, and lands behind the committed text.
  EXPECT_EQ(r.v->edit->caret, std::string("việt").size());
  r.keys(" nam");
  r.v->compose_update(*r.ctx, "x");
  // An empty update during a composition removes the provisional x and leaves the text around it
  // as it was.
  r.v->compose_update(*r.ctx, "");  // cancelled composition
  EXPECT_FALSE(r.v->composing());
  r.keys("<Enter>");
  EXPECT_EQ(r.text(), "# R\n- việt nam");
  // A committed text on a selected idea that is not being edited starts an edit with it.
  r.v->compose_end(*r.ctx, "mới");
  r.keys("<Enter>");
  EXPECT_EQ(r.text(), "# R\n- mới");
  // The edit begun by the committed text is one step, so a single undo returns to the earlier
  // text.
  r.keys("<C-z>");
  EXPECT_EQ(r.text(), "# R\n- việt nam");
}

TEST(MindmapKeys, TextWithNothingSelectedEditsTheCentralIdea) {
  // A composition on a new map.
  Rig r("# R\n- A");
  ASSERT_FALSE(r.v->selected);
  // The composition selects the root and replaces its text, just as typing does when nothing is
  // selected.
  r.v->compose_update(*r.ctx, "vi");
  ASSERT_TRUE(r.v->composing());
  EXPECT_EQ(r.v->selected, r.v->map.root);
  r.v->compose_end(*r.ctx, "việt");
  r.keys(" nam<Enter>");
  EXPECT_EQ(r.text(), "# việt nam\n- A");
  // A committed text without a composition.
  Rig c("# R");
  c.v->compose_end(*c.ctx, "mới");
  c.keys("<Enter>");
  EXPECT_EQ(c.text(), "# mới");
  // Viewing mode takes no text.
  Rig ro("# R\n- A");
  ro.v->set_read_only(true);
  ro.keys("x");
  ro.v->compose_update(*ro.ctx, "y");
  ro.v->compose_end(*ro.ctx, "z");
  // In viewing mode the root is not even selected, so text input leaves no trace in the view.
  EXPECT_FALSE(ro.v->edit);
  EXPECT_FALSE(ro.v->selected);
  EXPECT_EQ(ro.text(), "# R\n- A");
}

TEST(MindmapKeys, SourceStatusAndTheChangeFlag) {
  // The stored text is kept as it was until the first real change.
  Rig r("# R\n\n-   A\n- B\n");
  EXPECT_EQ(r.v->source(), "# R\n\n-   A\n- B\n");
  EXPECT_FALSE(r.v->take_dirty());
  // The count leaves out the root: A and B make two ideas.
  EXPECT_EQ(r.v->status(), " — 2 ideas");
  r.keys("<ArrowRight><ArrowRight>");
  r.keys(" ");  // folding a leaf changes nothing
  EXPECT_FALSE(r.v->take_dirty());
  r.keys("<Tab>C");
  EXPECT_TRUE(r.v->take_dirty());
  // `take_dirty` clears the flag as it reports it, so a second call without a change in between
  // gives false.
  EXPECT_FALSE(r.v->take_dirty());
  // After a change the whole outline is written anew: the empty line and the extra blanks of the
  // stored text are gone. The text of the open edit is already in it.
  EXPECT_EQ(r.v->source(), "# R\n- A\n  - C\n- B");
  EXPECT_EQ(r.v->status(), " — 3 ideas");
  // flush commits the open edit.
  r.keys("x ");
  r.v->flush(*r.ctx);
  EXPECT_FALSE(r.v->edit);
  EXPECT_EQ(r.v->source(), "# R\n- A\n  - Cx\n- B");
  EXPECT_TRUE(r.v->take_dirty());
  EXPECT_EQ(Rig("").v->status(), " — 0 ideas");
}
