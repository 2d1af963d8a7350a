// One key and its frame through the shell's path, for every kind of item at 100, 10,000 and 50,000
// lines, paragraphs, nodes, rows or ideas: the view is opened by kind as the shell opens it, then
// each iteration is a typed character or a Backspace (alternately, so the item keeps its size)
// followed by what a repaint asks of the view: resize to the content area, the status for the
// title, paint into the window's frame beside the sidebar (drawing only the rows that changed,
// as the shell does), the caret patch and the caret's place for the input method. The whiteboard
// and the mind map also drag a node or an idea, a pointer move and its frame each; the mind map
// types into the central idea (which moves every other idea) and into one idea of its branches,
// and folds a branch and opens it again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "doc-core/html_write.h"
#include "doc-core/model.h"
#include "render/caret.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/sk_painter.h"
#include "views/board/board_view.h"
#include "views/board/doc.h"
#include "views/code/code_view.h"
#include "views/doc_view.h"
#include "views/mindmap/doc.h"
#include "views/mindmap/mindmap_view.h"
#include "views/open.h"
#include "views/page_view.h"
#include "views/table/table_doc.h"
#include "views/table/table_view.h"
#include "workspace.h"

namespace {

constexpr float kSidebar = 264, kWinW = 1280, kWinH = 860;

// Pages: headings, lists, tasks, tables, math and quotes among ordinary paragraphs.
std::string page_source(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    const int k = i % 40;
    if (k == 0) s += "# Chapter " + std::to_string(i);
    else if (k == 10 || k == 25) s += "## Section " + std::to_string(i);
    else if (k >= 12 && k < 15) s += "- a list item with *some* emphasis, number " + std::to_string(i);
    else if (k == 15) s += "- [ ] a task to do " + std::to_string(i);
    else if (k == 18) s += "| Name | Value |";
    else if (k == 19) s += "|---|--:|";
    else if (k == 20) s += "| row " + std::to_string(i) + " | **42** |";
    else if (k == 23) s += "$$\\frac{a}{b} + x^2$$";
    else if (k == 30) s += "> a quoted line with a [link](https://example.org) in it";
    else
      s += "An ordinary paragraph line with several words in it, some *emphasis* and text, line " + std::to_string(i);
    if (i + 1 < lines) s += '\n';
  }
  return s;
}

std::string doc_source(int paras) {
  model::Doc d;
  for (int i = 0; i < paras; ++i) {
    model::Para p;
    model::Marks b;
    b.bold = true;
    p.runs = {model::Run::text_run("Paragraph " + std::to_string(i) + " of the document, with ", {}),
              model::Run::text_run("some bold words", b), model::Run::text_run(" and more text after them.", {})};
    if (i % 50 == 0) p.ptype = model::PType::H2;
    if (i % 7 == 3) p.list = model::ListInfo{model::ListKind::bullet, 0, false};
    d.blocks.emplace_back(std::move(p));
  }
  return html::to_source(d);
}

std::string node_id(int i) { return std::to_string(100000000000LL + i); }

std::string board_source(int nodes) {
  views::board::doc::Doc d;
  for (int i = 0; i < nodes; ++i) {
    auto n = views::board::doc::mk({{"id", node_id(i)}, {"type", "sticky"}});
    n.set_num("x", (i % 100) * 200);
    n.set_num("y", (i / 100) * 200);
    n.set_num("w", 160);
    n.set_num("h", 160);
    n.set_num("t", 1718000000000.0 + i);
    n.set_str("color", "yellow");
    n.set_str("text", "Idea number " + std::to_string(i) + " with a few words");
    d.nodes.push_back(std::move(n));
  }
  return views::board::doc::serialize(d);
}

std::string table_json(int rows) {
  using namespace views::table::model;
  std::mt19937 rng(7);
  Table t;
  t.properties.push_back(Prop::make("t", "Name", "title"));
  t.properties.push_back(Prop::make("n", "Qty", "number"));
  t.properties.push_back(Prop::make("x", "Note", "text"));
  ViewDef v;
  v.id = "v";
  t.views.push_back(v);
  for (int i = 0; i < rows; ++i) {
    Row r;
    r.id = "r" + std::to_string(i);
    r.position = i;
    r.v["t"] = "Row " + std::to_string(i);
    r.v["n"] = static_cast<int64_t>(rng() % 10000);
    r.v["x"] = std::string("a note on the row");
    t.rows.push_back(std::move(r));
  }
  return t.to_json();
}

std::string mindmap_source(int ideas) {
  std::mt19937 rng(3);
  auto m = views::mindmap::doc::Map::parse("# Central idea");
  for (int i = 1; i < ideas; ++i)
    m.add_child(rng() % i < 8 ? rng() % std::min(i, 8) : rng() % i, "Idea number " + std::to_string(i));
  return m.serialize();
}

std::string code_source(int lines) {
  static const char* block[] = {
      "<section class=\"card\" data-id=\"42\">",
      "  <p>Some <b>bold</b> text with a <a href=\"https://example.com\">link</a>.</p>",
      "</section>",
      "<script>",
      "  const items = [1, 2, 3].map((x) => x * 2); // doubled",
      "</script>",
  };
  std::string s;
  for (int i = 0; i < lines; ++i) (s += block[i % 6]) += '\n';
  return s;
}

// The shell's side: the store, the fonts and the window's frame.
struct Shell {
  bench::TempStore ts;
  Fonts fonts;
  render::Image frame{static_cast<int>(kWinW), static_cast<int>(kWinH)};
  SkRetained kept;
  bool shown = false;
  render::ImageMap images;
  std::string id;

  ViewCtx ctx() { return ViewCtx{fonts, *ts.store, id, false}; }

  std::unique_ptr<View> open(const std::string& kind, const std::string& source, const std::string& data = {}) {
    id = *ts.store->create_item(ts.space, std::nullopt, kind, source);
    if (!data.empty()) ts.store->set_data(id, data);
    ViewCtx c = ctx();
    return views::open(kind, source, c);
  }

  // What App::repaint asks of the open view.
  void frame_of(View& v) {
    const float cw = kWinW - kSidebar, ch = kWinH;
    v.resize(cw, ch);
    benchmark::DoNotOptimize(v.status());
    std::vector<caret::Mark> marks;
    kept.damage.begin(frame.w, frame.h, std::exchange(shown, true));
    {
      SkPainter p(frame, fonts, images, 1);
      p.retain(kept);
      p.set_origin(kSidebar, 0);
      ViewCtx c = ctx();
      v.paint(c, p, true);
      marks = p.take_marks();
    }
    fonts.end_frame();
    benchmark::DoNotOptimize(caret::build(frame, marks));
    ViewCtx c = ctx();
    benchmark::DoNotOptimize(v.caret_view(c));
  }

  // A typed character, then a Backspace, each with its frame: one iteration is two keys.
  void keys(benchmark::State& st, View& v) {
    frame_of(v);
    for (auto _ : st) {
      ViewCtx typed = ctx();
      v.type_text(typed, "a");
      frame_of(v);
      ViewCtx erased = ctx();
      v.key(erased, "Backspace", {});
      frame_of(v);
    }
    st.counters["per_key"] = benchmark::Counter(static_cast<double>(st.iterations() * 2),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
};

// Lets the idle steps after the first frame finish, as they do before the user's next key.
void settle(Shell& sh, View& v) {
  sh.frame_of(v);
  for (int i = 0; i < 100000 && v.tick(); ++i) {
  }
}

void BM_PageKey(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("note", page_source(static_cast<int>(st.range(0))));
  auto& page = dynamic_cast<views::PageView&>(*v);
  // The caret on an ordinary line in the middle, shown.
  const std::size_t mid = page.ed.lines.size() / 2 / 40 * 40 + 5;
  page.ed.caret = page.ed.anchor = {mid, 20};
  page.ed.reveal_caret = true;
  settle(sh, *v);
  sh.keys(st, *v);
}
BENCHMARK(BM_PageKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The first caret key on a page just opened: the page is opened and shows its first frame (the
// lines below the view still waiting), then one key and its frame are timed. Each iteration opens
// the page anew, since only the first key after opening finds the lines waiting.
void page_first_key(benchmark::State& st, const char* key) {
  const std::string src = page_source(static_cast<int>(st.range(0)));
  Shell sh;
  for (auto _ : st) {
    auto v = sh.open("note", src);
    sh.kept = SkRetained{};
    sh.shown = false;
    sh.frame_of(*v);
    const auto t0 = std::chrono::steady_clock::now();
    ViewCtx c = sh.ctx();
    v->key(c, key, {});
    sh.frame_of(*v);
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
void BM_PageFirstDown(benchmark::State& st) { page_first_key(st, "ArrowDown"); }
void BM_PageFirstEnd(benchmark::State& st) { page_first_key(st, "End"); }
void BM_PageFirstPageDown(benchmark::State& st) { page_first_key(st, "PageDown"); }
// Twenty openings each: the timed part may be far shorter than the opening.
void first_key_runs(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_PageFirstDown)->Apply(first_key_runs);
BENCHMARK(BM_PageFirstEnd)->Apply(first_key_runs);
BENCHMARK(BM_PageFirstPageDown)->Apply(first_key_runs);

// A wheel step down and one back up, each with its frame: every row of the content changes, so
// this is the frame that draws everything.
void BM_PageScroll(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("note", page_source(static_cast<int>(st.range(0))));
  settle(sh, *v);
  for (auto _ : st) {
    v->scroll_by(0, 75);
    sh.frame_of(*v);
    v->scroll_by(0, -75);
    sh.frame_of(*v);
  }
  st.counters["per_step"] = benchmark::Counter(static_cast<double>(st.iterations() * 2),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageScroll)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_DocumentKey(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("doc", doc_source(static_cast<int>(st.range(0))));
  auto& doc = dynamic_cast<views::DocView&>(*v);
  settle(sh, *v);
  // The caret inside a paragraph in the middle: scrolled half way down, then a click in the view.
  const auto& lay = doc.editor().layout;
  if (lay) v->scroll_by(0, lay->pages / 2 * lay->page_height);
  sh.frame_of(*v);
  {
    ViewCtx c = sh.ctx();
    const float cx = (kWinW - kSidebar) / 2, cy = kWinH / 2;
    v->pointer_down(c, cx, cy, false, 1);
    v->pointer_up(c, cx, cy);
  }
  sh.frame_of(*v);
  sh.keys(st, *v);
}
BENCHMARK(BM_DocumentKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_BoardKey(benchmark::State& st) {
  Shell sh;
  const int n = static_cast<int>(st.range(0));
  auto v = sh.open("board", board_source(n));
  settle(sh, *v);
  // Typing into a note in view: the first character opens its text for editing.
  dynamic_cast<views::board::BoardView&>(*v).select({node_id(1)});
  ViewCtx c = sh.ctx();
  v->type_text(c, "x");
  sh.keys(st, *v);
}
BENCHMARK(BM_BoardKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_TableKey(benchmark::State& st) {
  Shell sh;
  const int n = static_cast<int>(st.range(0));
  auto v = sh.open("db", "Bench", table_json(n));
  auto& t = dynamic_cast<views::table::TableView&>(*v);
  settle(sh, *v);
  // Typing into a cell on screen: the first character opens the cell's editor.
  t.sel = std::pair<size_t, size_t>{std::min<size_t>(5, n - 1), 2};
  ViewCtx c = sh.ctx();
  v->type_text(c, "x");
  sh.keys(st, *v);
}
BENCHMARK(BM_TableKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_MindmapKey(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("mindmap", mindmap_source(static_cast<int>(st.range(0))));
  settle(sh, *v);
  // Typing into the central idea: the first character opens its text for editing.
  dynamic_cast<views::mindmap::MindmapView&>(*v).selected = 0;
  ViewCtx c = sh.ctx();
  v->type_text(c, "x");
  sh.keys(st, *v);
}
BENCHMARK(BM_MindmapKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A pointer drag: press at a view point, then moves of a few pixels there and back, each with its
// frame; one iteration is two moves.
void drag(benchmark::State& st, Shell& sh, View& v, float x, float y) {
  ViewCtx c = sh.ctx();
  v.pointer_down(c, x, y, false, 1);
  for (int k = 1; k <= 3; ++k) v.pointer_move(c, x + 4.0f * k, y + 2.0f * k);
  sh.frame_of(v);
  for (auto _ : st) {
    v.pointer_move(c, x + 20, y + 8);
    sh.frame_of(v);
    v.pointer_move(c, x + 12, y + 6);
    sh.frame_of(v);
  }
  v.pointer_up(c, x + 12, y + 6);
  st.counters["per_move"] = benchmark::Counter(static_cast<double>(st.iterations() * 2),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Dragging a note in view.
void BM_BoardDrag(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("board", board_source(static_cast<int>(st.range(0))));
  settle(sh, *v);
  auto& b = dynamic_cast<views::board::BoardView&>(*v);
  const views::board::doc::Node& n = *b.node(node_id(1));
  drag(st, sh, *v, b.pan().x + b.zoom() * (n.x() + n.w() / 2), b.pan().y + b.zoom() * (n.y() + n.h() / 2));
}
BENCHMARK(BM_BoardDrag)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The first idea on screen that has a parent and ideas of its own, and its screen centre.
std::pair<size_t, std::pair<float, float>> idea_in_view(views::mindmap::MindmapView& m) {
  for (size_t i : m.lay.order) {
    const views::mindmap::Geo& g = *m.lay.geos[i];
    const float x = m.pan_x + m.zoom * (g.x + g.w / 2), y = m.pan_y + m.zoom * (g.y + g.h / 2);
    if (i != m.map.root && !m.map.nodes[i].children.empty() && x > 100 && x < kWinW - kSidebar - 100 && y > 100 &&
        y < kWinH - 100)
      return {i, {x, y}};
  }
  return {m.map.root, {m.view_w / 2, m.view_h / 2}};
}

// Typing into an idea in view that has no branch of its own and stands away from the map's
// edges, so that its growing moves no other idea.
void BM_MindmapIdeaKey(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("mindmap", mindmap_source(static_cast<int>(st.range(0))));
  settle(sh, *v);
  auto& m = dynamic_cast<views::mindmap::MindmapView&>(*v);
  const float* b = m.lay.bounds;
  for (size_t i : m.lay.order) {
    const views::mindmap::Geo& g = *m.lay.geos[i];
    const float x = m.pan_x + m.zoom * (g.x + g.w / 2), y = m.pan_y + m.zoom * (g.y + g.h / 2);
    if (i != m.map.root && m.map.nodes[i].children.empty() && g.x - 150 > b[0] && g.x + g.w + 150 < b[2] && x > 100 &&
        x < kWinW - kSidebar - 100 && y > 100 && y < kWinH - 100) {
      m.selected = i;
      break;
    }
  }
  ViewCtx c = sh.ctx();
  v->type_text(c, "x");
  sh.keys(st, *v);
}
BENCHMARK(BM_MindmapIdeaKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Dragging an idea that has a branch, in view.
void BM_MindmapDrag(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("mindmap", mindmap_source(static_cast<int>(st.range(0))));
  settle(sh, *v);
  auto [idx, at] = idea_in_view(dynamic_cast<views::mindmap::MindmapView&>(*v));
  (void)idx;
  drag(st, sh, *v, at.first, at.second);
}
BENCHMARK(BM_MindmapDrag)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Folding an idea in view with the space key and opening it again, each with its frame.
void BM_MindmapFold(benchmark::State& st) {
  Shell sh;
  auto v = sh.open("mindmap", mindmap_source(static_cast<int>(st.range(0))));
  settle(sh, *v);
  auto& m = dynamic_cast<views::mindmap::MindmapView&>(*v);
  m.selected = idea_in_view(m).first;
  ViewCtx c = sh.ctx();
  for (auto _ : st) {
    v->key(c, " ", {});
    sh.frame_of(*v);
    v->key(c, " ", {});
    sh.frame_of(*v);
  }
  st.counters["per_key"] = benchmark::Counter(static_cast<double>(st.iterations() * 2),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MindmapFold)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_CodeKey(benchmark::State& st) {
  Shell sh;
  const int n = static_cast<int>(st.range(0));
  auto v = sh.open("html", code_source(n));
  settle(sh, *v);
  // The caret inside a line in the middle, shown.
  auto& code = dynamic_cast<views::code::CodeView&>(*v);
  code.caret = code.anchor = {static_cast<std::size_t>(n / 2 / 6 * 6 + 1), 10};
  code.reveal = true;
  sh.frame_of(*v);
  sh.keys(st, *v);
}
BENCHMARK(BM_CodeKey)->Arg(100)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
