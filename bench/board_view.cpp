// The whiteboard view: undo checkpoints and their memory, and pasting text and payloads.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "render/fonts.h"
#include "views/board/board_view.h"

using namespace views::board;

namespace {

std::string board_text(int n) {
  doc::Doc d;
  for (int i = 0; i < n; ++i) {
    doc::Node node = doc::mk({{"id", std::to_string(100000000000 + i)}, {"type", "sticky"}});
    node.set_num("x", (i % 70) * 200);
    node.set_num("y", (i / 70) * 200);
    node.set_num("w", 160);
    node.set_num("h", 160);
    node.set_num("t", 1718000000000.0 + i);
    node.set_str("color", "yellow");
    node.set_str("text", "Idea number " + std::to_string(i) + " with a few more words on it");
    d.nodes.push_back(std::move(node));
  }
  return doc::serialize(d);
}

size_t heap() { return mallinfo2().uordblks; }

// One checkpoint after one node changed, on a board whose history is already warm.
void BM_Checkpoint(benchmark::State& st) {
  BoardView v(board_text(static_cast<int>(st.range(0))), false);
  v.resize(1280, 860);
  v.select({"100000000007"});
  v.nudge(1, 0);
  for (auto _ : st) {
    v.nudge(1, 0);  // a checkpoint and one changed node
  }
}
BENCHMARK(BM_Checkpoint)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The checkpoint alone, nothing changed since the last one.
void BM_CheckpointOnly(benchmark::State& st) {
  BoardView v(board_text(static_cast<int>(st.range(0))), false);
  v.checkpoint();
  for (auto _ : st) v.checkpoint();
}
BENCHMARK(BM_CheckpointOnly)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The first checkpoint of a freshly opened board copies every node once.
void BM_FirstCheckpoint(benchmark::State& st) {
  std::string text = board_text(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    st.PauseTiming();
    BoardView v(text, false);
    st.ResumeTiming();
    v.checkpoint();
  }
}
BENCHMARK(BM_FirstCheckpoint)->Arg(5000)->Unit(benchmark::kMillisecond);

// Heap held by 200 undo steps of one nudge each, against the heap of the board itself.
void BM_HistoryMemory(benchmark::State& st) {
  std::string text = board_text(5000);
  for (auto _ : st) {
    size_t h0 = heap();
    auto v = std::make_unique<BoardView>(text, false);
    size_t h1 = heap();
    for (int i = 0; i < 200; ++i) {
      v->select({std::to_string(100000000000 + (i * 37) % 5000)});
      v->nudge(1, 0);
    }
    size_t h2 = heap();
    st.counters["board_MB"] = static_cast<double>(h1 - h0) / 1e6;
    st.counters["history_MB"] = static_cast<double>(h2 - h1) / 1e6;
    st.counters["history_per_board"] = static_cast<double>(h2 - h1) / static_cast<double>(h1 - h0);
  }
}
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PasteLines(benchmark::State& st) {
  Fonts fonts;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Line " + std::to_string(i) + " of pasted text\n";
  for (auto _ : st) {
    BoardView v("", false);
    v.resize(1280, 860);
    v.paste_text(fonts, text);
    benchmark::DoNotOptimize(v.doc().nodes.size());
  }
}
BENCHMARK(BM_PasteLines)->Unit(benchmark::kMillisecond);

void BM_PastePayload(benchmark::State& st) {
  Fonts fonts;
  BoardView src(board_text(5000), false);
  std::vector<std::string> all;
  for (const doc::Node& n : src.doc().nodes) all.push_back(n.id());
  std::string payload = BoardView::clip_payload(src.clip_nodes(all));
  for (auto _ : st) {
    BoardView v("", false);
    v.resize(1280, 860);
    v.paste_text(fonts, payload);
    benchmark::DoNotOptimize(v.doc().nodes.size());
  }
}
BENCHMARK(BM_PastePayload)->Unit(benchmark::kMillisecond);

}  // namespace
