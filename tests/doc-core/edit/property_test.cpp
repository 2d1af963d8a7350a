// Random edit sequences against a plain string model of the document, and random sequences over
// documents with tables and separators that must keep every position and the structure valid.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "fixture.h"

using namespace fx;

namespace {

using Text = std::vector<std::u32string>;  // one string per paragraph

// Blocks that are not paragraphs are skipped, so an index into the result equals a slot only in
// documents without tables. The strings hold whole characters, which makes their sizes comparable
// with Pos offsets.
Text text_of(const Doc& d) {
  Text t;
  for (const Block& b : d.blocks)
    if (const Para* p = b.as_para()) t.push_back(model::to_u32(p->text()));
  return t;
}

// The model's clamp: (slot, offset) held to the paragraphs.
Pos mclamp(const Text& t, Pos p) {
  // The slot is clamped first and the offset is then held to that paragraph, so {7, 2} on "ab",
  // "c" gives {1, 1}. The text needs at least one paragraph, or size() - 1 would wrap around.
  std::size_t s = std::min(p.slot, t.size() - 1);
  return {s, std::min(p.offset, t[s].size())};
}

// Global character index with one separator between paragraphs.
std::size_t global(const Text& t, Pos p) {
  // For "ab", "cd" the position {1, 1} gives 3 + 1 = 4, the index of "d" in the joined string. The
  // position must be clamped already, since the loop reads t[i] for the slots before it.
  std::size_t g = 0;
  for (std::size_t i = 0; i < p.slot; ++i) g += t[i].size() + 1;
  return g + p.offset;
}
std::u32string joined(const Text& t) {
  std::u32string s;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i) s += U'\n';
    s += t[i];
  }
  return s;
}
// This undoes joined. Starting with one string makes an empty input one empty paragraph, and a
// trailing line feed leaves an empty paragraph at the end.
Text split(const std::u32string& s) {
  Text t(1);
  for (char32_t c : s) {
    if (c == U'\n') t.emplace_back();
    else t.back() += c;
  }
  return t;
}
// This is the inverse of global. With "ab", "cd", index 2 is the end of the first paragraph and
// index 3 the start of the second, because the subtraction also takes off the separator. An index
// beyond the text falls back to the end of the last paragraph.
Pos at_global(const Text& t, std::size_t g) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (g <= t[i].size()) return {i, g};
    g -= t[i].size() + 1;
  }
  return {t.size() - 1, t.back().size()};
}

// Checks the invariants every operation must keep.
void check_structure(const Doc& d, Pos caret, const std::string& what) {
  // A failed ASSERT returns from this helper alone, so callers have to test HasFatalFailure before
  // they go on with a broken document.
  ASSERT_FALSE(d.blocks.empty()) << what;
  ASSERT_TRUE(d.blocks.back().is_para()) << what;
  auto slots = d.slots();
  ASSERT_EQ(d.slot_count(), slots.size()) << what;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Looking up a slot by number must agree with the full list from slots(), and a listed slot
    // must lead to a paragraph.
    ASSERT_EQ(d.slot_at(i), slots[i]) << what << " slot " << i;
    const Para* p = d.slot_para(slots[i]);
    ASSERT_NE(p, nullptr) << what;
    ASSERT_FALSE(p->runs.empty()) << what;
    for (std::size_t r = 0; r < p->runs.size(); ++r) {
      const model::Run& run = p->runs[r];
      // An empty run may stand only as the sole run of a paragraph, where it carries the marks for
      // text typed next.
      if (run.text.empty()) {
        ASSERT_EQ(p->runs.size(), 1u) << what << ": stray empty run";
      }
      // Neighbouring text runs with equal marks must have been merged. Images are exempt, as two
      // of them can stand side by side with the same marks.
      if (r > 0 && !run.img && !p->runs[r - 1].img) {
        ASSERT_NE(run.marks, p->runs[r - 1].marks) << what << ": unmerged runs";
      }
    }
  }
  ASSERT_EQ(d.clamp(caret), caret) << what << ": caret (" << caret.slot << ", " << caret.offset << ") out of range";
}

// The pieces mix characters of one to four bytes, so code that took byte counts for offsets would
// drift from the model. A carriage return occurs only together with a line feed, which the model's
// newline handling relies on.
const char* kPieces[] = {"a", "b",  "Z",    " ",  "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                         "'", "\n", "\r\n", "xy", "_"};

std::string random_text(std::mt19937& rng) {
  std::string s;
  int n = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int i = 0; i < n; ++i) s += kPieces[rng() % std::size(kPieces)];
  return s;
}

// The slot can be one past the last and the offset one past the paragraph's end, so edits also
// receive positions they have to clamp. For an existing paragraph of length 5 the offset runs from
// 0 to 6.
Pos random_pos(std::mt19937& rng, const Text& t) {
  std::size_t s = rng() % (t.size() + 1);
  std::size_t len = s < t.size() ? t[s].size() : 3;
  return {s, rng() % (len + 2)};
}

}  // namespace

TEST(EditProperty, RandomEditsMatchAStringModel) {
  // The generator is seeded per sequence, and the failure text names seed, step and operation so
  // that a failing edit can be found again.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    Doc d = doc({para("hello world"), para("second"), para("")});
    Text t = text_of(d);
    for (int step = 0; step < 250; ++step) {
      int op = static_cast<int>(rng() % 9);
      Pos a = random_pos(rng, t), b = random_pos(rng, t);
      Pos ca = mclamp(t, a), cb = mclamp(t, b);
      // Only the model's copies are put in order. The edit functions get a and b as drawn,
      // reversed or out of range, and must sort and clamp them themselves.
      if (cb < ca) std::swap(ca, cb);
      std::u32string all = joined(t);
      std::size_t ga = global(t, ca), gb = global(t, cb);
      Pos got, want;
      std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op);
      switch (op) {
        case 0: {  // typing or pasting plain text: the caret lands right after it
          std::string text = random_text(rng);
          // Dropping the carriage returns is enough to normalise line ends here, because each one
          // in the pieces is followed by a line feed. A lone one would need to become a line feed
          // instead.
          std::string norm;
          for (char c : text)
            if (c != '\r') norm += c;
          std::u32string ins = model::to_u32(norm);
          // The index is taken from a again, since ca may hold the other position after the swap.
          std::size_t g = global(t, mclamp(t, a));
          got = edit::insert_text(d, a, text, rng() % 2 ? bold() : Marks{});
          all.insert(g, ins);
          t = split(all);
          want = at_global(t, g + ins.size());
          break;
        }
        case 1:
          got = edit::delete_range(d, a, b);
          // Erasing the range also removes the separators inside it, which is how the model joins
          // paragraphs. For "ab", "cd", deleting from {0, 1} to {1, 1} leaves "ad".
          all.erase(ga, gb - ga);
          t = split(all);
          want = ca;
          break;
        case 2: {
          std::size_t g = global(t, mclamp(t, a));
          got = edit::split_para(d, a);
          // Enter is a plain line feed in this model. That holds because the document has neither
          // lists nor quotes, where Enter in an empty paragraph changes the paragraph instead of
          // splitting it.
          all.insert(g, 1, U'\n');
          t = split(all);
          want = at_global(t, g + 1);
          break;
        }
        case 3:
        case 4: {
          std::uint8_t unit = static_cast<std::uint8_t>(rng() % 3);
          Pos c = mclamp(t, a);
          std::size_t g = global(t, c), from = g;
          if (c.offset > 0) {
            // One character back is right for a cluster too, as none of the pieces combine into
            // longer ones once line feeds have become paragraph breaks. For words, g - c.offset is
            // the global start of the paragraph, to which word_left adds an offset within it. The
            // test thus checks how backspace applies the word rule, not the rule itself.
            if (unit == 0) from = g - 1;
            else if (unit == 1) from = g - c.offset + edit::word_left(model::to_utf8(t[c.slot]), c.offset);
            else from = g - c.offset;
          } else if (c.slot > 0) {
            from = g - 1;  // joins the previous paragraph
          }
          got = edit::backspace(d, a, unit);
          all.erase(from, g - from);
          t = split(all);
          want = at_global(t, from);
          break;
        }
        case 5: {
          std::uint8_t unit = static_cast<std::uint8_t>(rng() % 3);
          Pos c = mclamp(t, a);
          // When no branch below moves the end, it stays equal to g and nothing is erased; that is
          // the case at the end of the last paragraph.
          std::size_t g = global(t, c), to = g, n = t[c.slot].size();
          if (c.offset < n) {
            if (unit == 0) to = g + 1;
            else if (unit == 1) to = g - c.offset + edit::word_right(model::to_utf8(t[c.slot]), c.offset);
            else to = g - c.offset + n;
          } else if (c.slot + 1 < t.size()) {
            to = g + 1;
          }
          got = edit::forward_delete(d, a, unit);
          all.erase(g, to - g);
          t = split(all);
          want = at_global(t, g);
          break;
        }
        case 6: {
          edit::MarkPatch p;
          // A field that is not set leaves that mark as it is, so a patch can be empty, switch a
          // mark on or switch it off. The text model stays untouched, and the comparison below
          // shows that marks do not alter characters.
          if (rng() % 2) p.bold = rng() % 2 == 0;
          if (rng() % 2) p.italic = rng() % 2 == 0;
          if (rng() % 3 == 0) p.link = std::optional<std::string>{"https://x"};
          edit::set_marks(d, a, b, p);
          got = want = ca;
          break;
        }
        case 7:
          // Alignment does not change what backspace does at a paragraph start. An indent, list or
          // quote would, and the model's plain join would no longer match.
          edit::set_align(d, a, b, model::Align::Center);
          got = want = ca;
          break;
        case 8: {
          // The fragment is copied before the insertion point is drawn, so pasting into the copied
          // range itself is covered as well. The model does the same by taking the piece from the
          // string before inserting it.
          auto frag = edit::slice(d, a, b);
          Pos at = random_pos(rng, t);
          Pos cat = mclamp(t, at);
          std::size_t g = global(t, cat);
          got = edit::insert_fragment(d, at, frag);
          std::u32string piece = all.substr(ga, gb - ga);
          all.insert(g, piece);
          t = split(all);
          want = at_global(t, g + piece.size());
          break;
        }
      }
      ASSERT_EQ(text_of(d), t) << what;
      ASSERT_EQ(got, want) << what;
      check_structure(d, got, what);
      // This stops the whole test after a failure inside check_structure; otherwise later steps
      // would run on a document already known to be wrong.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(EditProperty, MixedDocumentsStayValid) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    Para li = item("item one", model::ListKind::check, 1, true);
    Doc d = doc({para("Title", PType::H1), rule(), table({{"a", "b c"}, {"d"}}), li, page_break(),
                 para("quote", PType::Quote), table({{"x"}}), para("end")});
    // A spanning cell makes the row and column operations work on a table whose cell count differs
    // from its width.
    d.blocks[2].as_table()->rows[0][0].colspan = 2;
    for (int step = 0; step < 200; ++step) {
      // The slot count is read afresh at each step, because the operations add and remove
      // paragraphs and cells.
      std::size_t n = d.slot_count();
      // Slots reach up to two past the last valid index and offsets one past the end. A slot
      // without a paragraph gets a made-up length of 2, which still yields an offset to clamp.
      auto rpos = [&] {
        std::size_t s = rng() % (n + 2);
        const Para* p = d.para(s);
        return Pos{s, rng() % ((p ? p->len() : 2) + 2)};
      };
      Pos a = rpos(), b = rpos();
      std::size_t slot = rng() % (n + 1);
      int op = static_cast<int>(rng() % 22);
      std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op);
      // Operations that return no caret, such as the formatting ones, are checked with this
      // clamped position. It has to stay valid after them, since they must not shorten the text.
      Pos got = d.clamp(a);
      switch (op) {
        case 0: got = edit::insert_text(d, a, random_text(rng), Marks{}); break;
        case 1: got = edit::delete_range(d, a, b); break;
        case 2: got = edit::split_para(d, a); break;
        case 3: got = edit::backspace(d, a, static_cast<std::uint8_t>(rng() % 3)); break;
        case 4: got = edit::forward_delete(d, a, static_cast<std::uint8_t>(rng() % 3)); break;
        case 5: got = edit::insert_fragment(d, rpos(), edit::slice(d, a, b)); break;
        case 6: got = edit::insert_block(d, a, rng() % 2 ? rule() : page_break()); break;
        // Zero rows or columns are requested too, and the result still has to satisfy the check
        // below that a table has a row.
        case 7: got = edit::insert_table(d, a, rng() % 3, rng() % 3); break;
        case 8: got = edit::table_next_cell(d, slot, 0, rng() % 2); break;
        case 9: got = edit::table_insert_row(d, slot, 0, rng() % 2); break;
        case 10: got = edit::table_insert_col(d, slot, 0, rng() % 2); break;
        case 11: got = edit::table_delete_row(d, slot, 0); break;
        case 12: got = edit::table_delete_col(d, slot, 0); break;
        case 13: got = edit::table_delete(d, slot, 0); break;
        case 14: edit::toggle_list(d, a, b, static_cast<model::ListKind::V>(rng() % 3)); break;
        case 15: edit::toggle_check(d, a, b); break;
        case 16: edit::set_type(d, a, b, static_cast<PType::V>(rng() % 7)); break;
        case 17: edit::indent(d, a, b, rng() % 2 ? 1 : -1); break;
        case 18: {
          edit::MarkPatch p;
          p.bold = rng() % 2 == 0;
          p.size = std::optional<float>{static_cast<float>(rng() % 30)};
          edit::set_marks(d, a, b, p);
          break;
        }
        case 19: edit::set_line_height(d, a, b, 1.5f); break;
        case 20: (void)edit::range_marks(d, a, b); break;
        case 21: got = edit::insert_fragment(d, a, {table({{"p", "q"}}), para("r")}); break;
      }
      // Table operations given a slot that is not a cell return it unchanged, possibly out of range.
      if (op >= 8 && op <= 13 && !edit::table_at(d, got.slot)) got = d.clamp(got);
      check_structure(d, got, what);
      if (::testing::Test::HasFatalFailure()) return;
      // Deleting rows or columns must take away the table itself rather than leave it without
      // rows.
      for (const Block& blk : d.blocks)
        if (const model::Table* t = blk.as_table()) {
          ASSERT_FALSE(t->rows.empty()) << what;
        }
    }
  }
}

// A stored document made only of separators has no slot; every operation must still work.
TEST(EditNoSlots, EveryOperationCopesWithADocumentWithoutSlots) {
  using Op = std::function<Pos(Doc&)>;
  struct Case {
    const char* name;
    Op op;
  } cases[] = {
      {"insert_text",
       [](Doc& d) {
         return edit::insert_text(d, Pos{2, 2}, "a\nb", Marks{});
       }},
      {"delete_range",
       [](Doc& d) {
         return edit::delete_range(d, Pos{0, 0}, Pos{4, 4});
       }},
      {"split_para",
       [](Doc& d) {
         return edit::split_para(d, Pos{1, 1});
       }},
      {"backspace",
       [](Doc& d) {
         return edit::backspace(d, Pos{1, 1}, 0);
       }},
      {"forward_delete",
       [](Doc& d) {
         return edit::forward_delete(d, Pos{1, 1}, 1);
       }},
      {"insert_fragment",
       [](Doc& d) {
         return edit::insert_fragment(d, Pos{1, 1}, {para("x"), rule()});
       }},
      {"insert_block",
       [](Doc& d) {
         return edit::insert_block(d, Pos{1, 1}, rule());
       }},
      {"insert_table",
       [](Doc& d) {
         return edit::insert_table(d, Pos{1, 1}, 2, 2);
       }},
      {"table_next_cell", [](Doc& d) { return edit::table_next_cell(d, 0, 0, false); }},
      {"table_delete", [](Doc& d) { return d.clamp(edit::table_delete(d, 0, 0)); }},
      {"set_marks",
       [](Doc& d) {
         edit::MarkPatch p;
         p.bold = true;
         edit::set_marks(d, Pos{0, 0}, Pos{5, 5}, p);
         return Pos{0, 0};
       }},
      {"toggle_list",
       [](Doc& d) {
         edit::toggle_list(d, Pos{0, 0}, Pos{5, 5}, model::ListKind::check);
         edit::toggle_check(d, Pos{0, 0}, Pos{5, 5});
         return Pos{0, 0};
       }},
      {"paragraph properties",
       [](Doc& d) {
         edit::set_type(d, Pos{0, 0}, Pos{5, 5}, PType::H1);
         edit::set_align(d, Pos{0, 0}, Pos{5, 5}, model::Align::Right);
         edit::indent(d, Pos{0, 0}, Pos{5, 5}, 1);
         edit::set_line_height(d, Pos{0, 0}, Pos{5, 5}, 2.f);
         return Pos{0, 0};
       }},
  };
  for (auto& c : cases) {
    // A new document for each case keeps one operation from giving the next a slot to work with.
    Doc d = doc({rule(), page_break()});
    Pos at = c.op(d);
    EXPECT_EQ(d.clamp(at), at) << c.name;
    // An operation either leaves the document without slots or, once it has added one, must end it
    // with a paragraph.
    EXPECT_TRUE(d.blocks.back().is_para() || d.slot_count() == 0) << c.name;
  }
  Doc d = doc({rule()});
  // insert_plain takes an already clamped slot; a slot that does not exist changes nothing.
  EXPECT_EQ(edit::insert_plain(d, 3, 1, "a", Marks{}), (Pos{3, 1}));
  EXPECT_EQ(show(d), "---");
  EXPECT_EQ(edit::slice(d, Pos{0, 0}, Pos{3, 3}).size(), 0u);
  // The answer is one default set of marks, not an empty list, even when the range covers no text.
  EXPECT_EQ(edit::range_marks(d, Pos{0, 0}, Pos{3, 3}), std::vector<Marks>{Marks{}});
  EXPECT_EQ(edit::table_at(d, 0), std::nullopt);
  Doc empty;
  EXPECT_EQ(edit::insert_text(empty, Pos{0, 0}, "hi", Marks{}), (Pos{0, 2}));
  EXPECT_EQ(show(empty), "hi");
}

// Typing takes a shortcut into a run with the same marks; it must give exactly what inserting a
// run and normalising gives.
TEST(EditProperty, TypingShortcutEqualsInsertingARun) {
  std::mt19937 rng(7);
  Marks marks[] = {Marks{}, bold(), italic()};
  model::Img img{"a.png", {}, ""};
  for (int round = 0; round < 3000; ++round) {
    Para p;
    p.runs.clear();
    int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
      if (rng() % 5 == 0) p.runs.push_back(MRun::image(img, marks[rng() % 3]));
      else p.runs.push_back(MRun::text_run(rng() % 4 ? "x\xC3\xA9y" : "", marks[rng() % 3]));
    }
    // About a third of the paragraphs stay unnormalised, with empty runs, unmerged neighbours or
    // no runs at all, so the shortcut also has to tidy what it finds.
    if (rng() % 3) p.normalize();
    Doc d = doc({p});
    std::size_t at = rng() % (p.len() + 2);
    const Marks& m = marks[rng() % 3];
    std::string text = rng() % 6 ? "ab" : "";
    // The expected value takes the long way on a copy. The offset is clamped by hand for
    // insert_runs, while insert_plain gets the raw one and has to clamp it itself.
    Para want = p;
    edit::insert_runs(want, std::min(at, p.len()), {MRun::text_run(text, m)});
    Pos got = edit::insert_plain(d, 0, at, text, m);
    ASSERT_EQ(d.blocks[0].as_para()->runs, want.runs) << "round " << round;
    ASSERT_EQ(got, (Pos{0, std::min(at, p.len()) + model::char_len(text)}));
  }
}
