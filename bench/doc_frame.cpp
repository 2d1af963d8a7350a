// A document through the shell's own path, with real fonts and paint: a key, `View::resize` and
// `View::paint` of the frame at 100, 10,000 and 50,000 paragraphs; Enter and Backspace, each with
// its frame, at the same sizes; and a 50,000-paragraph document from its stored source text to its
// first painted frame. The cost per key should not follow the document's length.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "doc-core/html_write.h"
#include "long_doc.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/sk_painter.h"
#include "views/doc_view.h"
#include "workspace.h"

namespace {

Fonts& fonts() {
  static Fonts f;
  return f;
}

// The content area of a 1280 × 860 window with the sidebar shown.
constexpr float kW = 1016, kH = 860;

// The stored source text of a document of `paras` paragraphs of about 40 words, with bold runs and
// links, a bullet every 20, a heading every 50 and a small table every 250 paragraphs.
std::string doc_source(std::size_t paras) {
  model::Doc d = bench::lorem_doc({.paras = paras, .head = 24, .tail = 6});
  d.title = "Long";
  return html::to_source(d);
}

const std::string& source_of(std::size_t paras) {
  static std::map<std::size_t, std::string> made;
  auto it = made.find(paras);
  if (it == made.end()) it = made.emplace(paras, doc_source(paras)).first;
  return it->second;
}

// One frame as the shell makes it: the view sized to the content area, then painted.
struct Frame {
  render::ImageMap no_images;
  render::Image image{static_cast<int>(kW), static_cast<int>(kH), 0xffffffffu};

  void operator()(views::DocView& v, ViewCtx& ctx) {
    v.resize(kW, kH);
    SkPainter p(image, fonts(), no_images, 1);
    v.paint(ctx, p, true);
    fonts().end_frame();
  }
};

// An open document with its first frame painted, its idle steps run, and the caret in the middle.
struct Open {
  std::optional<views::DocView> view;
  Frame frame;
  Open(std::size_t paras, Store& store) {
    view.emplace(source_of(paras), fonts(), false);
    ViewCtx c = ctx(store);
    frame(*view, c);
    while (view->tick()) {
    }
    // The caret in the middle, brought into view by a step right and back.
    const std::size_t mid = view->editor().doc.slot_count() / 2;
    view->select({mid, 10}, {mid, 10});
    view->key(c, "Right", {});
    view->key(c, "Left", {});
    frame(*view, c);
  }
  static ViewCtx ctx(Store& store) { return ViewCtx{fonts(), store, "doc"}; }
};

// The store a view context names; a document view does not use it.
Store& shared_store() {
  static bench::TempStore s;
  return *s.store;
}

void BM_DocKeyFrame(benchmark::State& state) {
  Open o(static_cast<std::size_t>(state.range(0)), shared_store());
  views::DocView& v = *o.view;
  ViewCtx c = Open::ctx(shared_store());
  bool typed = false;
  for (auto _ : state) {
    // A letter, then its Backspace: each a key with its frame.
    if (typed) {
      v.key(c, "Backspace", {});
    } else {
      v.key(c, "x", {});
      v.type_text(c, "x");
    }
    typed = !typed;
    o.frame(v, c);
  }
  state.counters["blocks"] = static_cast<double>(v.editor().doc.blocks.size());
}
BENCHMARK(BM_DocKeyFrame)->ArgName("paras")->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

void BM_DocEnterBackspace(benchmark::State& state) {
  Open o(static_cast<std::size_t>(state.range(0)), shared_store());
  views::DocView& v = *o.view;
  ViewCtx c = Open::ctx(shared_store());
  for (auto _ : state) {
    v.key(c, "Enter", {});
    o.frame(v, c);
    v.key(c, "Backspace", {});
    o.frame(v, c);
  }
  state.counters["blocks"] = static_cast<double>(v.editor().doc.blocks.size());
}
BENCHMARK(BM_DocEnterBackspace)->ArgName("paras")->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

// From the stored source text to the first painted frame: reading, the first layout and paint.
void BM_DocOpenToFirstFrame(benchmark::State& state) {
  const std::string& src = source_of(static_cast<std::size_t>(state.range(0)));
  Frame frame;
  ViewCtx c = Open::ctx(shared_store());
  for (auto _ : state) {
    auto v = std::make_unique<views::DocView>(src, fonts(), false);
    frame(*v, c);
    benchmark::DoNotOptimize(v->editor().layout);
    state.PauseTiming();
    v.reset();
    state.ResumeTiming();
  }
  state.counters["source_mb"] = static_cast<double>(src.size()) / 1e6;
}
BENCHMARK(BM_DocOpenToFirstFrame)->ArgName("paras")->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The reading alone: the stored source text into the editor's document.
void BM_DocReadSource(benchmark::State& state) {
  const std::string& src = source_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    editor::Editor e = editor::Editor::from_source(src);
    benchmark::DoNotOptimize(e.doc.blocks.data());
    state.PauseTiming();
    e = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocReadSource)->ArgName("paras")->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
