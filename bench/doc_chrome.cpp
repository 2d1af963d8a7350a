// The document chrome: one whole frame at 1280 × 860 with the shaping cache warm, the first frame
// of the font picker listing every family of this machine, and replace all of a word in a 1 MB
// document through the find bar.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "render/font_families.h"
#include "render/font_metrics.h"
#include "render/sk_painter.h"
#include "views/chrome/chrome.h"
#include "views/seeds.h"

namespace {

Fonts& fonts() {
  static Fonts f;
  return f;
}

void BM_ChromeFrame(benchmark::State& state) {
  render::ImageMap images;
  FontMetrics m(fonts(), images);
  editor::Editor ed = editor::Editor::from_source(views::welcome_doc());
  ed.set_viewport(1280, 860 - 112 - 26);
  docui::DocChrome c;
  render::Image frame(1280, 860, 0xffffffffu);
  SkPainter p(frame, fonts(), images, 1);
  c.paint(fonts(), p, ed, m, 1280, 860);  // warms the shaping cache
  for (auto _ : state) {
    c.paint(fonts(), p, ed, m, 1280, 860);
    benchmark::DoNotOptimize(c.hits.data());
  }
}
BENCHMARK(BM_ChromeFrame)->Unit(benchmark::kMicrosecond);

void BM_FontPickerFirstFrame(benchmark::State& state) {
  render::ImageMap images;
  editor::Editor ed = editor::Editor::from_source(views::welcome_doc());
  render::Image frame(1280, 860, 0xffffffffu);
  size_t families = 0;
  for (auto _ : state) {
    // Untimed: fonts that have painted the chrome but never shaped a family name in its own face,
    // as in a program that opens the font picker for the first time.
    state.PauseTiming();
    auto fonts_now = std::make_unique<Fonts>();
    FontMetrics m(*fonts_now, images);
    docui::DocChrome c;
    {
      SkPainter p(frame, *fonts_now, images, 1);
      c.paint(*fonts_now, p, ed, m, 1280, 860);
    }
    state.ResumeTiming();
    c.families = render::font_families();
    families = c.families.size();
    c.picker = docui::kFontPicker;
    c.picker_x = 160;
    c.picker_y = 80;
    {
      SkPainter p(frame, *fonts_now, images, 1);
      c.paint(*fonts_now, p, ed, m, 1280, 860);
    }
    benchmark::DoNotOptimize(c.hits.data());
    state.PauseTiming();
    fonts_now.reset();
    state.ResumeTiming();
  }
  state.counters["families"] = static_cast<double>(families);
}
BENCHMARK(BM_FontPickerFirstFrame)->Unit(benchmark::kMillisecond);

// About 1 MB of paragraphs, each holding the word "target" a few times.
std::string big_source() {
  std::string html = "<!--vorn:doc {\"title\":\"Big\",\"size\":\"a4\"}-->\n";
  const std::string para =
      "<p>Lorem ipsum target dolor sit amet, consectetur adipiscing elit, sed do target eiusmod tempor incididunt ut "
      "labore et dolore magna aliqua target. Ut enim ad minim veniam, quis nostrud exercitation ullamco.</p>\n";
  while (html.size() < 1'000'000) html += para;
  return html;
}

void BM_ReplaceAllIn1MB(benchmark::State& state) {
  const editor::Editor base = editor::Editor::from_source(big_source());
  size_t replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor::Editor ed = base;
    docui::DocChrome c;
    c.open_find(true, ed);
    c.bar->fields[0] = "target";
    c.bar->fields[1] = "aim";
    state.ResumeTiming();
    c.bar_run("replaceAll", ed);
    replaced = ed.doc.blocks.size();
    benchmark::DoNotOptimize(replaced);
  }
}
BENCHMARK(BM_ReplaceAllIn1MB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Reading the family list alone, part of the picker's first frame.
void BM_FontFamilies(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(render::font_families());
}
BENCHMARK(BM_FontFamilies)->Unit(benchmark::kMillisecond);

}  // namespace
