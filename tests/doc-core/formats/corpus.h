/*
 * Builds a random document from a seed, working inward from blocks to paragraphs to runs to marks.
 * doc() chooses the kind of each block and leaves the rest to the private methods, which draw from
 * the one generator, so adding or reordering a draw changes all that follows it for a given seed.
 * The limits on what may occur together are kept where the values are drawn, in fill(), marks()
 * and list_run().
 */
#pragma once
// A generator of documents for round trips through the source text: every mark, list kind and
// level walk, table shape, alignment and image, kept inside what the format carries without loss.
#include <random>
#include <string>
#include <vector>

#include "doc-core/model.h"

namespace fmt_test {

class Corpus {
 public:
  explicit Corpus(unsigned seed) : rng_(seed) {}

  model::Doc doc() {
    model::Doc d;
    d.title = pick({"", "Plan", "say \"hi\" & <b>-->", "tab\there\nline", "Tiếng Việt 😀", "\\back\\slash"});
    if (chance(0.2)) d.title = std::string(200, 'x');
    d.page = chance(0.5) ? model::PageSize::A4 : model::PageSize::Letter;
    int n = between(1, 14);
    for (int i = 0; i < n; ++i) {
      // Half of the draws give a paragraph, a fifth a list run, a tenth a separator and a fifth a
      // table. A list run adds up to 7 items and the paragraph after it, so a document can have
      // many more blocks than n.
      int kind = between(0, 9);
      if (kind <= 4) {
        d.blocks.emplace_back(para(true));
      } else if (kind <= 6) {
        list_run(d.blocks);
        d.blocks.emplace_back(para(true));  // keeps neighbouring list runs apart
      } else if (kind == 7) {
        d.blocks.emplace_back(model::Separator{chance(0.5)});
      } else {
        d.blocks.emplace_back(table());
      }
    }
    return d;
  }

 private:
  std::mt19937 rng_;

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Both ends are included, and lo must not be above hi.
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <class T>
  T pick(std::initializer_list<T> xs) {
    // The list must not be empty. A value listed twice is drawn twice as often, which is how
    // callers set weights.
    return xs.begin()[between(0, int(xs.size()) - 1)];
  }
  // The explicit template argument selects the template above; a plain pick(xs) would choose this
  // overload again and never return.
  std::string pick(std::initializer_list<const char*> xs) { return std::string(pick<const char*>(xs)); }

  model::Marks marks() {
    model::Marks m;
    m.bold = chance(0.25);
    m.italic = chance(0.25);
    m.underline = chance(0.2);
    m.strike = chance(0.15);
    // One draw decides both, so a run is never superscript and subscript at once: 0 gives sup, 1
    // gives sub, 2 to 9 neither.
    int v = between(0, 9);
    m.sup = v == 0;
    m.sub = v == 1;
    m.code = chance(0.1);
    if (chance(0.2)) m.color = pick({"red", "#a1b2c3", "#ABC", "rgb(1, 2, 3)", "rgba(10, 20, 30, 0.5)", "papayawhip"});
    if (chance(0.15)) m.background = pick({"yellow", "#eee", "rgb(255, 255, 0)", "#ffff0080"});
    if (chance(0.15)) m.size = pick<float>({8.f, 10.5f, 12.f, 11.25f, 999.25f, 0.5f, 72.f});
    if (chance(0.15)) m.font = pick({"Arial", "Times New Roman", "Noto Sans, sans-serif", "O'Neil Grotesk", "Đình"});
    if (chance(0.15)) m.link = pick({"https://e.com/?a=1&b=\"2\"", "/local/p", "#top", "mailto:x@y.z", "HTTP://X"});
    return m;
  }

  model::Run run(bool pre) {
    if (chance(0.1)) {
      model::Img img;
      img.src = pick({"https://x/a.png", "/img/b.png", "docx-media:image1.png", "/q\"&<>.png"});
      img.alt = pick({"", "", "A \"q\" & <b>", "ảnh"});
      // A drawn 0 is a width that is set, which is not the same as leaving the width out.
      if (chance(0.6)) img.width = pick<std::uint32_t>({0, 1, 320, 9999});
      // An image gets a link at most; the text marks stay at their defaults.
      model::Marks m;
      if (chance(0.3)) m.link = "https://img.link/";
      return model::Run::image(std::move(img), std::move(m));
    }
    // Entries such as "&amp;" and "<br>" are literal text: they must come back as these
    // characters, not as an entity or a tag.
    std::string t = pick({"a", "hello", "<&>", "\"q' x", "x\ny", " lead", "trail ", "two  spaces", "ñé", "\xC2\xA0",
                          "😀", "\n", "a\n", "&amp;", "<br>", "-->", "\xEF\xBF\xBC"});
    // Tabs are added to preformatted text only.
    if (pre && chance(0.3)) t += "\tcol";
    return model::Run::text_run(std::move(t), marks());
  }

  void fill(model::Para& p, bool pre) {
    p.runs.clear();
    if (chance(0.06)) {
      p.runs.push_back(model::Run{});
      // Returning here skips the blank check below, which would otherwise put a word into it.
      return;  // the empty paragraph
    }
    int n = between(1, 5);
    for (int i = 0; i < n; ++i) p.runs.push_back(run(pre));
    p.normalize();
    // A paragraph of plain blanks is written as an empty one; give it a word.
    bool blank = true;
    // One image, one mark or one character other than space and newline is enough: a bold space is
    // not blank, a lone unmarked "\n" is.
    for (const model::Run& r : p.runs)
      if (r.img || r.marks != model::Marks{} || r.text.find_first_not_of(" \n") != std::string::npos) blank = false;
    if (blank) {
      p.runs.push_back(model::Run::text_run("w"));
      p.normalize();
    }
  }

  void block_attrs(model::Para& p) {
    p.align = pick({model::Align::Left, model::Align::Center, model::Align::Right, model::Align::Justify});
    // 0.8, 9.99 and 1.3 have no exact binary value, so they also try how numbers are rounded when
    // written and read back.
    if (chance(0.3)) p.line_height = pick<float>({1.5f, 2.f, 0.8f, 1.25f, 9.99f, 1.3f});
    if (chance(0.3)) p.indent = pick<float>({24.f, 48.f, 480.f, 1.f});
  }

  model::Para para(bool attrs) {
    model::Para p;
    p.ptype = pick({model::PType::P, model::PType::P, model::PType::H1, model::PType::H2, model::PType::H3,
                    model::PType::H4, model::PType::Quote, model::PType::Pre});
    bool pre = p.ptype == model::PType::Pre;
    fill(p, pre);
    if (attrs && !pre) block_attrs(p);
    return p;
  }

  // A run of list paragraphs: each level at most one deeper than the one before, never more
  // than one below where the run started, and kinds drawn from a set in which no bullet sits
  // inside a check list (nested bullets there read as check items).
  void list_run(std::vector<model::Block>& out) {
    bool check_set = chance(0.4);
    int start = between(0, 2);
    // A run starting at level 2 may go 2, 3, 1, 2 but not down to 0; one starting at 0 or 1 may
    // return to 0.
    int floor = std::max(0, start - 1);
    int level = start;
    int n = between(1, 7);
    for (int i = 0; i < n; ++i) {
      // The level never falls below floor, so the range is never empty. Seven items from level 2
      // can just reach 8.
      if (i > 0) level = between(floor, std::min(8, level + 1));
      model::Para p;
      p.ptype = pick({model::PType::P, model::PType::P, model::PType::P, model::PType::H1, model::PType::H2,
                      model::PType::H3, model::PType::H4, model::PType::Quote, model::PType::Pre});
      fill(p, p.ptype == model::PType::Pre);
      block_attrs(p);
      model::ListKind k = check_set ? pick({model::ListKind::check, model::ListKind::check, model::ListKind::ordered})
                                    : pick({model::ListKind::bullet, model::ListKind::ordered});
      // Only check items can be ticked; for other kinds && stops before chance(), so no number is
      // drawn.
      p.list = model::ListInfo{k, std::uint8_t(level), k == model::ListKind::check && chance(0.5)};
      out.emplace_back(std::move(p));
    }
  }

  model::Table table() {
    model::Table t;
    int rows = between(1, 4);
    for (int r = 0; r < rows; ++r) {
      std::vector<model::Cell> row;
      // Drawn anew for each row, so rows may differ in their number of cells.
      int cells = between(1, 4);
      for (int c = 0; c < cells; ++c) {
        model::Cell cell;
        fill(cell.para, false);
        cell.para.align = pick({model::Align::Left, model::Align::Center, model::Align::Right, model::Align::Justify});
        if (chance(0.3)) cell.background = pick({"#eee", "lightblue", "rgb(1, 2, 3)"});
        cell.header = chance(0.2);
        // Half of the column spans are 1, and 99 reaches far past the at most four cells of a row.
        cell.colspan = pick<std::uint8_t>({1, 1, 1, 2, 3, 99});
        cell.rowspan = pick<std::uint8_t>({1, 1, 1, 2, 99});
        row.push_back(std::move(cell));
      }
      t.rows.push_back(std::move(row));
    }
    return t;
  }
};

}  // namespace fmt_test
