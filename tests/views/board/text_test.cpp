// Node text layout, wrapping and the in-place edit.
#include <cmath>

#include "fixture.h"

namespace board_test {
namespace {

// Tests take their wrap widths from the same shaper as the layout, so they hold whatever the
// installed font measures.
float width(std::string_view font, std::string_view text) { return fonts().shape(font, text).width; }

// Sizes are written with at most two decimals and no trailing zeros. The string is also what the
// shaper gets, so it decides how text is measured.
TEST(BoardText, FontStrings) {
  EXPECT_EQ(font(true, 15), "bold 15px sans-serif");
  EXPECT_EQ(font(false, 13.333f), "13.33px sans-serif");
  EXPECT_EQ(font(false, 12.5f), "12.5px sans-serif");
}

TEST(BoardText, WrapBreaksBetweenWordsAndInsideLongWords) {
  const std::string f = "15px sans-serif";
  using Lines = std::vector<std::pair<size_t, size_t>>;
  // Room for "abcd e" but not "abcd efgh".
  float w = width(f, "abcd e");
  // Lines are byte ranges with the end left out. The space at byte 4 belongs to the first line, so
  // the ranges 0 to 5 and 5 to 9 leave no gap.
  EXPECT_EQ(wrap(fonts(), f, "abcd efgh", w), (Lines{{0, 5}, {5, 9}}));
  // The newline at byte 1 is in neither line, and a text that ends with one gets an empty last
  // line at 2.
  EXPECT_EQ(wrap(fonts(), f, "a\n", 100), (Lines{{0, 1}, {2, 2}}));
  EXPECT_EQ(wrap(fonts(), f, "", 100), (Lines{{0, 0}}));
  // An infinite width means no wrapping; only newlines would still break the text.
  EXPECT_EQ(wrap(fonts(), f, "ab cd", std::numeric_limits<float>::infinity()), (Lines{{0, 5}}));
  // Width 0: one character to a line, spaces stay at the end of the line before.
  EXPECT_EQ(wrap(fonts(), f, "ab c", 0), (Lines{{0, 1}, {1, 3}, {3, 4}}));
  // A long word splits into pieces as wide as fit, never into empty lines.
  std::string word(40, 'm');
  // Forty letters at five to a line make eight full pieces, with no empty line after the last one.
  Lines pieces = wrap(fonts(), f, word, width(f, "mmmmm"));
  ASSERT_EQ(pieces.size(), 8u);
  for (auto [a, b] : pieces) EXPECT_EQ(b - a, 5u);
}

// Where lines break, as the sticky-note font measures them: the wrap width is the width of
// `room` (a piece exactly that wide fits), or 0 when `room` is empty.
TEST(BoardText, WrapCasesAtSpacesWordsAndCharacters) {
  // The texts are given as UTF-8 bytes, several to a character, so a break inside a character or a
  // joined sequence would show up as a wrong piece.
  const std::string f = "13px sans-serif";
  const std::string e_acute = "e\xCC\x81";  // e, combining acute
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // ZWJ sequence
  const std::string nbsp = "\xC2\xA0";
  // Put end to end, the expected lines give back the whole text except for its newlines: wrapping
  // drops no spaces. In "mmmmmmmmmm hi" with room for four, the long word splits 4, 4, 2, and "hi"
  // then joins the last two letters.
  struct Case {
    std::string name, text, room;
    std::vector<std::string> lines;
  } cases[] = {
      {"a space at the break stays on the line and is not measured", "note plan", "note pl", {"note ", "plan"}},
      {"a run of spaces hangs past the width", "note    plan", "note", {"note    ", "plan"}},
      {"a tab separates words", "note plan\tteam", "note plan", {"note plan\t", "team"}},
      {"a long word after a short one starts its own line", "hi mmmmmmmmmm", "mmmm", {"hi ", "mmmm", "mmmm", "mm"}},
      {"later words join a long word's last piece", "mmmmmmmmmm hi", "mmmm", {"mmmm", "mmmm", "mm hi"}},
      {"a hyphen is no break", "well-known", "well-kn", {"well-kn", "own"}},
      {"a mark after a space is a word of its own", "plan ship !", "plan ship", {"plan ship ", "!"}},
      {"a no-break space joins",
       "plan" + nbsp + "ship board",
       "plan" + nbsp + "ship b",
       {"plan" + nbsp + "ship ", "board"}},
      {"ideographs without spaces split like a long word",
       "\xE6\x97\xA5 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
       {"\xE6\x97\xA5 ", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9",
        "\xE3\x83\x88"}},
      {"a letter keeps its combining mark", e_acute + e_acute, "", {e_acute, e_acute}},
      {"an emoji sequence stays whole", family + family, "", {family, family}},
      {"flags stay whole",
       "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
       "",
       {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"}},
      {"paragraphs wrap apart, an empty one is one empty line",
       "plan ship\n\nboard",
       "plan s",
       {"plan ", "ship", "", "board"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Width 0 breaks at each place where a break is allowed, which shows the smallest pieces that
    // wrapping will make.
    float w = c.room.empty() ? 0 : width(f, c.room);
    std::vector<std::string> got;
    // The ranges are turned back into text so that a failure prints readable lines instead of
    // offsets.
    for (auto [a, b] : wrap(fonts(), f, c.text, w)) got.push_back(c.text.substr(a, b - a));
    EXPECT_EQ(got, c.lines);
  }
}

TEST(BoardText, LayoutRowsGiveThePartsNumbers) {
  Board b;
  // The result is dereferenced unchecked, so this helper is only for nodes that have a text
  // layout. The connector at the end has none and is asked for directly.
  auto lay = [&](const std::string& json, const std::string& text) {
    return *b.view.lay(fonts(), Node(Json::parse(json)), text);
  };
  Lay t = lay(R"({"type":"text","x":0,"y":0,"w":20,"h":28,"auto":true,"size":20})", "ab");
  // An auto-sized text ignores its stored width of 20: it takes the measured width rounded up,
  // plus 2.
  EXPECT_EQ(t.w, std::ceil(width("20px sans-serif", "ab")) + 2);
  Lay e = lay(R"({"type":"text","x":0,"y":0,"w":20,"h":28,"auto":true,"size":20})", "");
  EXPECT_EQ(e.w, 20);
  Lay s = lay(R"({"type":"text","size":13.333})", "x");
  // Only the font string is rounded; the size field keeps the value from the document.
  EXPECT_EQ(s.font, "13.33px sans-serif");
  EXPECT_FLOAT_EQ(s.size, 13.333f);
  Lay st = lay(R"({"type":"sticky","x":0,"y":0,"w":160,"h":160,"author":"An"})", "hi");
  // The author's name takes 18.85 from the bottom of the free area: 160 - 24 - 18.85 leaves
  // 117.15.
  EXPECT_FLOAT_EQ(st.clip->h, 160 - 24 - 18.85f);
  Lay sh = lay(R"({"type":"shape","x":0,"y":0,"w":200,"h":100})", "a\nb\nc");
  // The text block is centred in height: three lines of 24.3 make 72.9, which leaves 13.55 above
  // it in a shape 100 high.
  EXPECT_FLOAT_EQ(sh.y, (100 - 3 * 24.3f) / 2);
  Lay d = lay(R"({"type":"diagram","x":0,"y":0,"w":100,"h":100})", "T");
  EXPECT_EQ(d.clip->w, 20);
  Lay actor = lay(R"({"type":"el","el":"seq.actor","x":0,"y":0,"w":40,"h":60})", "User");
  EXPECT_EQ(actor.w, 120);
  // The label is wider than the figure, 120 against 40, and centred on it, so it starts at -40. It
  // stands 4 below the figure's bottom at 60.
  EXPECT_EQ(actor.x, 20 - 60);
  EXPECT_EQ(actor.y, 64);
  Lay note = lay(R"({"type":"el","el":"class.note","x":0,"y":0,"w":200,"h":60})", "n");
  EXPECT_EQ(note.align, 0);
  EXPECT_EQ(note.font, "15px sans-serif");
  Lay sec = lay(R"({"type":"section","x":0,"y":0,"w":10,"h":10})", "a\nb");
  // A section's title is one line, even when its text holds a newline.
  EXPECT_EQ(sec.lines.size(), 1u);
  EXPECT_FALSE(b.view.lay(fonts(), Node(Json::parse(R"({"type":"connector"})")), "x"));
}

// A sticky note clips its text at its free area, so only the lines that start in it (and one
// more) are wrapped and measured, however long the text: they are the first lines of the whole
// text's layout. A taller note shows more of them; the note keeps its whole text.
TEST(BoardText, AStickyNoteWrapsOnlyWhatItsFreeAreaShows) {
  std::string words, word;
  while (words.size() < (256u << 10)) words += "plan the board ";
  while (word.size() < (256u << 10)) word += "mmmmmmmmmm";
  // One text has a break at each word and the other has none at all, so both ways of splitting
  // must stop early.
  for (const std::string* text : {&words, &word}) {
    SCOPED_TRACE(text == &words ? "words" : "one long word");
    Json node = Json::parse(R"({"id":"n","type":"sticky","x":10,"y":20,"w":160,"h":160,"color":"yellow"})");
    node["text"] = *text;
    Board b(board_src({node.dump()}));
    view_test::RecordingCanvas canvas;
    ViewCtx c = b.ctx();
    b.view.paint(c, canvas, true);
    // The order matters: the paint above laid out the note at height 160, and going on to 400
    // checks that kept lines are extended when more of them become visible.
    for (float h : {160.0f, 400.0f}) {
      SCOPED_TRACE(h);
      // set_all changes the selected nodes, so the note has to be selected first.
      b.view.select({"n"});
      b.view.set_all("h", h);
      const Node& n = *b.n("n");
      auto kept = b.view.lay(fonts(), n, *text);
      ASSERT_TRUE(kept);
      // The free area is the height less 24. Rounding up counts a line that starts in the area but
      // ends below it, and one more line follows.
      const size_t want = static_cast<size_t>(std::ceil((h - 24) / kept->line_height)) + 1;
      EXPECT_EQ(kept->lines.size(), want);
      EXPECT_EQ(kept->y, 34);  // taller than the area: from its top
      // The first lines of a piece of the text that holds more than those.
      const auto first = wrap(fonts(), kept->font, std::string_view(*text).substr(0, 4000), 160 - 28);
      // The piece cut from the text may end in the middle of a word, which can make its last line
      // wrong. Having strictly more lines than wanted keeps that last line out of the comparison.
      ASSERT_GT(first.size(), want);
      EXPECT_EQ(kept->lines, decltype(first)(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(want)));
      // With a null last argument the layout starts from nothing, so a mistake in reusing kept
      // lines would show as a difference.
      auto fresh = lay_node(fonts(), n, *text, nullptr);
      EXPECT_EQ(fresh->lines, kept->lines);
      EXPECT_EQ(fresh->widths, kept->widths);
    }
    EXPECT_EQ(b.n("n")->text("text"), *text);
  }
}

TEST(BoardText, KeptLinesEqualFreshLayoutsThroughRandomEdits) {
  Board b(board_src({sticky("a", 0, 0), R"({"id":"t","type":"text","x":0,"y":300,"w":120,"h":28,"text":"x"})",
                     R"({"id":"r","type":"shape","x":300,"y":0,"w":150,"h":80,"text":"y"})"}));
  // The fixed seed gives the same edits on each run, so the step number printed on failure can be
  // used to reach the same state again.
  std::mt19937 rng(3);
  const char* words[] = {"alpha ", "be ", "\n", "supercalifragilistic", "  ", "ō ", "x"};
  for (int step = 0; step < 300; ++step) {
    const char* id = step % 3 == 0 ? "a" : step % 3 == 1 ? "t" : "r";
    b.view.select({id});
    if (rng() % 5 == 0) {
      // Changes the wrap width, to between 60 and 259, without touching the text, so kept lines
      // must also depend on the width.
      b.view.set_all("w", 60 + rng() % 200);
    } else {
      b.view.start_edit(id, false);
      if (rng() % 4 == 0) b.key("Backspace", {.option = true});
      else b.view.edit_insert(words[rng() % 7]);
      b.key("Escape");
    }
    // All nodes are compared after each step, not just the edited one, so an edit that disturbs
    // another node's kept lines is caught too.
    for (const Node& n : b.view.doc().nodes) {
      std::string text = n.text("text");
      auto kept = b.view.lay(fonts(), n, text);
      auto fresh = lay_node(fonts(), n, text, nullptr);
      ASSERT_EQ(kept.has_value(), fresh.has_value());
      if (!kept) continue;
      ASSERT_EQ(kept->lines, fresh->lines) << step << " " << n.id();
      ASSERT_EQ(kept->widths, fresh->widths);
      ASSERT_EQ(kept->font, fresh->font);
      ASSERT_EQ(kept->y, fresh->y);
      ASSERT_EQ(kept->w, fresh->w);
    }
  }
  // There are three nodes, so entries for former texts and widths must not pile up beside the
  // current ones.
  EXPECT_LE(b.view.line_cache().size(), 3u);
}

TEST(BoardText, TextOfNoSizeIsNotLaidOutAndKeepsItsValue) {
  // Zero and negative sizes cannot be laid out, and 1e39 is a valid JSON number but larger than a
  // float can hold.
  for (const char* size : {"0", "-3", "1e39"}) {
    SCOPED_TRACE(size);
    std::string node =
        std::string(R"({"id":"t","type":"text","x":5,"y":6,"w":70,"h":28,"text":"hi","size":)") + size + "}";
    Board b(board_src({node}));
    ASSERT_TRUE(b.n("t"));
    EXPECT_FALSE(b.view.lay(fonts(), *b.n("t"), "hi"));
    // Without a layout the node's box falls back to its stored numbers, so it still has a place on
    // the board.
    EXPECT_EQ(b.view.nbox(fonts(), *b.n("t")), (doc::Bx{5, 6, 70, 28}));
    view_test::RecordingCanvas canvas;
    ViewCtx c = b.ctx();
    b.view.paint(c, canvas, true);
    for (const auto& op : canvas.ops) EXPECT_FALSE(op.name == "text" && op.s[0] == "hi");
    // The size has to be written back as it was read, not replaced by a usable one.
    EXPECT_EQ(b.view.source(), board_src({node}));
  }
}

TEST(BoardEdit, TypingReplacesTheTextAndOneUndoBringsItBack) {
  Board b(board_src({sticky("a", 0, 0), sticky("b", 300, 0)}));
  b.view.select({"a", "b"});
  // Typing opens an edit only when a single node is selected.
  b.type("x");
  EXPECT_FALSE(b.view.edit());
  b.view.select({"a"});
  // Spaces alone do not start an edit, so the note's text is kept.
  b.type("   ");
  EXPECT_FALSE(b.view.edit());
  b.type("x");
  b.type("y");
  // The first letter replaces the old text "a" and the second is added to it. The node is updated
  // while the edit is still open.
  EXPECT_EQ(b.n("a")->text("text"), "xy");
  b.key("Backspace");
  b.key("Escape");
  EXPECT_EQ(b.n("a")->text("text"), "x");
  // Typing, Backspace and the replacement of the old text make up one undo step.
  b.cmd("undo");
  EXPECT_EQ(b.n("a")->text("text"), "a");
}

TEST(BoardEdit, TextPastTheCapIsRefusedAtTheCaret) {
  Board b(board_src({R"({"id":"s","type":"section","x":0,"y":0,"w":600,"h":400,"text":"","color":"gray"})"}));
  b.view.start_edit("s", false);
  b.view.edit_insert(std::string(79, 'a'));
  // The cap for a section title is 80 characters. With 79 there is room for one more, so "b" goes
  // in and the rest is dropped.
  b.view.edit_insert("bcd");
  EXPECT_EQ(b.view.edit()->text, std::string(79, 'a') + "b");
  EXPECT_EQ(b.n("s")->text("text"), b.view.edit()->text);
}

TEST(BoardEdit, CommitTidiesTheNode) {
  Board b(board_src({R"({"id":"s","type":"section","x":0,"y":0,"w":600,"h":400,"text":"","color":"gray"})",
                     R"({"id":"r","type":"shape","shape":"rect","x":0,"y":500,"w":200,"h":60,"text":""})",
                     R"({"id":"t","type":"text","x":0,"y":900,"w":20,"h":28,"text":"hi","auto":true})"}));
  b.view.start_edit("s", false);
  b.view.edit_insert("   ");
  b.key("Enter");
  // A title of spaces alone counts as empty, and an empty title becomes "Section".
  EXPECT_EQ(b.n("s")->text("text"), "Section");
  b.view.start_edit("r", false);
  b.view.edit_insert("a\nb\nc");
  b.key("Tab");
  // Three lines of 24.3 need 72.9, more than the height of 60, so committing makes the shape
  // taller.
  EXPECT_EQ(b.n("r")->h(), 97);
  b.view.start_edit("t", false);
  b.key("Backspace");
  b.key("Backspace");
  // Counted after the text is emptied but before the edit ends: removing the empty text node on
  // commit must not add an undo step of its own.
  size_t steps = b.view.history().undo_size();
  b.key("Escape");
  EXPECT_FALSE(b.n("t"));
  EXPECT_EQ(b.view.history().undo_size(), steps);
}

// The text is "a\none two\nthree", whose paragraphs span bytes 0 to 1, 2 to 9 and 10 to 15.
// ArrowUp from 12 goes to 2 and keeps no column. Command+Backspace at 10, already the start of a
// paragraph, removes the newline before it; Option+Backspace at 9 removes "two", bytes 6 to 9.
// Delete at 15, the end, changes nothing.
TEST(BoardEdit, EditKeysMoveByParagraph) {
  struct Case {
    std::string key;
    Mods mods;
    size_t caret_before, caret_after;
    std::string text_after;
  } cases[] = {
      {"ArrowUp", {}, 12, 2, ""},   // from the third paragraph to the second's start
      {"ArrowDown", {}, 0, 9, ""},  // from the first to the end of the second
      {"Home", {}, 7, 2, ""},
      {"End", {}, 2, 9, ""},
      {"Backspace", {.command = true}, 10, 9, "a\none twothree"},
      {"Backspace", {.option = true}, 9, 6, "a\none \nthree"},
      {"Delete", {}, 15, 15, "a\none two\nthree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Board e(board_src({sticky("a", 0, 0)}));
    e.view.start_edit("a", false);
    // The edit starts with the caret at the end, so this goes after the note's own text "a".
    e.view.edit_insert("\none two\nthree");
    // Move the caret to the wanted place with Home and arrows from the text start.
    while (e.view.edit()->caret > 0) e.key("ArrowLeft");
    while (e.view.edit()->caret < c.caret_before) e.key("ArrowRight");
    e.key(c.key, c.mods);
    EXPECT_EQ(e.view.edit()->caret, c.caret_after);
    // An empty expected text means that only the caret is checked.
    if (!c.text_after.empty()) {
      EXPECT_EQ(e.view.edit()->text, c.text_after);
    }
  }
}

TEST(BoardEdit, LinuxTextKeysReachTheEdit) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.start_edit("a", false);
  b.view.edit_insert("\none two");
  ViewCtx c = b.ctx();
  // The context's control flag makes the command modifier stand for Ctrl, so Backspace removes a
  // word and not everything back to the start of the paragraph.
  c.control = true;
  EXPECT_TRUE(b.view.key(c, "Backspace", {.command = true}));  // Ctrl+Backspace takes a word
  EXPECT_EQ(b.view.edit()->text, "a\none ");
  EXPECT_TRUE(b.key("Home"));
  // Home goes to the start of the paragraph, just after the newline at byte 1, so the paste below
  // lands in front of "one".
  EXPECT_EQ(b.view.edit()->caret, 2u);
  b.clip.text_ = "X";
  EXPECT_TRUE(b.key("Insert", {.shift = true}));  // Shift+Insert pastes
  EXPECT_EQ(b.view.edit()->text, "a\nXone ");
}

TEST(BoardEdit, CompositionShowsButIsNotStored) {
  Board b(board_src({sticky("a", 0, 0)}));
  b.view.select({"a"});
  b.type("x");
  ViewCtx c = b.ctx();
  b.view.compose_update(c, "ab");
  EXPECT_TRUE(b.view.composing());
  EXPECT_EQ(b.n("a")->text("text"), "x");
  // The text being composed appears at the caret in what is shown, while the node still holds only
  // "x".
  EXPECT_EQ(b.view.shown_text(*b.n("a")), "xab");
  // The final text takes the place of "ab"; it is not added after it.
  b.view.compose_end(c, "ā");
  EXPECT_FALSE(b.view.composing());
  EXPECT_EQ(b.n("a")->text("text"), "xā");
  EXPECT_TRUE(b.view.caret_view(c));
}

}  // namespace
}  // namespace board_test
