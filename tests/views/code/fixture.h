#pragma once
// A code view under test with the pinned fonts, a scratch store and a fake clipboard, and key
// scripts written as texts: "|" marks the caret and "^" the anchor of a selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake_clipboard.h"
#include "render/fonts.h"
#include "store/store.h"
#include "tests/support/fake_view_host.h"
#include "views/code/code_view.h"

namespace code_test {

using namespace views::code;

// What a view did with its host.
using Host = view_test::FakeHost;

class CodeFixture : public ::testing::Test {
 protected:
  static std::filesystem::path dir() {
    static std::filesystem::path d = [] {
      std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-codeview-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) std::abort();
      return std::filesystem::path(tmpl);
    }();
    return d;
  }
  static Store& store() {
    static Store s = [] {
      std::string error;
      auto st = Store::open_in(dir().string(), error);
      if (!st) std::abort();
      return std::move(*st);
    }();
    return s;
  }
  static Fonts& fonts() {
    static Fonts f;
    return f;
  }
  ViewCtx ctx() { return ViewCtx{fonts(), store(), "a1b2c3d4e5f6", false, &clip, nullptr, &host}; }

  platform::FakeClipboard clip;
  Host host;
};

// The view of `marked` text: the caret at "|" (the start when absent), the anchor at "^".
inline CodeView marked_view(Kind kind, Lang lang, std::string_view marked, bool header = true) {
  std::string text;
  LinePos at;
  std::optional<LinePos> caret, anchor;
  for (char c : marked) {
    if (c == '|') {
      caret = at;
    } else if (c == '^') {
      anchor = at;
    } else {
      text += c;
      if (c == '\n') at = {at.line + 1, 0};
      else ++at.col;
    }
  }
  CodeView v = CodeView::build(kind, lang, text, header);
  v.caret = caret.value_or(LinePos{});
  v.anchor = anchor.value_or(v.caret);
  return v;
}

// The text with the caret and anchor marked as `marked_view` reads them.
inline std::string marked_text(const CodeView& v) {
  std::string out;
  for (size_t i = 0; i < v.lines.size(); ++i) {
    if (i) out += '\n';
    const std::string& line = v.lines[i];
    for (size_t b = 0; b <= line.size(); ++b) {
      if (v.has_selection() && v.anchor == LinePos{i, b}) out += '^';
      if (v.caret == LinePos{i, b}) out += '|';
      if (b < line.size()) out += line[b];
    }
  }
  return out;
}

// Runs one step of a key script: "key:[S-][A-][C-][K-]Name" (shift, option, command, and Ctrl as
// the shell passes it: command with the control flag), "type:text",
// "cmd:name", "pre:text" (composition update), "end:text" (composition end).
inline void step(CodeView& v, ViewCtx& ctx, std::string_view s) {
  if (s.starts_with("type:")) return v.type_text(ctx, s.substr(5));
  if (s.starts_with("cmd:")) {
    v.command(ctx, s.substr(4));
    return;
  }
  if (s.starts_with("pre:")) return v.compose_update(ctx, s.substr(4));
  if (s.starts_with("end:")) return v.compose_end(ctx, s.substr(4));
  ASSERT_TRUE(s.starts_with("key:")) << s;
  s.remove_prefix(4);
  Mods m;
  ViewCtx c = ctx;
  while (s.size() > 2 && s[1] == '-') {
    if (s[0] == 'S') m.shift = true;
    if (s[0] == 'A') m.option = true;
    if (s[0] == 'C') m.command = true;
    if (s[0] == 'K') m.command = c.control = true;
    s.remove_prefix(2);
  }
  v.key(c, s, m);
}

}  // namespace code_test
