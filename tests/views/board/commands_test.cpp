// Board commands, the clipboard payload, node creation and the keyboard.
#include "fixture.h"

namespace board_test {
namespace {

// New nodes other than sections are appended, so the back is the newest. The pointer refers into
// the document's list, so fetch it again after each command.
const Node* last(const Board& b) { return &b.view.doc().nodes.back(); }

TEST(BoardClipboard, CopyPasteOffsetsGrowUntilTheNextCopy) {
  Board b(board_src({sticky("a", 100, 100)}));
  // With the pan at zero the note is in view, so pastes are offset from the original instead of
  // being centred.
  b.view.set_pan({0, 0});
  b.view.select({"a"});
  b.cmd("copy");
  EXPECT_EQ(b.clip.text_, b.view.last_clip());
  EXPECT_TRUE(b.clip.text_->starts_with("{\"$vorn\":\"board-clip\",\"nodes\":[{\"id\":\"a\""));
  // Each paste from the same copy moves 24 further: 100 becomes 124, then 148. The second copy
  // below starts again at 124.
  b.cmd("paste");
  EXPECT_EQ(last(b)->x(), 124);
  b.cmd("paste");
  EXPECT_EQ(last(b)->x(), 148);
  EXPECT_EQ(last(b)->y(), 148);
  b.view.select({"a"});
  b.cmd("copy");
  b.cmd("paste");
  EXPECT_EQ(last(b)->x(), 124);
  EXPECT_EQ(b.view.doc().nodes.size(), 4u);
  // Pasting also moves the selection to the new node, which is why a is selected again before the
  // second copy.
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{last(b)->id()});
  EXPECT_EQ(last(b)->id().size(), 12u);
}

TEST(BoardClipboard, PasteOutOfViewLandsInTheCentre) {
  Board b(board_src({sticky("a", 5000, 5000)}));
  b.view.set_pan({0, 0});
  b.view.select({"a"});
  b.cmd("copy");
  b.cmd("paste");
  // The source lies far outside the view, where a paste next to it would not be seen. The copy is
  // centred in the view instead, at 400, 300 for this pan.
  EXPECT_EQ(geom::center(*last(b)), (Pt{400, 300}));
}

TEST(BoardClipboard, RefusedCopyRecordsNothingAndCutDeletesNothing) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  // Makes the clipboard refuse the write. Cut may delete only after the copy has succeeded, or the
  // nodes would be lost.
  b.clip.fail = true;
  b.cmd("cut");
  EXPECT_TRUE(b.n("a"));
  EXPECT_EQ(b.view.last_clip(), "");
  EXPECT_FALSE(b.view.modified());
  b.clip.fail = false;
  b.cmd("cut");
  EXPECT_FALSE(b.n("a"));
  EXPECT_TRUE(b.clip.text_);
}

TEST(BoardClipboard, CopyWithNothingSelectedKeepsTheClipboard) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.clip.text_ = "old";
  // An empty selection must not reach the clipboard at all; the write counter shows that old was
  // not just written again.
  b.cmd("copy");
  EXPECT_EQ(b.clip.text_, "old");
  EXPECT_EQ(b.clip.writes, 0);
}

TEST(BoardClipboard, SectionBringsItsChildrenAndTheirConnector) {
  Board b(board_src({
      R"({"id":"s","type":"section","x":0,"y":0,"w":600,"h":400,"text":"S","color":"gray"})",
      sticky("a", 20, 20, ",\"parent\":\"s\""),
      sticky("b", 300, 20, ",\"parent\":\"s\""),
      R"({"id":"c","type":"connector","from":{"node":"a"},"to":{"node":"b"}})",
  }));
  b.view.select({"s"});
  b.cmd("cut");  // the section goes, its notes stay without a parent
  b.cmd("paste");
  // Cutting s leaves a, b and c, and the paste adds four nodes. The new section goes to the front
  // and the others to the end, so the copied notes are at 4 and 5 and their connector is last.
  ASSERT_EQ(b.view.doc().nodes.size(), 7u);
  const Node& sec = b.view.doc().nodes[0];
  EXPECT_EQ(sec.ty(), "section");
  EXPECT_NE(sec.id(), "s");
  const auto& nodes = b.view.doc().nodes;
  const Node& link = nodes.back();
  ASSERT_EQ(link.ty(), "connector");
  // Ends and parents must point to the copies. Keeping the old ids would tie the new connector to
  // the notes that stayed on the board.
  EXPECT_EQ(link.end("from").id, nodes[4].id());
  EXPECT_EQ(link.end("to").id, nodes[5].id());
  EXPECT_EQ(nodes[4].text("parent"), sec.id());
  EXPECT_EQ(nodes[5].text("parent"), sec.id());
}

TEST(BoardClipboard, LoneConnectorCopiesWithFreeEndsAtNodeCentres) {
  Board b(board_src({sticky("a", 0, 0), sticky("b", 400, 0),
                     R"({"id":"c","type":"connector","from":{"node":"a"},"to":{"node":"b","side":"l"}})"}));
  // Neither end node is in the selection, so both references turn into points at the node centres:
  // 0 + 80 and 400 + 80. The chosen side of b is given up with the reference.
  auto nodes = b.view.clip_nodes({"c"});
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].end("from"), (End{End::Point, "", std::nullopt, {80, 80}}));
  EXPECT_EQ(nodes[0].end("to"), (End{End::Point, "", std::nullopt, {480, 80}}));
}

TEST(BoardClipboard, PayloadEdgeCases) {
  // A connector whose ends are not in the payload is dropped, yet the paste still counts as an
  // undo step. Entries without an id or a type are unusable, and with none left nothing is
  // recorded. JSON that is not a proper payload is pasted as plain text and becomes one note.
  // Nesting of 300 levels is refused outright instead of becoming a note.
  struct Case {
    const char* name;
    std::string text;
    size_t added;  // nodes added to a board of one note
    bool checkpoint;
  } cases[] = {
      {"connector with foreign ends",
       R"({"$vorn":"board-clip","nodes":[{"id":"c","type":"connector","from":{"node":"x"},"to":{"node":"y"}}]})", 0,
       true},
      {"no usable node", R"({"$vorn":"board-clip","nodes":[1,{"id":"","type":"sticky"},{"id":"q"}]})", 0, false},
      {"marker without nodes array", R"({"$vorn":"board-clip","nodes":{}})", 1, true},
      {"json array", "[1,2]", 1, true},
      {"nested past the bound",
       R"({"$vorn":"board-clip","nodes":[{"id":"a","type":"sticky","deep":)" + std::string(300, '[') +
           std::string(300, ']') + "}]}",
       0, false},
      {"blank", " \n\t\r\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(board_src({sticky("a", 0, 0)}));
    b.view.paste_text(fonts(), c.text);
    // The board starts with one note of its own.
    EXPECT_EQ(b.view.doc().nodes.size(), 1 + c.added);
    EXPECT_EQ(b.view.history().undo_size(), c.checkpoint ? 1u : 0u);
  }
}

TEST(BoardClipboard, DuplicateIdsInAPayloadGetIdsOfTheirOwn) {
  Board b;
  b.view.paste_text(fonts(), std::string(R"({"$vorn":"board-clip","nodes":[)") + sticky("a", 0, 0) + "," +
                                 sticky("a", 300, 0) +
                                 R"(,{"id":"c","type":"connector","from":{"node":"a"},"to":{"x":0,"y":0}}]})");
  const auto& nodes = b.view.doc().nodes;
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_NE(nodes[0].id(), nodes[1].id());
  // Both notes came in as a, so the connector's reference is ambiguous; it follows the later one.
  EXPECT_EQ(nodes[2].end("from").id, nodes[1].id());
}

TEST(BoardClipboard, TextBecomesAGridOfStickyNotes) {
  Board b;
  b.view.set_pan({400, 300});  // board origin at the view centre
  // Blank lines and the spaces around b are dropped, and CRLF counts as one line break, so two
  // notes result.
  b.view.paste_text(fonts(), "a\r\n\r\n  b  \r\n");
  const auto& nodes = b.view.doc().nodes;
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].text("text"), "a");
  EXPECT_EQ(nodes[1].text("text"), "b");
  // Notes are 160 wide and placed 180 apart. Two columns take 360, so the grid starts at -180, and
  // half of a note's height puts the row at -80.
  EXPECT_EQ((Pt{nodes[0].x(), nodes[0].y()}), (Pt{-180, -80}));
  EXPECT_EQ((Pt{nodes[1].x(), nodes[1].y()}), (Pt{0, -80}));

  Board many;
  std::string text;
  // Goes over both limits at once: 101 lines against 100 notes, and a first line of 2500
  // characters against 2000.
  for (int i = 0; i < 101; ++i) text += (i == 0 ? std::string(2500, 'x') : "line" + std::to_string(i)) + "\n";
  many.view.paste_text(fonts(), text);
  ASSERT_EQ(many.view.doc().nodes.size(), 100u);
  EXPECT_EQ(many.view.doc().nodes[0].text("text").size(), 2000u);
  EXPECT_EQ(many.view.doc().nodes[10].y() - many.view.doc().nodes[0].y(), 180);  // ten columns
}

TEST(BoardClipboard, PasteIntoAnOpenEditInsertsTheText) {
  Board b(board_src({R"({"id":"s","type":"section","x":0,"y":0,"w":600,"h":400,"text":"","color":"gray"})"}));
  b.view.start_edit("s", false);
  b.clip.text_ = "two\nlines";
  b.cmd("paste");
  // With an edit open, paste goes into its text and not onto the board. The title of a section
  // holds one line, so the line break becomes a space.
  EXPECT_EQ(b.n("s")->text("text"), "two lines");
  b.cmd("copy");
  // Copy follows the edit as well: the clipboard receives its text, not a node payload.
  EXPECT_EQ(b.clip.text_, "two lines");
}

// --- deletion, duplication, set ------------------------------------------------------------------

TEST(BoardCommands, DeleteSparesLockedNodesAndTakesDiagramContents) {
  Board b(board_src({sticky("a", 0, 0), sticky("l", 300, 0, ",\"locked\":true")}));
  b.view.select({"l"});
  b.key("Delete");
  // A selection of locked nodes alone is left as it is, without an empty undo step.
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{"l"});
  EXPECT_EQ(b.view.history().undo_size(), 0u);
  b.view.select({"a", "l"});
  b.key("Backspace");
  EXPECT_FALSE(b.n("a"));
  EXPECT_TRUE(b.n("l"));
  // Once something has been deleted the whole selection is cleared, even though l is still there.
  EXPECT_TRUE(b.view.selection().empty());

  Board d(
      board_src({R"({"id":"d","type":"diagram","x":0,"y":0,"w":800,"h":500,"notation":"bpmn"})",
                 R"({"id":"e1","type":"el","el":"bpmn.task","parent":"d","x":10,"y":60,"w":100,"h":60})",
                 R"({"id":"e2","type":"el","el":"bpmn.task","parent":"e1","x":10,"y":60,"w":100,"h":60})",
                 sticky("out", 2000, 0), R"({"id":"c","type":"connector","from":{"node":"e2"},"to":{"node":"out"}})"}));
  d.view.select({"d"});
  d.cmd("delete");
  // The diagram takes its contents with it at any depth shown here: e2 hangs below e1, not
  // directly below d. The connector goes because its end at e2 is gone, while out lies outside and
  // stays.
  ASSERT_EQ(d.view.doc().nodes.size(), 1u);
  EXPECT_EQ(d.view.doc().nodes[0].id(), "out");
}

TEST(BoardCommands, DuplicateOffsetsAndSelection) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  b.key("d", {.command = true});
  EXPECT_EQ((Pt{last(b)->x(), last(b)->y()}), (Pt{24, 24}));
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{last(b)->id()});

  Board s(board_src({R"({"id":"s","type":"section","x":0,"y":0,"w":300,"h":200,"text":"S","color":"gray"})",
                     sticky("a", 20, 20, ",\"parent\":\"s\"")}));
  s.view.select({"s"});
  s.cmd("duplicate");
  const Node& copy = s.view.doc().nodes[0];
  // A section is placed beside the original instead of overlapping it: 300 wide plus a gap of 40
  // gives x 340.
  EXPECT_EQ((Pt{copy.x(), copy.y()}), (Pt{340, 0}));
  // The child's copy files into the new section, not into the selected one, so it is selected too.
  const Node& child = s.view.doc().nodes.back();
  EXPECT_EQ(child.text("parent"), copy.id());
  EXPECT_EQ(s.view.selection(), (std::vector<std::string>{copy.id(), child.id()}));
}

TEST(BoardCommands, SetAllTakesOneStepEvenWithoutSelection) {
  Board b(board_src({sticky("a", 0, 0), sticky("b", 200, 0), sticky("c", 400, 0)}));
  b.view.set_all("color", "pink");
  // Nothing is selected, so no colour changes, but the call still records a step.
  EXPECT_EQ(b.view.history().undo_size(), 1u);
  b.view.select({"a", "b", "c"});
  b.view.set_all("color", "pink");
  for (const Node& n : b.view.doc().nodes) EXPECT_EQ(n.text("color"), "pink");
  // One undo restores all three notes, so the change was a single step and not one for each node.
  b.cmd("undo");
  for (const Node& n : b.view.doc().nodes) EXPECT_EQ(n.text("color"), "yellow");
}

TEST(BoardCommands, ZoomCommandsWorkAboutTheCentre) {
  Board b;
  b.view.set_pan({0, 0});
  Pt c = b.view.centre();
  b.cmd("zoomIn");
  // One step in from 1 multiplies the zoom by 1.25. The loops below run far enough to hit both
  // bounds, 4 and 0.1.
  EXPECT_FLOAT_EQ(b.view.zoom(), 1.25f);
  b.cmd("zoom100");
  EXPECT_FLOAT_EQ(b.view.zoom(), 1.0f);
  EXPECT_NEAR(b.view.centre().x, c.x, 1e-3);
  for (int i = 0; i < 20; ++i) b.key("=", {.command = true});
  EXPECT_FLOAT_EQ(b.view.zoom(), 4.0f);
  for (int i = 0; i < 30; ++i) b.cmd("zoomOut");
  EXPECT_FLOAT_EQ(b.view.zoom(), 0.1f);
  // A command the board does not know is reported as unhandled.
  EXPECT_FALSE(b.cmd("bold"));
}

// --- creation ------------------------------------------------------------------------------------

TEST(BoardCreate, DefaultsOfNewNodes) {
  Board b;
  std::string s = b.view.new_sticky(100.4f, 50.6f);
  const Node* n = b.n(s);
  // The point becomes the centre of the note: 100.4 - 80 = 20.4 rounds to 20, and 50.6 - 80 =
  // -29.4 to -29.
  EXPECT_EQ((doc::Bx{n->x(), n->y(), n->w(), n->h()}), (doc::Bx{20, -29, 160, 160}));
  EXPECT_EQ(n->text("color"), "yellow");
  EXPECT_EQ(b.view.selection(), std::vector<std::string>{s});
  std::string t = b.view.new_text(10, 10);
  n = b.n(t);
  // A text keeps the given x as its left edge and is centred on y only: 10 minus half of 28 is -4.
  EXPECT_EQ((doc::Bx{n->x(), n->y(), n->w(), n->h()}), (doc::Bx{10, -4, 20, 28}));
  EXPECT_TRUE(doc::same(*n->get("size"), Json(20u)));
  EXPECT_TRUE(doc::same(*n->get("auto"), Json(true)));
  // Entries 2 and 3 of the base pairs are x and y. Halves round away from zero, so 2.5 gives 3 and
  // -2.5 gives -3.
  EXPECT_TRUE(doc::same(BoardView::base("x", 2.5f, -2.5f, 0, 0)[2].second, Json(3u)));
  EXPECT_TRUE(doc::same(BoardView::base("x", 2.5f, -2.5f, 0, 0)[3].second, Json(-3)));
  // Two nodes were created, one step each; base only builds pairs and leaves the board alone.
  EXPECT_EQ(b.view.history().undo_size(), 2u);
}

// The place in the list matters to other code: a section inserted at the front shifts the index of
// each existing node by one.
TEST(BoardCreate, SectionsGoFirstOtherNodesLast) {
  Board b(board_src({sticky("a", 0, 0), sticky("b", 0, 0), sticky("c", 0, 0)}));
  std::string s = b.view.add(doc::mk(BoardView::base("section", 0, 0, 10, 10)));
  std::string r = b.view.add(doc::mk(BoardView::base("shape", 0, 0, 10, 10)));
  EXPECT_EQ(b.view.doc().nodes.front().id(), s);
  EXPECT_EQ(b.view.doc().nodes.back().id(), r);
}

TEST(BoardCreate, ConnectorDefaultsFollowTheDiagram) {
  Board b(board_src({
      R"({"id":"seq","type":"diagram","x":0,"y":0,"w":800,"h":500,"notation":"sequence"})",
      R"({"id":"p1","type":"el","el":"seq.participant","parent":"seq","x":10,"y":60,"w":100,"h":40})",
      R"({"id":"p2","type":"el","el":"seq.participant","parent":"seq","x":300,"y":60,"w":100,"h":40})",
      R"({"id":"bp","type":"diagram","x":0,"y":600,"w":800,"h":500,"notation":"bpmn"})",
      R"({"id":"t1","type":"el","el":"bpmn.task","parent":"bp","x":10,"y":660,"w":100,"h":60})",
      R"({"id":"odd","type":"diagram","x":0,"y":1200,"w":800,"h":500,"notation":"xyz"})",
      R"({"id":"o1","type":"el","el":"bpmn.task","parent":"odd","x":10,"y":1260,"w":100,"h":60})",
      R"({"id":"c4","type":"diagram","x":0,"y":1800,"w":800,"h":500,"notation":"c4"})",
      R"({"id":"k1","type":"el","el":"c4.person","parent":"c4","x":10,"y":1860,"w":100,"h":60})",
      sticky("s1", 2000, 0),
      sticky("s2", 2400, 0),
  }));
  // Keeps the order of the pairs, so the expected strings below fix the order as well as the
  // values.
  auto dump = [](const Pairs& p) {
    std::string out;
    for (auto& [k, v] : p) out += k + "=" + v.dump() + ";";
    return out;
  };
  EXPECT_EQ(dump(b.view.link_extra("s1", "s2")), "color=\"#5B5B5B\";");
  // One end inside a diagram is enough: s1 lies outside, and the bpmn diagram of t1 decides.
  EXPECT_EQ(dump(b.view.link_extra("s1", "t1")), "rel=\"bpmn.sequence\";style=\"elbow\";");
  // The from end sits in a diagram of unknown notation. That gives the plain defaults; the c4
  // diagram of the other end is not used in its place.
  EXPECT_EQ(dump(b.view.link_extra("o1", "k1")), "color=\"#5B5B5B\";");
  // Sequence messages take the next free row of their diagram.
  EXPECT_EQ(dump(b.view.link_extra("p1", "p2")), "rel=\"seq.sync\";style=\"straight\";props={\"order\":\"1\"};");
  End a{End::NodeRef, "p1", std::nullopt, {}}, z{End::NodeRef, "p2", std::nullopt, {}};
  b.view.new_link(a, z, b.view.link_extra("p1", "p2"));
  // The link just made holds row 1, and direction plays no part: the message back gets row 2.
  EXPECT_EQ(dump(b.view.link_extra("p2", "p1")), "rel=\"seq.sync\";style=\"straight\";props={\"order\":\"2\"};");

  End side{End::NodeRef, "s1", 'r', {}}, free{End::Point, "", std::nullopt, {5, 7}};
  std::string id = b.view.new_link(side, free, {});
  std::string line;
  // Reads the new node as it would be written: the side as one letter, the free end as a bare
  // point without a node member.
  doc::node_json(*b.n(id), line);
  EXPECT_NE(line.find(R"("from":{"node":"s1","side":"r"},"to":{"x":5,"y":7})"), std::string::npos) << line;
}

// --- keyboard ------------------------------------------------------------------------------------

TEST(BoardKeys, ScenarioTable) {
  // The flag is the key handler's result; false means the board left the key for others to handle.
  struct Step {
    std::string key;
    Mods mods;
    bool consumed;
  };
  // Shift moves by 10 and a plain arrow by 1, so the first row ends at 100 + 10 - 1 = 109. A
  // locked selection still consumes arrows, an empty one does not. Tool letters accept shift but
  // not option, and a read-only board consumes h but not r. Escape returns to the select tool.
  struct Case {
    const char* name;
    std::vector<std::string> select;
    bool read_only;
    std::vector<Step> steps;
    float x;       // x of "a" after
    uint8_t tool;  // tool after
  } cases[] = {
      {"nudges", {"a"}, false, {{"ArrowRight", {.shift = true}, true}, {"ArrowLeft", {}, true}}, 109, kSelect},
      {"arrows without selection", {}, false, {{"ArrowRight", {}, false}}, 100, kSelect},
      {"locked only", {"l"}, false, {{"ArrowDown", {}, true}}, 100, kSelect},
      {"tool letters",
       {},
       false,
       {{"r", {}, true}, {"S", {.shift = true}, true}, {"s", {.option = true}, false}},
       100,
       kSticky},
      {"read-only letters", {}, true, {{"r", {}, false}, {"h", {}, true}}, 100, kHand},
      {"typed letter on a note", {"a"}, false, {{"b", {}, false}, {"t", {}, true}}, 100, kText},
      {"escape", {"a"}, false, {{"r", {}, true}, {"Escape", {}, true}}, 100, kSelect},
      {"enter with two", {"a", "l"}, false, {{"Enter", {}, false}}, 100, kSelect},
      {"read-only arrows", {"a"}, true, {{"ArrowRight", {}, false}, {"Delete", {}, false}}, 100, kSelect},
      {"command letters",
       {},
       false,
       {{"q", {.command = true}, false}, {"ArrowLeft", {.command = true}, false}},
       100,
       kSelect},
      {"other keys", {"a"}, false, {{"Tab", {}, false}, {"F2", {}, false}, {"1", {}, false}}, 100, kSelect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new board for each case, so tool and position start from the same values.
    Board b(board_src({sticky("a", 100, 0), sticky("l", 400, 0, ",\"locked\":true")}));
    b.view.select(c.select);
    b.view.set_read_only(c.read_only);
    for (const Step& s : c.steps) EXPECT_EQ(b.key(s.key, s.mods), s.consumed) << s.key;
    EXPECT_EQ(b.n("a")->x(), c.x);
    EXPECT_EQ(b.view.tool(), c.tool);
  }
}

TEST(BoardKeys, EachNudgeIsOneStepAndUndoKeysWork) {
  Board b(board_src({sticky("a", 100, 0)}));
  b.view.select({"a"});
  b.key("ArrowRight", {.shift = true});
  b.key("ArrowLeft");
  // Nudges are not merged: two key presses in a row make two steps, so the undo below takes back
  // only the last one.
  EXPECT_EQ(b.view.history().undo_size(), 2u);
  b.key("z", {.command = true});
  EXPECT_EQ(b.n("a")->x(), 110);
  b.key("z", {.shift = true, .command = true});
  EXPECT_EQ(b.n("a")->x(), 109);
  // Undoes once more so that command-y has something to redo; both redo keys must lead to 109.
  b.key("z", {.command = true});
  b.key("y", {.command = true});
  EXPECT_EQ(b.n("a")->x(), 109);
}

TEST(BoardKeys, NudgedNodeChangesSection) {
  Board b(board_src(
      {R"({"id":"s","type":"section","x":0,"y":0,"w":300,"h":300,"text":"S","color":"gray"})", sticky("a", 260, 0)}));
  b.view.select({"a"});
  // The note is 160 wide, so its centre starts at 340. Four moves of 10 bring it to 300, and the
  // fifth to 290 puts it inside.
  for (int i = 0; i < 4; ++i) b.key("ArrowLeft", {.shift = true});
  EXPECT_EQ(b.n("a")->text("parent"), "");  // centre on the edge at 300 is not inside
  b.key("ArrowLeft", {.shift = true});
  EXPECT_EQ(b.n("a")->text("parent"), "s");
}

TEST(BoardKeys, CommandZWithAnOpenEditCommitsThenUndoes) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  // Typing with a note selected opens an edit and replaces the text, here a with x.
  b.type("x");
  EXPECT_EQ(b.n("a")->text("text"), "x");
  EXPECT_TRUE(b.key("z", {.command = true}));
  // The edit has to be closed first so that its text forms a step; the same key press then undoes
  // that step and brings back a.
  EXPECT_FALSE(b.view.edit());
  EXPECT_EQ(b.n("a")->text("text"), "a");
}

TEST(BoardKeys, SpaceArmsPanningAndBangFits) {
  Board b(board_src({sticky("a", 0, 0)}));
  EXPECT_TRUE(b.key(" "));
  EXPECT_TRUE(b.view.space_pan());
  EXPECT_TRUE(b.key("!"));
  // Fitting stops at 1.5 for this single note, well below the limit of 4 that the zoom commands
  // reach.
  EXPECT_FLOAT_EQ(b.view.zoom(), 1.5f);
}

}  // namespace
}  // namespace board_test
