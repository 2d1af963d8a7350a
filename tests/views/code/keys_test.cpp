// Key scripts: a text with its caret, a list of keys, typed texts and commands, and the text and
// caret after them.
#include "fixture.h"

using namespace code_test;

namespace {

// One row of a key table. `before` and `after` are written with the caret and anchor marks of the
// fixture, so the expected selection is checked along with the text; `what` names the row when it
// fails.
struct Script {
  const char* what;
  Kind kind;
  Lang lang;
  std::string before;
  std::vector<std::string> steps;
  std::string after;
};

class KeyScripts : public CodeFixture {
 protected:
  // Each script gets a fresh view, but the clipboard belongs to the fixture and carries over from
  // one script to the next, so rows that cut or paste depend on their order. A failed row does not
  // stop the rows after it.
  void run_all(const std::vector<Script>& scripts) {
    for (const Script& s : scripts) {
      CodeView v = marked_view(s.kind, s.lang, s.before);
      ViewCtx c = ctx();
      for (const std::string& st : s.steps) step(v, c, st);
      EXPECT_EQ(marked_text(v), s.after) << s.what;
    }
  }
};

constexpr Kind H = Kind::HtmlPage, F = Kind::Script;

TEST_F(KeyScripts, EnterIndents) {
  // The new line repeats the indentation left of the caret, and an opener adds one unit. With the
  // closer right behind the caret, the closer gets a third line at the old depth: under a tab
  // unit, one tab becomes two for the caret line and one for the closer. Spaces between the caret
  // and following text are dropped, so they don't add to the new indentation. In a page, void,
  // closing and self-closed tags and comments open nothing and keep the depth.
  run_all({
      {"block opens", F, Lang::Js, "if (a) {|", {"key:Enter"}, "if (a) {\n  |"},
      {"closer moves to a third line", F, Lang::Js, "  if (a) {|}", {"key:Enter"}, "  if (a) {\n    |\n  }"},
      {"plain line keeps indent", F, Lang::Js, "    x = 1;|", {"key:Enter"}, "    x = 1;\n    |"},
      {"caret inside the indentation", F, Lang::Js, "  |  x", {"key:Enter"}, "  \n  |x"},
      {"spaces before text are dropped", F, Lang::Js, "a|   foo", {"key:Enter"}, "a\n|foo"},
      {"spaces alone are kept", F, Lang::Js, "a|   ", {"key:Enter"}, "a\n|   "},
      {"selection replaced", F, Lang::Js, "ab^cd|ef", {"key:Enter"}, "ab\n|ef"},
      {"div indents in a page", H, Lang::Html, "<div>|", {"key:Enter"}, "<div>\n  |"},
      {"div and its closer", H, Lang::Html, "<div>|</div>", {"key:Enter"}, "<div>\n  |\n</div>"},
      {"void element", H, Lang::Html, "<br>|", {"key:Enter"}, "<br>\n|"},
      {"img with attribute", H, Lang::Html, "<img src=x>|", {"key:Enter"}, "<img src=x>\n|"},
      {"closing tag", H, Lang::Html, "  </div>|", {"key:Enter"}, "  </div>\n  |"},
      {"comment", H, Lang::Html, "<!-- x -->|", {"key:Enter"}, "<!-- x -->\n|"},
      {"self-closed", H, Lang::Html, "<br/>|", {"key:Enter"}, "<br/>\n|"},
      {"a script does not indent after a tag", F, Lang::Js, "<div>|", {"key:Enter"}, "<div>\n|"},
      {"tab unit", F, Lang::Js, "\tf(|)", {"key:Enter"}, "\tf(\n\t\t|\n\t)"},
  });
}

TEST_F(KeyScripts, BackspaceDeleteAndTab) {
  // Inside the indentation Backspace goes back to a multiple of the unit, here from 6 to 4 with a
  // unit of four; after text it takes one character. Tab fills up to the next stop, so from column
  // 3 it adds one space under either space unit. With a selection over several lines Tab shifts
  // whole lines, the caret and anchor moving with their text. Outdenting removes at most one unit:
  // three spaces under a unit of two leave one.
  run_all({
      {"back to the indentation stop", F, Lang::Js, "    x\n      |", {"key:Backspace"}, "    x\n    |"},
      {"one character after text", F, Lang::Js, "    x\nab  |", {"key:Backspace"}, "    x\nab |"},
      {"joins lines at offset 0", F, Lang::Js, "a\n|b", {"key:Backspace"}, "a|b"},
      {"word", F, Lang::Js, "foo bar|", {"key:A-Backspace"}, "foo |"},
      {"to line start", F, Lang::Js, "foo bar|", {"key:C-Backspace"}, "|"},
      {"delete joins", F, Lang::Js, "a|\nb", {"key:Delete"}, "a|b"},
      {"delete word", F, Lang::Js, "|foo bar", {"key:A-Delete"}, "| bar"},
      {"delete to line end", F, Lang::Js, "fo|o bar\nx", {"key:C-Delete"}, "fo|\nx"},
      {"cluster at once", F, Lang::Js, "e\xCC\x81|", {"key:Backspace"}, "|"},
      {"tab to the next stop", F, Lang::Js, "  x\nabc|", {"key:Tab"}, "  x\nabc |"},
      {"four-space unit", F, Lang::Js, "    x\nabc|", {"key:Tab"}, "    x\nabc |"},
      {"tab unit inserts a tab", F, Lang::Js, "\tx\nabc|", {"key:Tab"}, "\tx\nabc\t|"},
      {"two lines indent", F, Lang::Js, "a^b\nc|d", {"key:Tab"}, "  a^b\n  c|d"},
      {"ending at offset 0 leaves the last line", F, Lang::Js, "^ab\n|cd", {"key:Tab"}, "  ^ab\n|cd"},
      {"shift-tab outdents", F, Lang::Js, "  x\n    a|b", {"key:S-Tab"}, "  x\n  a|b"},
      {"outdent three spaces under a tab unit", F, Lang::Js, "\tx\n\ty\n   |z", {"key:C-["}, "\tx\n\ty\n|z"},
      {"outdent under two spaces", F, Lang::Js, "   |z", {"key:C-["}, " |z"},
      {"indent skips blank lines", F, Lang::Js, "^a\n\nb|", {"key:C-]"}, "  ^a\n\n  b|"},
  });
}

TEST_F(KeyScripts, TypingAndElectricClosers) {
  // A closing brace typed on a line of blanks first gives up one unit of indentation, here 4 to 0;
  // after text it is plain input. Each composition update replaces the provisional text of the one
  // before, and the end replaces it with the final text. Until then keys are refused, as a caret
  // move would separate the caret from the provisional text.
  run_all({
      {"closer on a blank line", F, Lang::Js, "    x\n    |", {"type:}"}, "    x\n}|"},
      {"closer after text", F, Lang::Js, "    x\nx    |", {"type:}"}, "    x\nx    }|"},
      {"typing replaces a selection", F, Lang::Js, "a^bc|d", {"type:X"}, "aX|d"},
      {"composition", F, Lang::Js, "a|b", {"pre:x", "pre:xy", "end:Z"}, "aZ|b"},
      {"keys refused while composing", F, Lang::Js, "a|b", {"pre:x", "key:Enter", "key:ArrowLeft"}, "ax|b"},
      {"empty update ends it", F, Lang::Js, "a|b", {"pre:x", "pre:", "key:ArrowRight"}, "ab|"},
  });
}

TEST_F(KeyScripts, CaretMoves) {
  // A plain arrow on a selection goes to that end of it without a further step, while shift leaves
  // the anchor where it was. Vertical moves past the first or last line go to the very start or
  // end of the text, whatever the column.
  run_all({
      {"word right", F, Lang::Js, "|foo.bar baz", {"key:A-ArrowRight", "key:A-ArrowRight"}, "foo.|bar baz"},
      {"word left", F, Lang::Js, "foo bar  |", {"key:A-ArrowLeft"}, "foo |bar  "},
      {"arrow collapses a selection", F, Lang::Js, "a^bc|d", {"key:ArrowLeft"}, "a|bcd"},
      {"shift extends", F, Lang::Js, "a|bcd", {"key:S-ArrowRight", "key:S-ArrowRight"}, "a^bc|d"},
      {"home toggles the indentation", F, Lang::Js, "  ab|", {"key:Home"}, "  |ab"},
      {"home again", F, Lang::Js, "  ab|", {"key:Home", "key:Home"}, "|  ab"},
      {"command left is home", F, Lang::Js, "  ab|", {"key:C-ArrowLeft"}, "  |ab"},
      {"end of text", F, Lang::Js, "|a\nb", {"key:C-End"}, "a\nb|"},
      {"goal column survives a short line",
       F,
       Lang::Js,
       "abcdef|\n\nabcdefgh",
       {"key:ArrowDown", "key:ArrowDown"},
       "abcdef\n\nabcdef|gh"},
      {"up from the first line", F, Lang::Js, "ab|c", {"key:ArrowUp"}, "|abc"},
      {"down from the last line", F, Lang::Js, "a|bc", {"key:ArrowDown"}, "abc|"},
      {"escape drops the selection", F, Lang::Js, "a^bc|d", {"key:Escape"}, "abc|d"},
      {"page down past the end", F, Lang::Js, "|a\nb", {"key:PageDown"}, "a\nb|"},
      {"select all", F, Lang::Js, "a|\nb", {"cmd:selectAll"}, "^a\nb|"},
  });
}

// Ctrl arrives as command plus the control flag, and that flag changes the meaning: command with
// Backspace deletes to the line start, Ctrl with Backspace only a word. Keys without such a
// difference, like the comment toggle, act the same for both.
TEST_F(KeyScripts, LinuxTextKeys) {
  // The paste row relies on this text and has to come before the cut row, which overwrites the
  // clipboard.
  clip.text_ = "P";
  run_all({
      {"ctrl+right is a word", F, Lang::Js, "|foo bar", {"key:K-ArrowRight"}, "foo| bar"},
      {"ctrl+shift+left selects a word", F, Lang::Js, "foo bar|", {"key:S-K-ArrowLeft"}, "foo |bar^"},
      {"ctrl+backspace deletes a word", F, Lang::Js, "foo bar|", {"key:K-Backspace"}, "foo |"},
      {"home goes to the indentation", F, Lang::Js, "  ab|", {"key:Home"}, "  |ab"},
      {"end goes to the line end", F, Lang::Js, "|ab\ncd", {"key:End"}, "ab|\ncd"},
      {"ctrl+end goes to the end of the text", F, Lang::Js, "|ab\ncd", {"key:K-End"}, "ab\ncd|"},
      {"ctrl+home to the start", F, Lang::Js, "ab\nc|d", {"key:K-Home"}, "|ab\ncd"},
      {"shift+insert pastes", F, Lang::Js, "a|b", {"key:S-Insert"}, "aP|b"},
      {"shift+delete cuts", F, Lang::Js, "a^bc|d", {"key:S-Delete"}, "a|d"},
      {"ctrl+y redoes", F, Lang::Js, "|", {"type:x", "cmd:undo", "key:K-y"}, "x|"},
      {"ctrl+/ still comments", F, Lang::Js, "a|", {"key:K-/"}, "// a|"},
  });
}

TEST_F(KeyScripts, CommentToggling) {
  // Marks go in at the smallest indentation of the selected lines, so depths 2 and 4 both get
  // theirs at column 2. They are removed only when every line that isn't blank has one; otherwise
  // all such lines gain one, even those already marked. In a page the syntax follows the text the
  // selection starts in and holds for all its lines: starting on the opening script tag gives HTML
  // comments to the script line below as well.
  run_all({
      {"marks at the smallest indentation", F, Lang::Js, "^  a\n    b|", {"key:C-/"}, "^  // a\n  //   b|"},
      {"and back", F, Lang::Js, "^  // a\n  //   b|", {"key:C-/"}, "^  a\n    b|"},
      {"one line lacks the mark", F, Lang::Js, "^// a\nb|", {"key:C-/"}, "// ^// a\n// b|"},
      {"blank lines stay", F, Lang::Js, "^a\n\nb|", {"key:C-/"}, "// ^a\n\n// b|"},
      {"caret moves with its line", F, Lang::Js, "ab|c", {"key:C-/"}, "// ab|c"},
      {"css file", F, Lang::Css, "a { color: red; }|", {"key:C-/"}, "/* a { color: red; }| */"},
      {"css back", F, Lang::Css, "/* a {} */|", {"key:C-/"}, "a {}|"},
      {"html text", H, Lang::Html, "<p>hi</p>|", {"key:C-/"}, "<!-- <p>hi</p>| -->"},
      {"html back", H, Lang::Html, "  <!-- <p>hi</p> -->|", {"key:C-/"}, "  <p>hi</p>|"},
      {"inside style", H, Lang::Html, "<style>\n  b { }|\n</style>", {"key:C-/"}, "<style>\n  /* b { }| */\n</style>"},
      {"inside script", H, Lang::Html, "<script>\n  f();|\n</script>", {"key:C-/"}, "<script>\n  // f();|\n</script>"},
      {"on the opening tag line",
       H,
       Lang::Html,
       "^<script>\n  f();|\n</script>",
       {"key:C-/"},
       "<!-- ^<script> -->\n<!--   f();| -->\n</script>"},
  });
}

TEST_F(KeyScripts, UndoRedoAndTypingRuns) {
  // A typed space still belongs to the run it closes, so one undo removes "bar" and leaves "foo "
  // with its space. Enter ends the run too, and the letter typed after it is undone alone.
  run_all({
      {"space closes a run",
       F,
       Lang::Js,
       "|",
       {"type:f", "type:o", "type:o", "type: ", "type:b", "type:a", "type:r", "cmd:undo"},
       "foo |"},
      {"two undos", F, Lang::Js, "|", {"type:foo", "type: ", "type:bar", "cmd:undo", "cmd:undo"}, "|"},
      {"redo", F, Lang::Js, "|", {"type:foo", "type: ", "type:bar", "cmd:undo", "cmd:undo", "cmd:redo"}, "foo |"},
      {"enter is its own step", F, Lang::Js, "a|", {"key:Enter", "type:b", "cmd:undo"}, "a\n|"},
      {"undo of a comment toggle", F, Lang::Js, "a|", {"key:C-/", "cmd:undo"}, "a|"},
  });
}

TEST_F(KeyScripts, ReadOnlyAndPreviewRefuseEdits) {
  CodeView v = marked_view(F, Lang::Js, "a|b");
  v.set_read_only(true);
  ViewCtx c = ctx();
  for (const char* s : {"key:Enter", "key:Backspace", "key:Tab", "type:x", "key:C-/", "cmd:cut", "cmd:paste"})
    step(v, c, s);
  EXPECT_EQ(marked_text(v), "a|b");
  EXPECT_TRUE(v.key(c, "ArrowRight", {}));  // caret moves still work
  EXPECT_EQ(marked_text(v), "ab|");
  EXPECT_FALSE(v.take_dirty());

  CodeView page = marked_view(H, Lang::Html, "<p>|");
  // Pages take another path than scripts: read_only stays false, yet in the preview keys, typing
  // and even selectAll are refused, whereas a read-only script still moves its caret.
  page.set_read_only(true);  // an HTML page shows its preview instead
  EXPECT_FALSE(page.read_only);
  EXPECT_FALSE(page.key(c, "Enter", {}));
  page.type_text(c, "x");
  EXPECT_FALSE(page.command(c, "selectAll"));
  EXPECT_EQ(marked_text(page), "<p>|");
}

TEST_F(KeyScripts, KeyAnswers) {
  CodeView v = marked_view(F, Lang::Js, "ab|");
  ViewCtx c = ctx();
  // The result says whether the view used the key. Printable keys answer false because their text
  // arrives through type_text, and key names have to match in full, not by prefix.
  EXPECT_FALSE(v.key(c, "a", {}));
  EXPECT_FALSE(v.key(c, " ", {}));
  EXPECT_FALSE(v.key(c, "/", {}));  // without command it is typed text
  EXPECT_FALSE(v.key(c, "F1", {}));
  EXPECT_FALSE(v.key(c, "ArrowLeftXYZ", {}));
  EXPECT_TRUE(v.key(c, "Escape", {}));
  EXPECT_FALSE(v.command(c, "bold"));
  EXPECT_FALSE(v.command(c, "run"));  // a script has nothing to run
}

}  // namespace

namespace {

TEST_F(KeyScripts, Clipboard) {
  ViewCtx c = ctx();
  CodeView v = marked_view(F, Lang::Js, "ab^cd\nef|gh");
  EXPECT_TRUE(v.command(c, "copy"));
  EXPECT_EQ(clip.text_, "cd\nef");
  CodeView line = marked_view(F, Lang::Js, "a|b\ncd");
  line.command(c, "cut");  // the whole line with its break
  EXPECT_EQ(clip.text_, "ab\n");
  EXPECT_EQ(marked_text(line), "|cd");
  CodeView last = marked_view(F, Lang::Js, "x\nlast|");
  // The copied text ends in a break although the last line has none.
  last.command(c, "cut");  // the last line leaves an empty line behind
  EXPECT_EQ(marked_text(last), "x\n|");
  EXPECT_EQ(clip.text_, "last\n");

  // Pasted CRLF breaks become plain line breaks, and the whole paste is a single undo step.
  clip.text_ = "p\r\nq";
  CodeView paste = marked_view(F, Lang::Js, "a|b");
  EXPECT_TRUE(paste.command(c, "paste"));
  EXPECT_EQ(marked_text(paste), "ap\nq|b");
  paste.command(c, "undo");
  EXPECT_EQ(marked_text(paste), "a|b");

  // A clipboard that refuses the text: the cut keeps it.
  clip.fail = true;
  CodeView kept = marked_view(F, Lang::Js, "^abc|");
  kept.command(c, "cut");
  EXPECT_EQ(marked_text(kept), "^abc|");
  EXPECT_FALSE(kept.take_dirty());
  // With no clipboard at all, cut must keep the text as well, since nothing could hold it. Paste
  // still answers true: the command was recognised even though there was nothing to insert.
  ViewCtx none{fonts(), store(), "", false, nullptr, nullptr, nullptr};
  kept.command(none, "cut");
  EXPECT_TRUE(kept.command(none, "paste"));
  EXPECT_EQ(marked_text(kept), "^abc|");
}

}  // namespace
