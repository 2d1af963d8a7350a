// The code editor on a 50,000-line HTML page with script and style, scrolled to line 25,000:
// one typed character with its frame, 50 Backspaces, opening a comment on line 1 and jumping to
// the end, and the memory that 300 undo steps hold; and typing into a minified one-line file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/fonts.h"
#include "render/sk_painter.h"
#include "store/store.h"
#include "views/code/code_view.h"

using namespace views::code;

namespace {

const std::string& page() {
  static const std::string t = [] {
    static const char* block[] = {
        "<section class=\"card\" data-id=\"42\">",
        "  <h2>Title &amp; more</h2>",
        "  <p>Some <b>bold</b> text with a <a href=\"https://example.com\">link</a>.</p>",
        "</section>",
        "<style>",
        "  .card { margin: 0 auto; padding: 12px 16px; color: #333; }",
        "</style>",
        "<script>",
        "  const items = [1, 2, 3].map((x) => x * 2); // doubled",
        "</script>",
    };
    std::string s;
    for (int i = 0; i < 5000; ++i)
      for (auto line : block) (s += line) += '\n';
    // The same file for the side-by-side run against another highlighter.
    if (const char* out = std::getenv("VORNIC_BENCH_HTML_OUT")) std::ofstream(out) << s;
    return s;
  }();
  return t;
}

struct World {
  Fonts fonts;
  std::optional<Store> store;
  render::Image frame{1280, 860};
  render::ImageMap images;
  World() {
    std::string error;
    auto dir = std::filesystem::temp_directory_path() / ("vornic-bench-code-" + std::to_string(getpid()));
    store = Store::open_in(dir.string(), error);
    if (!store) std::abort();
  }
  ViewCtx ctx() { return ViewCtx{fonts, *store, "bench", false}; }
  void paint(CodeView& v) {
    SkPainter p(frame, fonts, images, 1);
    ViewCtx c = ctx();
    v.paint(c, p, true);
    fonts.end_frame();
  }
};

World& world() {
  static World* w = new World();
  return *w;
}

// A view the size of the content area, with the caret on line 25,000 shown and coloured.
CodeView opened() {
  CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, page(), true);
  v.resize(1000, 860);
  v.caret = v.anchor = {25000, 10};
  v.reveal = true;
  world().paint(v);
  return v;
}

void BM_TypeCharWithFrame(benchmark::State& state) {
  World& w = world();
  CodeView v = opened();
  ViewCtx c = w.ctx();
  for (auto _ : state) {
    v.type_text(c, "x");
    w.paint(v);
  }
}
BENCHMARK(BM_TypeCharWithFrame)->Unit(benchmark::kMicrosecond);

void BM_FiftyBackspaces(benchmark::State& state) {
  World& w = world();
  CodeView base = opened();
  ViewCtx c = w.ctx();
  for (auto _ : state) {
    state.PauseTiming();
    CodeView v = base;
    state.ResumeTiming();
    for (int i = 0; i < 50; ++i) {
      v.key(c, "Backspace", {});
      w.paint(v);
    }
  }
}
BENCHMARK(BM_FiftyBackspaces)->Unit(benchmark::kMillisecond);

// "<!--" on line 1 turns the whole page into a comment; the jump to the end colours every line.
void BM_OpenCommentThenEnd(benchmark::State& state) {
  World& w = world();
  CodeView base = opened();
  ViewCtx c = w.ctx();
  for (auto _ : state) {
    state.PauseTiming();
    CodeView v = base;
    v.caret = v.anchor = {0, 0};
    state.ResumeTiming();
    v.type_text(c, "<!--");
    w.paint(v);
    v.key(c, "End", {false, false, true});
    w.paint(v);
  }
}
BENCHMARK(BM_OpenCommentThenEnd)->Unit(benchmark::kMillisecond);

// Heap held by 300 undo steps of typing and Enter spread over the file, beyond the text itself.
void BM_UndoMemory(benchmark::State& state) {
  World& w = world();
  ViewCtx c = w.ctx();
  for (auto _ : state) {
    CodeView v = CodeView::build(Kind::HtmlPage, Lang::Html, page(), true);
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 300; ++i) {
      v.caret = v.anchor = {static_cast<uint64_t>(i * 160), 0};
      if (i % 2) v.key(c, "Enter", {});
      else v.type_text(c, "a b");
    }
    state.counters["undo_steps"] = static_cast<double>(v.undo_stack.size());
    state.counters["undo_MB"] = static_cast<double>(mallinfo2().uordblks - before) / 1e6;
  }
}
BENCHMARK(BM_UndoMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

const std::string& minified() {
  static const std::string line = [] {
    std::string s;
    while (s.size() < (2u << 20)) s += "function f(a,b){return a.x+\"s\"+b*2;}var q=[1,2,3];";
    return s;
  }();
  return line;
}

// A minified script of one 2 MB line: a typed character in its middle with the frame, the view
// scrolled to the caret. Only the visible part of the line is lexed and drawn.
void BM_TypeInMinifiedLine(benchmark::State& state) {
  World& w = world();
  const std::string& line = minified();
  CodeView v = CodeView::build(Kind::Script, Lang::Js, line, true);
  v.resize(1000, 860);
  v.caret = v.anchor = {0, line.size() / 2};
  v.reveal = true;
  w.paint(v);
  ViewCtx c = w.ctx();
  for (auto _ : state) {
    v.type_text(c, "x");
    w.paint(v);
  }
}
BENCHMARK(BM_TypeInMinifiedLine)->Unit(benchmark::kMicrosecond);

// Scrolling sideways through the middle of the same line, a wheel step and a frame at a time.
void BM_ScrollMinifiedLine(benchmark::State& state) {
  World& w = world();
  CodeView v = CodeView::build(Kind::Script, Lang::Js, minified(), true);
  v.resize(1000, 860);
  v.scroll_x = 1e6f * v.char_w;
  w.paint(v);
  for (auto _ : state) {
    v.scroll_by(48, 0);
    w.paint(v);
  }
}
BENCHMARK(BM_ScrollMinifiedLine)->Unit(benchmark::kMicrosecond);

// Colouring throughput for the side-by-side run: every line of the page, from the top.
void BM_ColourWholePage(benchmark::State& state) {
  CodeView base = CodeView::build(Kind::HtmlPage, Lang::Html, page(), true);
  for (auto _ : state) {
    CodeView v = base;
    benchmark::DoNotOptimize(v.state_at(v.lines.size()));
  }
  state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_ColourWholePage)->Unit(benchmark::kMillisecond);

}  // namespace
