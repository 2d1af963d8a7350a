/*
 * Draws pseudo-random blocks and then changes them in place. Every choice goes through pick, which
 * advances one shared engine, so the seed and the order of calls decide the result, and one added
 * draw shifts those after it. doc repeats block, which uses para_block for paragraphs and table
 * cells alike; edit draws from the same engine.
 */
#pragma once
// Random documents for layout tests, with every kind of block and paragraph, and random edits
// made straight on their blocks.
#include <cstddef>
#include <random>
#include <string>

#include "doc-core/model.h"

namespace doclayout_test {

class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}
  // Both bounds are inclusive, so the result is 0 to n - 1 and pick(4) == 0 holds about one time
  // in four. n must be at least 1, because 0 - 1 wraps to the largest size_t.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  std::string words(std::size_t max_words) {
    static const char* kWords[] = {
        "alpha", "be",    "gamma-ray", "a/b", "x", "\u4E2D\u6587", "supercalifragilisticexpialidocious",
        "\n",    "tab\t", "e\u0301"};
    std::string s;
    std::size_t n = pick(max_words) + 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i) s += " ";
      s += kWords[pick(std::size(kWords))];
    }
    return s;
  }

  model::Para para_block() {
    model::Para p;
    p.runs.clear();
    std::size_t runs = pick(3) + 1;
    for (std::size_t r = 0; r < runs; ++r) {
      model::Marks m;
      m.bold = pick(4) == 0;
      m.sup = pick(10) == 0;
      if (pick(6) == 0) m.size = static_cast<float>(8 + pick(20));
      if (pick(8) == 0) m.link = "https://x.test";
      if (pick(12) == 0) {
        p.runs.push_back(model::Run::image(model::Img{pick(2) ? "known" : "unknown", std::nullopt, ""}, m));
      } else {
        p.runs.push_back(model::Run::text_run(words(12), m));
      }
    }
    p.normalize();
    // pick(7) yields 0 to 6, so a type with a higher value does not come up unless the count is
    // raised.
    p.ptype = static_cast<model::PType::V>(pick(7));
    if (pick(3) == 0) {
      p.list =
          model::ListInfo{static_cast<model::ListKind::V>(pick(3)), static_cast<std::uint8_t>(pick(3)), pick(2) == 0};
    }
    p.align = static_cast<model::Align::V>(pick(4));
    if (pick(5) == 0) p.indent = 48;
    return p;
  }

  model::Block block() {
    std::size_t k = pick(20);
    if (k == 0) return model::Separator{pick(2) == 0};
    if (k == 1) {
      model::Table t = model::Table::make(pick(3) + 1, pick(3) + 1);
      for (auto& row : t.rows)
        for (auto& c : row) {
          c.para = para_block();
          c.para.list.reset();
          c.header = pick(3) == 0;
          // Spans are drawn from 0 to 2 without regard to the table's size, so they can be zero or
          // reach past the last row or column.
          if (pick(5) == 0) c.rowspan = static_cast<std::uint8_t>(pick(3));
          if (pick(5) == 0) c.colspan = static_cast<std::uint8_t>(pick(3));
        }
      return t;
    }
    return para_block();
  }

  model::Doc doc(std::size_t n) {
    model::Doc d;
    for (std::size_t i = 0; i < n; ++i) d.blocks.push_back(block());
    return d;
  }

  // One random edit; returns what it did.
  std::string edit(model::Doc& d) {
    std::size_t n = d.blocks.size();
    std::size_t k = pick(9);
    // An empty document gets an insertion whatever k is, which keeps pick(n) below from being
    // called with 0.
    if (n == 0 || k == 0) {
      d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(n ? pick(n + 1) : 0), block());
      return "insert block";
    }
    std::size_t i = pick(n);
    model::Para* p = d.blocks[i].as_para();
    if (k == 1) {
      d.blocks.erase(d.blocks.begin() + static_cast<std::ptrdiff_t>(i));
      return "delete block";
    }
    // Without a paragraph there is no text or list to change, so for k from 2 to 8 the whole block
    // is swapped.
    if (!p) {
      d.blocks[i] = block();
      return "replace block";
    }
    switch (k) {
      case 2: p->runs.back().text += "y"; return "append char";
      case 3: p->runs.front().text.insert(0, words(3) + " "); return "insert words";
      case 4:
        if (p->list) p->list.reset();
        else p->list = model::ListInfo{model::ListKind::ordered, static_cast<std::uint8_t>(pick(3)), false};
        return "toggle list";
      case 5: p->ptype = static_cast<model::PType::V>(pick(7)); return "set type";
      case 6: p->runs.back().text += "\n"; return "append line feed";
      case 7:
        if (p->list) p->list->checked = !p->list->checked;
        return "toggle check";
      default:
        // k is 8 here. The insertion can move the blocks in memory, so p must not be used after
        // it.
        d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(i), model::Separator{true});
        return "page break";
    }
  }

 private:
  std::mt19937 rng_;
};

}  // namespace doclayout_test
