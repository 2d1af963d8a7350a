// A Markdown page holding one line of 10 MB (words and spaces): the first frame of a fresh page,
// Ctrl+End (which lays the whole line out) and a keystroke after it, and one keystroke (the edit,
// the relayout and the paint) near the line's start and far into it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

#include "md/md_editor.h"
#include "md/md_layout.h"
#include "md/md_paint.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/sk_painter.h"

namespace {

constexpr size_t kLine = 10u << 20;

std::string page_of(const std::string& words) {
  std::string t = "# A page with one long line\n\n";
  while (t.size() < kLine) t += words;
  return t + "\n";
}

const std::string& long_page() {
  static const std::string s = page_of("lorem ipsum dolor sit amet, consectetur adipiscing elit ");
  return s;
}

// The same with links, code spans and emphasis, which the styling looks ahead for.
const std::string& marked_page() {
  static const std::string s = page_of("lorem [ipsum](https://x.y) dolor `sit` amet, *consectetur* adipiscing elit ");
  return s;
}

double peak_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void paint(md::MdEditor& ed, md::PageLayout& lay, Fonts& fonts, render::Image& frame) {
  render::ImageMap images;
  SkPainter p(frame, fonts, images, 1);
  md::paint(ed, lay, p, true);
  benchmark::DoNotOptimize(p.take_marks());
  fonts.end_frame();
}

// A fresh page of the long line in an 800 × 600 view, fonts included.
struct Fresh {
  std::unique_ptr<Fonts> fonts = std::make_unique<Fonts>();
  std::unique_ptr<md::MdEditor> ed = std::make_unique<md::MdEditor>(long_page());
  std::unique_ptr<md::PageLayout> lay = std::make_unique<md::PageLayout>(*fonts);
  render::Image frame{800, 600};
  Fresh() {
    ed->view_w = 800;
    ed->view_h = 600;
  }
  void draw() { paint(*ed, *lay, *fonts, frame); }
};

void BM_LongLineFirstFrame(benchmark::State& st) {
  for (auto _ : st) {
    auto page = std::make_unique<Fresh>();
    page->draw();
    st.PauseTiming();
    page.reset();
    st.ResumeTiming();
  }
  st.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_LongLineFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+End from the first frame: the long line is laid out to its end, so that the last line
// and the caret below it show; then one keystroke there.
void BM_LongLineCtrlEnd(benchmark::State& st) {
  double type_ms = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto page = std::make_unique<Fresh>();
    page->draw();
    st.ResumeTiming();
    page->ed->key(*page->lay, "ArrowDown", Mods{false, false, true});
    page->draw();
    st.PauseTiming();
    const auto t0 = std::chrono::steady_clock::now();
    page->ed->type_text("a");
    page->draw();
    type_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    page.reset();
    st.ResumeTiming();
  }
  st.counters["then_type_ms"] = type_ms / static_cast<double>(st.iterations());
  st.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_LongLineCtrlEnd)->Unit(benchmark::kMillisecond)->Iterations(2);

// Args: the caret's byte in the long line (its start, or 5 MB in), and 1 for the marked page.
void BM_LongLineKeystroke(benchmark::State& st) {
  Fonts fonts;
  md::MdEditor ed(st.range(1) ? marked_page() : long_page());
  ed.view_w = 800;
  ed.view_h = 600;
  md::PageLayout lay(fonts);
  render::Image frame(800, 600);
  ed.caret = ed.anchor = {2, static_cast<std::size_t>(st.range(0))};
  ed.reveal_caret = true;
  paint(ed, lay, fonts, frame);
  bool type = true;
  for (auto _ : st) {
    if (type) ed.type_text("a");
    else ed.key(lay, "Backspace", {});
    type = !type;
    paint(ed, lay, fonts, frame);
  }
  st.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_LongLineKeystroke)
    ->Args({20, 0})
    ->Args({5u << 20, 0})
    ->Args({20, 1})
    ->Args({5u << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
