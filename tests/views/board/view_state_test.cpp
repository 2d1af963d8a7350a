// The board view's construction, camera, stored text, status and history.
#include <cmath>

#include "fixture.h"

namespace board_test {
namespace {

TEST(BoardViewState, SourceTextsOpenAsTheyShould) {
  struct Case {
    std::string src;
    bool read_only;
    size_t nodes;
  } cases[] = {
      {"", false, 0},
      {"  \n\t", false, 0},
      {"{}", true, 0},
      {"not json", true, 0},
      {board_src({sticky("a", 0, 0)}), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    Board b(c.src);
    EXPECT_EQ(b.view.read_only(), c.read_only);
    EXPECT_EQ(b.view.doc().nodes.size(), c.nodes);
    EXPECT_EQ(b.view.source(), c.src);
    // Clearing the flag cannot lift the lock of a text that did not open as a board, so "{}" and
    // "not json" stay read only.
    b.view.set_read_only(false);
    EXPECT_EQ(b.view.read_only(), c.read_only);
  }
}

TEST(BoardViewState, UnchangedBoardKeepsItsBytesThroughCameraAndSelection) {
  std::string src = "{\"$vorn\":\"board\",\"nodes\":[" + sticky("a", 10, 20) + "]}";
  Board b(src);
  b.view.zoom_at(100, 100, 1.7f);
  b.view.scroll_by(30, -12);
  b.key("a", {.command = true});
  b.key("r");
  b.cmd("copy");
  // A moved camera, a full selection, another tool and a copy set neither flag, and source() then
  // hands back the very text it was given.
  EXPECT_FALSE(b.view.take_dirty());
  EXPECT_FALSE(b.view.modified());
  EXPECT_EQ(b.view.source(), src);
}

TEST(BoardViewState, ChangedBoardIsWrittenAndReadsBack) {
  Board b(board_src({sticky("a", 0, 0), sticky("b", 400, 0)}));
  b.view.select({"a"});
  // With shift an arrow moves the note by 10 instead of 1, hence x 10 after reading back.
  b.key("ArrowRight", {.shift = true});
  EXPECT_TRUE(b.view.take_dirty());
  // Taking the flag also clears it, so a second call without a new change is false.
  EXPECT_FALSE(b.view.take_dirty());
  std::string out = b.view.source();
  // The untouched note keeps its line; the moved one is written afresh.
  EXPECT_NE(out.find(sticky("b", 400, 0)), std::string::npos);
  Board again(out);
  EXPECT_EQ(again.n("a")->x(), 10);
  // The written text must come back unchanged when it is opened again and asked for its source.
  EXPECT_EQ(again.view.source(), out);
}

TEST(BoardViewState, StatusCountsEverythingButConnectors) {
  Board empty;
  EXPECT_EQ(empty.view.status(), " — 0 items");
  Board one(board_src({sticky("a", 0, 0), R"({"id":"c","type":"connector","from":{"x":0,"y":0},"to":{"x":9,"y":9}})"}));
  // Two nodes, but the connector is left out, which gives 1 and the singular word.
  EXPECT_EQ(one.view.status(), " — 1 item");
  // The count is kept with the nodes and follows every change: pasted notes, a deletion, typing,
  // undo and redo count as a fresh board of the same text does.
  one.view.paste_text(fonts(), "x\ny\nz");
  // Each pasted line becomes its own note: 1 + 3 = 4.
  EXPECT_EQ(one.view.status(), " — 4 items");
  one.view.select({"a"});
  one.key("Delete");
  one.type("q");
  EXPECT_EQ(one.view.status(), Board(one.view.source()).view.status());
  for (const char* step : {"undo", "undo", "redo"}) {
    one.cmd(step);
    EXPECT_EQ(one.view.status(), Board(one.view.source()).view.status()) << step;
  }
}

TEST(BoardViewState, ZoomAtClampsAndKeepsThePointUnderThePointer) {
  Board b;
  b.view.set_pan({50, 20});
  Pt before = b.view.to_board(300, 200);
  // 100 is cut to the upper limit of 4. The pan has to follow the clamped zoom, not the requested
  // one, or the board point under (300, 200) would drift.
  b.view.zoom_at(300, 200, 100);
  EXPECT_FLOAT_EQ(b.view.zoom(), 4.0f);
  Pt after = b.view.to_board(300, 200);
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  b.view.zoom_at(300, 200, 0.001f);
  EXPECT_FLOAT_EQ(b.view.zoom(), 0.1f);
}

TEST(BoardViewState, ResizeKeepsTheCentreOnlyAfterTheFirstFit) {
  Board b;
  b.view.set_pan({0, 0});
  // No frame has been painted yet, so the new size leaves the pan where it was set.
  b.view.resize(1000, 600);
  EXPECT_EQ(b.view.pan(), (Pt{0, 0}));
  view_test::RecordingCanvas canvas;
  ViewCtx c = b.ctx();
  b.view.resize(800, 600);
  // This first paint does the fit, for a width of 800; from here on a resize keeps the centre.
  b.view.paint(c, canvas, true);
  Pt fitted = b.view.pan();
  b.view.resize(1000, 600);
  // The view grew by 200 in width only, so its centre and the pan move by 100 in x and by nothing
  // in y.
  EXPECT_EQ(b.view.pan(), (Pt{fitted.x + 100, fitted.y}));
}

TEST(BoardViewState, FitFramesTheContentAndFallsBackWithoutNodes) {
  Board only_link(board_src({R"({"id":"c","type":"connector","from":{"x":0,"y":0},"to":{"x":900,"y":900}})"}));
  only_link.view.fit(fonts(), 1.5f);
  // The link's ends at 0 and 900 do not count as content to frame: the fit falls back to a fixed
  // pan and a zoom of 1.
  EXPECT_EQ(only_link.view.pan(), (Pt{400, 300}));
  EXPECT_EQ(only_link.view.zoom(), 1.0f);

  Board b(board_src({sticky("a", 0, 0), sticky("b", 1840, 0)}));  // 2000 wide, 160 high
  b.view.fit(fonts(), 1.5f);
  // The width decides here: 680 / 2000 = 0.34.
  EXPECT_FLOAT_EQ(b.view.zoom(), 680.0f / 2000.0f);
  // The middle of the framed area is at (400, 285). It must show the middle of the content, 2000 /
  // 2 and 160 / 2.
  Pt centre = b.view.to_board(400, 70 + 430.0f / 2);
  EXPECT_NEAR(centre.x, 1000, 1e-2);
  EXPECT_NEAR(centre.y, 80, 1e-2);
}

TEST(BoardViewState, ReadOnlyDropsCreationToolsButKeepsHand) {
  Board b;
  b.key("r");
  EXPECT_EQ(b.view.tool(), kRect);
  b.view.set_read_only(true);
  EXPECT_EQ(b.view.tool(), kSelect);
  b.view.set_read_only(false);
  b.key("h");
  b.view.set_read_only(true);
  EXPECT_EQ(b.view.tool(), kHand);
}

TEST(BoardViewState, LaterDuplicateIdWins) {
  // A repeated id does not stop the board from opening; looking up "a" gives the second note.
  Board b(board_src({sticky("a", 0, 0), sticky("a", 500, 0)}));
  EXPECT_EQ(b.n("a")->x(), 500);
}

TEST(BoardViewState, EnteringViewingModeCommitsTheOpenEdit) {
  Board b(board_src({sticky("a", 0, 0), R"({"id":"s","type":"section","x":0,"y":300,"w":300,"h":200,"text":"S"})",
                     R"({"id":"t","type":"text","x":0,"y":600,"w":20,"h":28,"text":"x","auto":true})"}));
  b.view.select({"a"});
  // Typing over a selected note opens an edit that replaces its text, so the result is "Hello"
  // without the old "a".
  b.type("Hello");
  ASSERT_TRUE(b.view.edit());
  b.view.set_read_only(true);
  EXPECT_FALSE(b.view.edit());
  EXPECT_EQ(b.n("a")->text("text"), "Hello");

  // A title is tidied and an emptied text node goes, as a commit does, by the next frame.
  for (const char* id : {"s", "t"}) {
    // Each round ends read only, so editing has to be allowed again before the next edit starts.
    b.view.set_read_only(false);
    b.view.start_edit(id, false);
    // Both texts are one character long, so a single Backspace empties them.
    b.key("Backspace");
    b.view.edit_insert(std::string(id) == "s" ? "  two   words " : "");
    b.view.set_read_only(true);
    view_test::RecordingCanvas canvas;
    ViewCtx c = b.ctx();
    // The checks below rely on this frame. It trims the title and folds its inner spaces into one,
    // and it removes the text node left empty.
    b.view.paint(c, canvas, true);
  }
  EXPECT_EQ(b.n("s")->text("text"), "two words");
  EXPECT_FALSE(b.n("t"));
}

// --- history -----------------------------------------------------------------------------------

TEST(BoardHistory, KeepsTwoHundredStepsAndDropsTheOldest) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  for (int i = 0; i < 201; ++i) b.key("ArrowRight");
  EXPECT_EQ(b.view.history().undo_size(), 200u);
  // 50 more undos than there are steps; the surplus ones do nothing. 201 nudges less 200 undone
  // leave x at 1.
  for (int i = 0; i < 250; ++i) b.cmd("undo");
  EXPECT_EQ(b.n("a")->x(), 1);  // the state before the first nudge is gone
  EXPECT_EQ(b.view.history().redo_size(), 200u);
}

TEST(BoardHistory, UndoRedoRoundTripsAndANewChangeEmptiesRedo) {
  Board b(board_src({sticky("a", 0, 0)}));
  std::string loaded = b.view.source();
  b.view.select({"a"});
  b.key("ArrowDown", {.shift = true});
  std::string moved = b.view.source();
  b.cmd("undo");
  EXPECT_EQ(b.n("a")->y(), 0);
  // Restored nodes keep the line they were read from.
  EXPECT_NE(b.view.source().find(sticky("a", 0, 0)), std::string::npos);
  b.cmd("redo");
  EXPECT_EQ(b.view.source(), moved);
  // Nothing is left to redo, so this one must not alter the text.
  b.cmd("redo");
  EXPECT_EQ(b.view.source(), moved);
  b.cmd("undo");
  b.key("ArrowLeft");
  // The nudge to the left emptied redo. A surviving step would bring back x 0 with the note 10
  // lower.
  b.cmd("redo");
  EXPECT_EQ(b.n("a")->x(), -1);
  (void)loaded;
}

TEST(BoardHistory, UndoOnAFreshBoardChangesNothing) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.cmd("undo");
  b.key("z", {.command = true});
  // Undo with an empty history, by command or by key, must not mark the board as changed.
  EXPECT_FALSE(b.view.take_dirty());
  EXPECT_FALSE(b.view.modified());
}

TEST(BoardHistory, UndoOfAPasteRestoresTheSelectionBefore) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  b.view.paste_text(fonts(), "one\ntwo\nthree");
  EXPECT_EQ(b.view.selection().size(), 3u);
  b.cmd("undo");
  EXPECT_EQ(b.view.doc().nodes.size(), 1u);
  // A step restores the selection together with the nodes; the ids of the pasted notes would
  // otherwise outlive them.
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{"a"});
}

TEST(BoardHistory, UndoCommitsAnOpenEditFirst) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  b.type("new");
  // The open edit becomes a step of its own before the undo runs. The undo then takes back exactly
  // that step, and redo can bring "new" back.
  b.cmd("undo");
  EXPECT_FALSE(b.view.edit());
  EXPECT_EQ(b.n("a")->text("text"), "a");
  b.cmd("redo");
  EXPECT_EQ(b.n("a")->text("text"), "new");
}

TEST(BoardHistory, SnapshotsShareNodesThatDidNotChange) {
  std::vector<std::string> nodes;
  for (int i = 0; i < 100; ++i) nodes.push_back(sticky("n" + std::to_string(i), i * 200, 0));
  Board b(board_src(nodes));
  b.view.select({"n5"});
  b.key("ArrowRight");
  b.key("ArrowRight");
  // Each entry holds the board as it was before one nudge, with n5 at x 1000 in one and 1001 in
  // the other.
  const auto& undo = b.view.history().undo();
  ASSERT_EQ(undo.size(), 2u);
  // The chunk holding n5 differs, every other chunk is the same object.
  size_t shared = 0;
  for (size_t c = 0; c < undo[0].chunks.size(); ++c) shared += undo[0].chunks[c] == undo[1].chunks[c];
  EXPECT_EQ(shared, undo[0].chunks.size() - 1);
  // Within the changed chunk, the other nodes are still shared.
  const auto& a = *undo[0].chunks[0];
  const auto& c = *undo[1].chunks[0];
  // The comparison is true for the same node object in both snapshots and must be false at index 5
  // alone.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i] == c[i], i != 5) << i;
  b.cmd("undo");
  b.cmd("undo");
  EXPECT_EQ(b.n("n5")->x(), 1000);
}

TEST(BoardHistory, StructuralChangesKeepHistoryExact) {
  // Random inserts, removals and moves, each undone: every step restores the exact text before it.
  Board b(board_src({sticky("a", 0, 0), sticky("b", 300, 0), sticky("c", 600, 0)}));
  std::vector<std::string> states{b.view.source()};
  auto record = [&] { states.push_back(doc::serialize(b.view.doc())); };
  // An unchanged board returns its loaded text from source(), so the first state is taken from the
  // serializer like all the later ones.
  states[0] = doc::serialize(b.view.doc());
  // The fixed seed repeats the same sequence on each run. Sixty rounds stay below the 200 steps
  // the history keeps, so the first state remains reachable.
  std::mt19937 rng(7);
  for (int step = 0; step < 60; ++step) {
    const auto& nodes = b.view.doc().nodes;
    switch (rng() % 4) {
      case 0: b.view.new_sticky(static_cast<float>(rng() % 2000), 0); break;
      case 1: {
        Pairs p = BoardView::base("section", static_cast<float>(rng() % 2000), 500, 300, 200);
        p.emplace_back("text", "S");
        // The checkpoint comes before the insertion, so that the kept snapshot is the board
        // without the section.
        b.view.checkpoint();
        b.view.add(doc::mk(std::move(p)));
        break;
      }
      case 2:
        // Nothing to delete: the round ends here, before the bookkeeping below the switch.
        if (nodes.empty()) continue;
        b.view.select({nodes[rng() % nodes.size()].id()});
        b.key("Delete");
        break;
      default:
        if (nodes.empty()) continue;
        b.view.select({nodes[rng() % nodes.size()].id()});
        b.key("ArrowUp", {.shift = true});
        break;
    }
    // states holds one text more than there are undo steps. After the first change both sizes are
    // 1, so a second text is added. If the round added no step, the newest text is replaced
    // instead.
    if (b.view.history().undo_size() == states.size()) record();
    else states.back() = doc::serialize(b.view.doc());
  }
  // Walks back from the newest text, comparing before each undo; the text at index 0 is checked
  // after the loop.
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_EQ(doc::serialize(b.view.doc()), states[i]) << i;
    b.cmd("undo");
  }
  EXPECT_EQ(doc::serialize(b.view.doc()), states[0]);
}

}  // namespace
}  // namespace board_test
