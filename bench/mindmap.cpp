// Mind-map layout of 10,000 ideas, cold and after one edit, and reading and writing the outline.
// With VORNIC_BENCH_DOT_OUT set, the same tree is written as a Graphviz file for
// bench/compare/mindmap.sh.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include "views/mindmap/layout.h"
#include "views/mindmap/text.h"
using namespace views::mindmap;
// Gives each decoded character a fixed width of 8, so the layout timings include no font shaping.
// For "abc" the stops are 0, 8, 16, 24 and the width is the last, 24.
struct FM : Measure {
  float width(std::string_view f, std::string_view t) override { return stops(f, t).back(); }
  std::vector<float> stops(std::string_view, std::string_view t) override {
    // The leading 0 keeps the vector non-empty, so back() is valid and empty text has width 0.
    std::vector<float> s{0};
    for (size_t i = 0, len; i < t.size(); i += len) {
      text::decode(t, i, len);
      s.push_back(s.back() + 8);
    }
    return s;
  }
};
// The fixed seed gives the same tree on each run, which keeps timings comparable.
static doc::Map make() {
  std::mt19937 rng(3);
  doc::Map m = doc::Map::parse("# Central idea");
  // The parent index is below i, so it names an earlier idea. At i = 100, 8 of the 100 remainders
  // pick among the first eight ideas and the rest pick from all hundred, which makes the early
  // ideas broad.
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
  // Edits go to a copy, because the other benchmarks share map().
  doc::Map m = map();
  int i = 0;
  for (auto _ : st) {
    // Appends one digit per iteration, so each layout sees a changed text.
    m.nodes[5000].text += std::to_string(i++ % 10);
    benchmark::DoNotOptimize(lay_out(m, fm, false, false));
  }
}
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
