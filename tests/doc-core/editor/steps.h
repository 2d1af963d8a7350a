/*
 * Draws documents, caret positions and user actions from one seeded generator, so a failing test
 * can be run again from its seed. act() takes a target from pos() that fits the editor's present
 * document, then drives the editor as a user would. Each draw moves the generator on, so the order
 * of calls decides what comes next.
 */
#pragma once
// Random documents and random user actions on an editor, for tests that compare what the editor
// keeps with what a fresh computation gives.
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/doc-core/editor/fixture.h"

namespace doceditor_test {

class Steps {
 public:
  explicit Steps(unsigned seed) : rng_(seed) {}
  // Gives 0 to n - 1, so n must be at least 1: for 0 the upper bound would wrap to the largest
  // size_t. The distribution is built afresh for each draw, which leaves rng_ as the only state.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  std::vector<model::Block> doc() {
    std::vector<model::Block> out;
    const std::size_t n = 6 + pick(14);
    for (std::size_t i = 0; i < n; ++i) {
      // Paragraphs take 8 of the 12 values, 4 to 11, in the last branch.
      const std::size_t k = pick(12);
      if (k == 0) {
        out.emplace_back(model::Separator{pick(2) == 0});
      } else if (k == 1) {
        out.push_back(table_of({{"a", "bb"}, {"ccc", ""}}));
      } else if (k <= 3) {
        out.emplace_back(item("item " + std::to_string(i), k == 2 ? model::ListKind::ordered : model::ListKind::check,
                              pick(2) == 0));
      } else {
        std::string s;
        // Counts down, so a draw of 3 gives "word2 word1 word0 " and a draw of 0 an empty
        // paragraph.
        for (std::size_t w = pick(30); w-- > 0;) s += "word" + std::to_string(w) + " ";
        out.emplace_back(para(s));
      }
    }
    return out;
  }

  // A random position in the document.
  Pos pos(const Editor& e) {
    const std::size_t slots = e.doc.slot_count();
    if (slots == 0) return {0, 0};
    const std::size_t s = pick(slots);
    const model::Para* p = e.doc.para(s);
    // The + 1 lets the caret stand after the last character; where para() gives null the offset is
    // 0.
    return {s, pick((p ? p->len() : 0) + 1)};
  }

  // One random user action; returns what it did.
  std::string act(Editor& e, FixedMetrics& m) {
    // Typing and moving have three of the 18 values each; 15 has no branch of its own and reaches
    // the arrow keys at the end.
    const std::size_t k = pick(18);
    if (k < 3) {
      static const char* kTexts[] = {"x", " ", "word", "\n", "two\nlines", "\t"};
      const char* t = kTexts[pick(std::size(kTexts))];
      e.type_text(t);
      return std::string("type '") + t + "'";
    }
    if (k < 5) {
      const bool fwd = k == 4;
      const bool word = pick(3) == 0;
      e.key(m, fwd ? "Delete" : "Backspace", word ? opt() : KeyMods{});
      return fwd ? "delete" : "backspace";
    }
    if (k == 5) {
      e.key(m, "Enter", pick(3) == 0 ? shift() : KeyMods{});
      return "enter";
    }
    if (k < 9) {
      e.move_to(pos(e), false, false, false);
      return "move";
    }
    if (k == 9) {
      e.move_to(pos(e), false, true, false);
      return "extend";
    }
    if (k == 10) {
      e.compose_update("ni");
      if (pick(2) == 0) e.compose_update("nih");
      e.compose_end(pick(2) == 0 ? "\xE4\xBD\xA0" : "");
      return "compose";
    }
    if (k == 11) {
      e.undo();
      return "undo";
    }
    if (k == 12) {
      e.redo();
      return "redo";
    }
    if (k == 13) {
      static const char* kCmds[][2] = {{"bold", ""},        {"list", "ol"},         {"type", "h2"},
                                       {"rule", ""},        {"indent", ""},         {"outdent", ""},
                                       {"check", ""},       {"list", "check"},      {"align", "right"},
                                       {"lineHeight", "2"}, {"size", "30"},         {"link", "https://x.test"},
                                       {"clear", ""},       {"tableOp", "rowBelow"}};
      const auto* c = kCmds[pick(std::size(kCmds))];
      e.command(c[0], c[1]);
      return std::string("command ") + c[0];
    }
    if (k == 14) {
      e.key(m, "Tab", {});
      return "tab";
    }
    if (k == 16) {
      if (pick(2) == 0) {
        e.paste("<p>pasted <b>one</b></p><p>two</p><hr><p>three</p>", "");
      } else {
        e.paste("", "plain\ntext");
      }
      return "paste";
    }
    if (k == 17) {
      e.cut();
      return "cut";
    }
    e.key(m, pick(2) ? "ArrowDown" : "ArrowRight", pick(4) == 0 ? shift() : KeyMods{});
    return "arrow";
  }

 private:
  // A copied Steps repeats the same draws; view_act in visible_first_test.cpp relies on this to
  // give two editors the same action.
  std::mt19937 rng_;
};

// A document of many pages: parts of random documents one after another.
inline std::vector<model::Block> long_doc(Steps& g) {
  std::vector<model::Block> blocks;
  // 40 parts of 6 to 19 blocks make 240 to 760 blocks.
  for (int part = 0; part < 40; ++part) {
    std::vector<model::Block> more = g.doc();
    std::move(more.begin(), more.end(), std::back_inserter(blocks));
  }
  return blocks;
}

}  // namespace doceditor_test
