// Mind-map layout of 10,000 ideas, cold and after one edit, and reading and writing the outline;
// the editor on the same map: one typed character with its relayout, one frame of dragging an
// idea, and painting. With VORNIC_BENCH_DOT_OUT set, the same tree is written as a Graphviz file for
// bench/compare/mindmap.sh.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_set>
#include "render/fonts.h"
#include "render/sk_painter.h"
#include "store/store.h"
#include "views/mindmap/layout.h"
#include "views/mindmap/mindmap_view.h"
#include "views/mindmap/text.h"
using namespace views::mindmap;
struct FM : Measure {
  float width(std::string_view f, std::string_view t) override { return stops(f, t).back(); }
  std::vector<float> stops(std::string_view, std::string_view t) override {
    std::vector<float> s{0};
    for (size_t i = 0, len; i < t.size(); i += len) {
      text::decode(t, i, len);
      s.push_back(s.back() + 8);
    }
    return s;
  }
};
static doc::Map make() {
  std::mt19937 rng(3);
  doc::Map m = doc::Map::parse("# Central idea");
  for (int i = 1; i < 10000; ++i)
    m.add_child(rng() % i < 8 ? rng() % std::min(i, 8) : rng() % i,
                "Idea number " + std::to_string(i) + " with some words");
  return m;
}
static doc::Map& map() {
  static doc::Map m = [] {
    doc::Map made = make();
    if (const char* out = std::getenv("VORNIC_BENCH_DOT_OUT")) {
      std::ofstream f(out);
      f << "digraph m {\n";
      for (size_t i = 0; i < made.nodes.size(); ++i)
        for (auto c : made.nodes[i].children) f << "  n" << i << " -> n" << c << ";\n";
      f << "}\n";
    }
    return made;
  }();
  return m;
}
static void BM_Layout(benchmark::State& st) {
  FM fm;
  for (auto _ : st) benchmark::DoNotOptimize(lay_out(map(), fm, false, false));
}
static void BM_LayoutAfterEdit(benchmark::State& st) {
  FM fm;
  doc::Map m = map();
  int i = 0;
  for (auto _ : st) {
    m.nodes[5000].text += std::to_string(i++ % 10);
    benchmark::DoNotOptimize(lay_out(m, fm, false, false));
  }
}
// The same edit laid out again incrementally, told which idea changed, as the editor does.
static void BM_RelayoutAfterEdit(benchmark::State& st) {
  FM fm;
  doc::Map m = map();
  Layout l;
  lay_out(m, fm, false, false, l);
  const std::vector<size_t> edited{5000};
  int i = 0;
  for (auto _ : st) {
    m.nodes[5000].text += std::to_string(i++ % 10);
    lay_out(m, fm, false, false, l, &edited);
    benchmark::DoNotOptimize(l.bounds);
  }
}
BENCHMARK(BM_RelayoutAfterEdit)->Unit(benchmark::kMillisecond);
static void BM_Serialize(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(map().serialize());
}
static void BM_Parse(benchmark::State& st) {
  std::string t = map().serialize();
  for (auto _ : st) benchmark::DoNotOptimize(doc::Map::parse(t));
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// The editor over the same map, with the real fonts and painter.
namespace {
Fonts& fonts() {
  static Fonts* f = new Fonts();
  return *f;
}
Store& store() {
  static Store* s = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "vornic-bench-mindmap").string();
    std::string err;
    return new Store(*Store::open_in(dir, err));
  }();
  return *s;
}
struct Editor {
  ViewCtx ctx{fonts(), store(), "", false};
  MindmapView v{map().serialize(), false};
  render::Image frame{1280, 860};
  render::ImageMap images;
  Editor() {
    v.resize(1280, 860);
    paint();
  }
  void paint() {
    SkPainter p(frame, fonts(), images, 1);
    v.paint(ctx, p, true);
    benchmark::DoNotOptimize(p.take_marks());
    fonts().end_frame();
  }
  std::pair<float, float> screen(size_t i) const {
    const Geo& g = *v.geo(i);
    return {(g.x + g.w / 2) * v.zoom + v.pan_x, (g.y + g.h / 2) * v.zoom + v.pan_y};
  }
};
}  // namespace
// One typed character (or its deletion) in an idea, with the relayout it needs.
static void BM_ViewTypeRelayout(benchmark::State& st) {
  Editor e;
  e.v.selected = 5000;
  e.v.key(e.ctx, "F2", {});
  e.v.key(e.ctx, "End", {});
  bool add = true;
  for (auto _ : st) {
    if (add) e.v.type_text(e.ctx, "x");
    else e.v.key(e.ctx, "Backspace", {});
    add = !add;
    e.v.ensure_layout(fonts());
  }
}
// One pointer move while an idea is dragged: the idea follows with its branch, the map is laid
// out again and the drop target searched; the hover that the shell asks next; with the argument 1
// also the frame painted.
static void BM_ViewDragFrame(benchmark::State& st) {
  Editor e;
  size_t leaf = 9999;
  while (!e.v.geo(leaf) || !e.v.map.nodes[leaf].children.empty()) --leaf;
  const auto [x, y] = e.screen(leaf);
  e.v.pointer_down(e.ctx, x, y, false, 1);
  int k = 0;
  for (auto _ : st) {
    const float px = x + 10 + static_cast<float>(k++ % 40);
    e.v.pointer_move(e.ctx, px, y + 12);
    e.v.hover(e.ctx, px, y + 12);
    if (st.range(0)) e.paint();
  }
  e.v.pointer_up(e.ctx, x, y);
}
// A relayout that compares every idea, as after an undo, when no idea needs measuring.
static void BM_ViewRelayoutAll(benchmark::State& st) {
  Editor e;
  for (auto _ : st) {
    e.v.edited_all = e.v.stale = true;
    e.v.ensure_layout(fonts());
  }
}
// One frame of the fitted view.
static void BM_ViewPaintFitted(benchmark::State& st) {
  Editor e;
  for (auto _ : st) e.paint();
}
// One frame in which every idea lies inside the view's visible part: the view is told it is as
// large as the whole map at zoom 0.25, and paints into a frame of 1280 × 860.
static void BM_ViewPaintEverything(benchmark::State& st) {
  Editor e;
  const float* b = e.v.lay.bounds;
  e.v.fitted = false;
  e.v.zoom = 0.25f;
  e.v.view_w = (b[2] - b[0]) * 0.25f;
  e.v.view_h = (b[3] - b[1]) * 0.25f;
  e.v.pan_x = -b[0] * 0.25f;
  e.v.pan_y = -b[1] * 0.25f;
  for (auto _ : st) e.paint();
  st.counters["ideas"] = static_cast<double>(e.v.lay.order.size());
}
// 300 edits of different ideas, each an undo step: their time, and the memory the history holds
// (node records and their text and child lists), against what whole copies would hold.
static void BM_ViewUndoHistory(benchmark::State& st) {
  auto bytes = [](const doc::Node& n) {
    return sizeof(doc::Node) + (n.text.capacity() > 15 ? n.text.capacity() + 1 : 0) +
           n.children.capacity() * sizeof(size_t);
  };
  double held = 0, copies = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto e = std::make_unique<Editor>();
    st.ResumeTiming();
    for (size_t k = 0; k < 300; ++k) {
      e->v.selected = 1 + k * 31;
      e->v.key(e->ctx, "F2", {});
      e->v.type_text(e->ctx, "x");
      e->v.key(e->ctx, "Enter", {});
    }
    st.PauseTiming();
    std::unordered_set<const doc::Node*> seen;
    held = copies = 0;
    for (const Snap& snap : e->v.undo)
      for (const auto& n : snap.nodes) {
        copies += static_cast<double>(bytes(*n));
        if (seen.insert(n.get()).second) held += static_cast<double>(bytes(*n));
      }
    e.reset();
    st.ResumeTiming();
  }
  st.counters["history_MB"] = held / 1e6;
  st.counters["whole_copies_MB"] = copies / 1e6;
}
BENCHMARK(BM_ViewUndoHistory)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ViewTypeRelayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRelayoutAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaintFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaintEverything)->Unit(benchmark::kMillisecond);
