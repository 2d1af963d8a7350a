// Quick open over a workspace of 5,000 notes of 20 KB: opening the list (the body texts read
// and folded once) and the filtering that each typed key of a query runs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "overlay/lists.h"
#include "store/store.h"
#include "workspace.h"

namespace {

struct Workspace : bench::TempStore {
  Workspace() { bench::fill_workspace(*store, space, 20 * 1024); }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

overlay::Overlay open_list(Workspace& w) {
  return overlay::quick_open_list(w.store->items(w.space), w.store->folders(w.space), w.store->texts(w.space));
}

void BM_QuickOpenOpen(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) benchmark::DoNotOptimize(open_list(w).keys.size());
}
BENCHMARK(BM_QuickOpenOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Types the query key by key into a freshly opened list; the time is that of one key, averaged
// over the keys after the first.
void BM_QuickOpenKey(benchmark::State& state, const std::string& query) {
  auto& w = workspace();
  overlay::Overlay o = open_list(w);
  for (auto _ : state) {
    o.query.clear();
    o.refilter();
    o.add_text(0, "");  // the list as it opens: the first key filters every entry
    o.type_text(query.substr(0, 1));
    auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 1; i < query.size(); ++i) o.type_text(query.substr(i, 1));
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    state.SetIterationTime(took.count() / static_cast<double>(query.size() - 1));
  }
  state.counters["shown"] = static_cast<double>(o.shown.size());
}
// A title with a number, a body word, and a word found nowhere.
BENCHMARK_CAPTURE(BM_QuickOpenKey, page_number, std::string("page 4217"))
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickOpenKey, body_words, std::string("budget review"))
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickOpenKey, nowhere, std::string("xylophone"))
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
