// A Markdown page holding one line of 10 MB (words and spaces): the first frame of a fresh page,
// and one keystroke (the edit, the relayout and the paint) near the line's start and far into it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

const std::string& long_page() {
  static const std::string s = [] {
    std::string t = "# A page with one long line\n\n";
    const std::string words = "lorem ipsum dolor sit amet, consectetur adipiscing elit ";
    while (t.size() < kLine) t += words;
    t += "\n";
    return t;
  }();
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

void BM_LongLineFirstFrame(benchmark::State& st) {
  for (auto _ : st) {
    auto fonts = std::make_unique<Fonts>();
    auto ed = std::make_unique<md::MdEditor>(long_page());
    ed->view_w = 800;
    ed->view_h = 600;
    auto lay = std::make_unique<md::PageLayout>(*fonts);
    render::Image frame(800, 600);
    paint(*ed, *lay, *fonts, frame);
    st.PauseTiming();
    lay.reset();
    ed.reset();
    fonts.reset();
    st.ResumeTiming();
  }
  st.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_LongLineFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg: the caret's byte in the long line (its start, or 5 MB in).
void BM_LongLineKeystroke(benchmark::State& st) {
  Fonts fonts;
  md::MdEditor ed(long_page());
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
BENCHMARK(BM_LongLineKeystroke)->Arg(20)->Arg(5u << 20)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
