// Whiteboard files and connector routing.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "views/board/doc.h"
#include "views/board/route.h"

using namespace views::board;

namespace {

// Every fifth node, starting with the first, is a connector, but it gets the same fields as a
// sticky and no ends. The fixed seed gives the same board for the same n.
doc::Doc board(int n) {
  doc::Doc d;
  std::mt19937 rng(1);
  for (int i = 0; i < n; ++i) {
    doc::Node node = doc::mk({{"id", std::to_string(100000000000 + i)}, {"type", i % 5 ? "sticky" : "connector"}});
    // Division by 3 leaves an unending fraction for two of three values (10 becomes 3.333...), so
    // the coordinates are not just short whole numbers.
    node.set_num("x", static_cast<double>(rng() % 20000) / 3.0);
    node.set_num("y", static_cast<double>(rng() % 20000) / 3.0);
    node.set_num("w", 160);
    node.set_num("h", 160);
    node.set_num("t", 1718000000000.0 + i);
    node.set_str("color", "yellow");
    node.set_str("text", "Idea number " + std::to_string(i));
    d.nodes.push_back(std::move(node));
  }
  return d;
}

// Each size is built on its first request and reused by later benchmarks. Adding a map entry does
// not move the others, so references returned earlier stay valid.
const std::string& text_of(int n) {
  static std::map<int, std::string> texts;
  auto& t = texts[n];
  if (t.empty()) t = doc::serialize(board(n));
  return t;
}

void BM_BoardParse(benchmark::State& st) {
  const std::string& t = text_of(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(doc::parse(t));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * t.size()));
}
BENCHMARK(BM_BoardParse)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BoardSerializeFresh(benchmark::State& st) {
  doc::Doc d = board(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(doc::serialize(d));
}
BENCHMARK(BM_BoardSerializeFresh)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The save after one node changed: every other node is written as its kept line.
void BM_BoardSaveOneChanged(benchmark::State& st) {
  auto d = *doc::parse(text_of(static_cast<int>(st.range(0))));
  int k = 0;
  for (auto _ : st) {
    ++k;
    // k keeps growing, so a node reached again 100 passes later gets a different x: node 1 gets 1,
    // then 101. The board needs at least 100 nodes for this index.
    d.nodes[static_cast<size_t>(k % 100)].set_num("x", k);
    benchmark::DoNotOptimize(doc::serialize(d));
  }
}
BENCHMARK(BM_BoardSaveOneChanged)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The floor: the same text parsed and dumped by plain nlohmann/json.
void BM_PlainJsonParseDump(benchmark::State& st) {
  const std::string& t = text_of(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    auto j = nlohmann::json::parse(t);
    benchmark::DoNotOptimize(j.dump());
  }
}
BENCHMARK(BM_PlainJsonParseDump)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The find member captures this, so a copied or moved Scene would still search the nodes of the
// one it came from. Build it in place and leave it there.
struct Scene {
  std::vector<doc::Node> nodes;
  geom::RouteCache cache;
  // The scan starts at the front, so looking up A or B, which are appended last, walks past all
  // the obstacles. The pointer holds only until nodes reallocates; an unknown id gives null.
  geom::Find find = [this](const std::string& id) -> const doc::Node* {
    for (auto& n : nodes)
      if (n.id() == id) return &n;
    return nullptr;
  };
};

// The cast to int comes before the subtraction because the generator's values are unsigned and
// would wrap below zero. Obstacles span x from -300 to 1359 at most, between A's right edge at
// -320 and B's left edge at 1400. The seed is fixed, so a smaller n gives the first obstacles of a
// larger one.
void add_obstacles(Scene& s, int n) {
  std::mt19937 rng(5);
  for (int i = 0; i < n; ++i)
    s.nodes.push_back(doc::mk({{"id", "o" + std::to_string(i)},
                               {"type", "shape"},
                               {"x", static_cast<int>(rng() % 1600) - 300},
                               {"y", static_cast<int>(rng() % 1000) - 300},
                               {"w", 60},
                               {"h", 40}}));
  s.nodes.push_back(doc::mk({{"id", "A"}, {"type", "shape"}, {"x", -400}, {"y", 0}, {"w", 80}, {"h", 40}}));
  s.nodes.push_back(doc::mk({{"id", "B"}, {"type", "shape"}, {"x", 1400}, {"y", 600}, {"w", 80}, {"h", 40}}));
}

doc::Node elbow(std::string from, std::string to) {
  return doc::mk({{"type", "connector"},
                  {"style", "elbow"},
                  {"from", {{"node", from}, {"side", "r"}}},
                  {"to", {{"node", to}, {"side", "l"}}}});
}

void BM_ElbowCold(benchmark::State& st) {
  Scene s;
  add_obstacles(s, static_cast<int>(st.range(0)));
  doc::Node c = elbow("A", "B");
  for (auto _ : st) {
    // Without this, passes after the first could reuse the route kept in the cache.
    s.cache.clear();
    benchmark::DoNotOptimize(geom::connector_route(s.find, c, s.nodes, s.cache));
  }
}
BENCHMARK(BM_ElbowCold)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ElbowCached(benchmark::State& st) {
  Scene s;
  add_obstacles(s, static_cast<int>(st.range(0)));
  doc::Node c = elbow("A", "B");
  // Fills the cache before timing starts, so the first timed pass is not a cold one.
  geom::connector_route(s.find, c, s.nodes, s.cache);
  for (auto _ : st) benchmark::DoNotOptimize(geom::connector_route(s.find, c, s.nodes, s.cache));
}
BENCHMARK(BM_ElbowCached)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Dragging one node with 50 elbow connectors for 120 frames: every frame routes all of them.
void BM_DragWithFiftyElbows(benchmark::State& st) {
  Scene s;
  add_obstacles(s, 100);
  std::vector<doc::Node> conns;
  // The targets are o0 to o49, so the scene needs at least 50 obstacles. The connectors stay out
  // of s.nodes, which holds shapes only.
  for (int i = 0; i < 50; ++i) conns.push_back(elbow("A", "o" + std::to_string(i)));
  // This points into s.nodes, so nothing may be appended to that vector while it is in use.
  doc::Node* a = nullptr;
  for (auto& n : s.nodes)
    if (n.id() == "A") a = &n;
  for (auto _ : st) {
    for (int frame = 0; frame < 120; ++frame) {
      // x runs from -400 to -162 and jumps back on the next pass. One pass makes 120 × 50 = 6,000
      // routing calls, so the reported time is for the whole drag, not for one frame.
      a->set_num("x", -400 + frame * 2);
      for (auto& c : conns) benchmark::DoNotOptimize(geom::connector_route(s.find, c, s.nodes, s.cache));
    }
  }
}
BENCHMARK(BM_DragWithFiftyElbows)->Unit(benchmark::kMillisecond);

}  // namespace
