// Markdown pages as the user meets them: one keystroke (the edit, the relayout and the paint
// of the visible part) in a page of 100 and of 10,000 lines with headings, lists, task items,
// tables and math, side by side; opening the 10,000-line page to its first frame; and the
// same text rendered to HTML by cmark as a yardstick (when its library is installed).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <memory>
#include <string>

#include "md/md_editor.h"
#include "md/md_layout.h"
#include "md/md_paint.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/sk_painter.h"

namespace {

std::string page(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    const int k = i % 40;
    if (k == 0) s += "# Chapter " + std::to_string(i) + "\n";
    else if (k == 10 || k == 25) s += "## Section " + std::to_string(i) + "\n";
    else if (k >= 12 && k < 15) s += "- a list item with *some* emphasis, number " + std::to_string(i) + "\n";
    else if (k == 15) s += "- [ ] a task to do " + std::to_string(i) + "\n";
    else if (k == 16) s += "- [x] a task done `code` " + std::to_string(i) + "\n";
    else if (k == 18) s += "| Name | Value | Note |\n";
    else if (k == 19) s += "|---|--:|:-:|\n";
    else if (k == 20 || k == 21) s += "| row " + std::to_string(i) + " | 42 | **bold** |\n";
    else if (k == 23) s += "$$\\frac{a}{b} + x^2$$\n";
    else if (k == 30) s += "> a quoted line with a [link](https://example.org) in it\n";
    else
      s += "An ordinary paragraph line with several words in it, some $x_i$ math and **bold** text, line " +
           std::to_string(i) + ".\n";
  }
  return s;
}

Fonts& fonts() {
  static Fonts f;
  return f;
}

struct Screen {
  render::Image frame{800, 600};
  render::ImageMap images;
  void paint(md::MdEditor& ed, md::PageLayout& lay) {
    SkPainter p(frame, fonts(), images, 1);
    md::paint(ed, lay, p, true);
    benchmark::DoNotOptimize(p.take_marks());
    fonts().end_frame();
  }
};

// A page of that many lines shown once, the caret in a line of the middle: the same place in the
// page's repeating pattern for every size (`at` in it), so the visible part is alike.
struct OpenPage {
  md::MdEditor ed;
  md::PageLayout lay{fonts()};
  Screen screen;
  OpenPage(int lines, std::size_t at) : ed(page(lines)) {
    ed.view_w = 800;
    ed.view_h = 600;
    ed.caret = ed.anchor = {ed.lines.size() / 2 / 40 * 40 + at, 20};
    ed.reveal_caret = true;
    screen.paint(ed, lay);
    // Then every line, as the idle steps after the first frame leave it.
    md::ensure_layout(lay, ed);
  }
};

void BM_Keystroke(benchmark::State& st) {
  OpenPage o(static_cast<int>(st.range(0)), 11);
  auto& [ed, lay, screen] = o;
  bool type = true;
  for (auto _ : st) {
    if (type) ed.type_text("a");
    else ed.key(lay, "Backspace", {});
    type = !type;
    screen.paint(ed, lay);
  }
  st.counters["lines"] = static_cast<double>(ed.lines.size());
}
BENCHMARK(BM_Keystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Enter in the middle of an ordinary line and the Backspace that joins it again, each followed by
// the relayout and the paint, on pages of 100 to 50,000 lines: the cost should not follow the
// page's length.
void BM_EnterAndJoin(benchmark::State& st) {
  OpenPage o(static_cast<int>(st.range(0)), 5);
  auto& [ed, lay, screen] = o;
  for (auto _ : st) {
    ed.key(lay, "Enter", {});
    screen.paint(ed, lay);
    ed.key(lay, "Backspace", {});
    screen.paint(ed, lay);
  }
  st.counters["per_key"] = benchmark::Counter(static_cast<double>(st.iterations() * 2),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  st.counters["lines"] = static_cast<double>(ed.lines.size());
}
BENCHMARK(BM_EnterAndJoin)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_ColdOpen(benchmark::State& st) {
  const std::string src = page(static_cast<int>(st.range(0)));
  render::ImageMap images;
  for (auto _ : st) {
    // A fresh font service: nothing shaped yet, as when the program starts. The page is torn
    // down outside the timing: the first frame is what the user waits for.
    auto f = std::make_unique<Fonts>();
    auto ed = std::make_unique<md::MdEditor>(src);
    ed->view_w = 800;
    ed->view_h = 600;
    auto lay = std::make_unique<md::PageLayout>(*f);
    auto frame = std::make_unique<render::Image>(800, 600);
    {
      SkPainter p(*frame, *f, images, 1);
      md::paint(*ed, *lay, p, true);
      benchmark::DoNotOptimize(p.take_marks());
    }
    f->end_frame();
    st.PauseTiming();
    lay.reset();
    ed.reset();
    frame.reset();
    f.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_ColdOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reopening with the fonts already warm (the shaping cache kept from before).
void BM_OpenWarmFonts(benchmark::State& st) {
  const std::string src = page(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    auto ed = std::make_unique<md::MdEditor>(src);
    ed->view_w = 800;
    ed->view_h = 600;
    auto lay = std::make_unique<md::PageLayout>(fonts());
    Screen screen;
    screen.paint(*ed, *lay);
    st.PauseTiming();
    lay.reset();
    ed.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_OpenWarmFonts)->Arg(10000)->Unit(benchmark::kMillisecond);

using ToHtml = char* (*)(const char*, size_t, int);

ToHtml cmark() {
  static ToHtml fn = [] {
    void* h = dlopen("libcmark.so.0.30.2", RTLD_NOW);
    if (!h) h = dlopen("libcmark.so", RTLD_NOW);
    return h ? reinterpret_cast<ToHtml>(dlsym(h, "cmark_markdown_to_html")) : nullptr;
  }();
  return fn;
}

void BM_CmarkHtml(benchmark::State& st) {
  ToHtml fn = cmark();
  if (!fn) {
    st.SkipWithError("cmark's library (libcmark0.30.2) is not installed");
    return;
  }
  const std::string src = page(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    char* out = fn(src.data(), src.size(), 0);
    benchmark::DoNotOptimize(out);
    free(out);
  }
}
BENCHMARK(BM_CmarkHtml)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
