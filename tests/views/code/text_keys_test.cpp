// The Linux text-editing keys in the code view: Ctrl with the arrows, Home and End, Backspace
// and Delete, the Insert clipboard keys and Ctrl+Y.
#include "fixture.h"

using namespace code_test;

namespace {

class CodeTextKeys : public CodeFixture {};

// A key pressed with Ctrl (which also sets command), as the shell passes it on.
bool ctrl_key(CodeView& v, ViewCtx c, std::string_view name, bool shift = false) {
  c.control = true;
  return v.key(c, name, Mods{shift, false, true});
}

}  // namespace

TEST_F(CodeTextKeys, CtrlMovesByWordsAndTheWholeText) {
  struct Case {
    const char* before;
    const char* key;
    bool shift;
    const char* after;
  } cases[] = {
      {"one two thr|ee", "ArrowLeft", false, "one two |three"},
      {"one| two three", "ArrowRight", false, "one two| three"},
      {"one two three|", "ArrowLeft", true, "one two |three^"},
      {"one two three|", "Backspace", false, "one two |"},
      {"|one two", "Delete", false, "| two"},
      {"a\nb|c\nd", "Home", false, "|a\nbc\nd"},
      {"a\nb|c\nd", "End", false, "a\nbc\nd|"},
      {"a\nb|c\nd", "End", true, "a\nb^c\nd|"},
  };
  for (const auto& c : cases) {
    CodeView v = marked_view(Kind::Script, Lang::Js, c.before);
    EXPECT_TRUE(ctrl_key(v, ctx(), c.key, c.shift)) << c.before << " " << c.key;
    EXPECT_EQ(marked_text(v), c.after) << c.before << " " << c.key;
  }
  // Plain Home and End reach the line's ends.
  CodeView v = marked_view(Kind::Script, Lang::Js, "a\nb|c\nd");
  ViewCtx c = ctx();
  v.key(c, "End", {});
  EXPECT_EQ(marked_text(v), "a\nbc|\nd");
}

TEST_F(CodeTextKeys, InsertKeysUseTheClipboardAndCtrlYRedoes) {
  CodeView v = marked_view(Kind::Script, Lang::Js, "^abc| def");
  ViewCtx c = ctx();
  EXPECT_TRUE(ctrl_key(v, c, "Insert"));
  EXPECT_EQ(clip.text_, "abc");
  EXPECT_TRUE(v.key(c, "Delete", Mods{true, false, false}));  // Shift+Delete cuts
  EXPECT_EQ(marked_text(v), "| def");
  v.caret = v.anchor = {0, 4};
  EXPECT_TRUE(v.key(c, "Insert", Mods{true, false, false}));  // Shift+Insert pastes
  EXPECT_EQ(marked_text(v), " defabc|");
  v.command(c, "undo");
  EXPECT_EQ(v.lines[0], " def");
  EXPECT_TRUE(ctrl_key(v, c, "y"));
  EXPECT_EQ(v.lines[0], " defabc");
}
