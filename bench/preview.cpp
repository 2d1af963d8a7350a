// The HTML preview in the real program on its own Xvfb display: the time from asking for the
// preview of the reopened HTML page (its first frame) to the web view's first painted page, and
// from the start of the program to that paint.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "program.h"
#include "store/store.h"
#include "views/seeds.h"

namespace fs = std::filesystem;

namespace {

struct Workspace {
  std::string folder;
  Workspace() {
    std::string tmpl = (fs::temp_directory_path() / "vornic-bench-preview-XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    std::string err;
    auto s = Store::open_in(folder, err);
    if (!s) std::abort();
    auto sp = s->current_space();
    std::string page = views::html_template(false);
    for (int i = 0; i < 200; ++i) page.insert(page.find("</body>"), "<p>Paragraph " + std::to_string(i) + "</p>\n");
    auto id = s->create_item(sp->id, std::nullopt, "html", page);
    s->set_meta("last", *id);
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

void run(benchmark::State& state, const std::string& mark) {
  static Workspace w;
  bench::Display d;
  if (d.name.empty() || !fs::exists(bench::program())) {
    state.SkipWithError("needs Xvfb and the built program");
    return;
  }
  for (auto _ : state) {
    bench::Run r = bench::run_program(d.name, w.folder, mark, false);
    if (r.value_ms < 0) {
      state.SkipWithError("no preview line");
      return;
    }
    state.SetIterationTime(r.value_ms / 1000);
  }
}

void BM_OpenToFirstPaintedPreview(benchmark::State& state) { run(state, "[prof] preview painted "); }
BENCHMARK(BM_OpenToFirstPaintedPreview)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartToFirstPaintedPreview(benchmark::State& state) { run(state, "ms after it was asked for, "); }
BENCHMARK(BM_StartToFirstPaintedPreview)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
