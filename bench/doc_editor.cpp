// The document editor on a 1 MB document: typing 1,000 words and running 300 formatting commands
// the way the shell drives it (each keystroke through the editor, then a relayout as the repaint
// does), the cost of one undo snapshot, and the memory that 300 undo steps hold.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "doc-core/editor.h"
#include "long_doc.h"

namespace {

// Every character advances half the font size.
class FixedMetrics : public layout::Metrics {
 public:
  float width(std::string_view font, std::string_view text) override {
    std::size_t px = font.find("px");
    std::size_t b = px;
    while (b > 0 && ((font[b - 1] >= '0' && font[b - 1] <= '9') || font[b - 1] == '.')) --b;
    const float size =
        px == std::string_view::npos ? 16 : std::strtof(std::string(font.substr(b, px - b)).c_str(), nullptr);
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return static_cast<float>(n) * size * 0.5f;
  }
  std::optional<layout::Size> image(std::string_view) override { return std::nullopt; }
};

const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit",    "amet",  "consectetur", "adipiscing",
                              "elit",  "sed",   "do",    "tempor", "magna", "aliqua",      "veniam"};

// About 1 MB of text (or `bytes`): 2,500 paragraphs of about 400 characters with bold runs and
// links, list items, headings and a small table every 250 paragraphs.
model::Doc big_doc(std::size_t bytes = 1'000'000) {
  model::Doc d = bench::lorem_doc({.bytes = bytes});
  d.blocks.emplace_back(model::Para{});
  return d;
}

long status_kb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long v = 0;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) v = std::strtol(line + n, nullptr, 10);
  std::fclose(f);
  return v;
}

// Bytes the heap holds in use (freed memory that the allocator keeps is not counted).
double heap_mb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// An editor on the big document with its first layout made, the caret in the middle.
editor::Editor open_editor(FixedMetrics& m, std::size_t bytes = 1'000'000) {
  editor::Editor e;
  e.doc = big_doc(bytes);
  e.doc.touch();
  e.fresh(m);
  const std::size_t mid = e.doc.slot_count() / 2;
  e.move_to({mid, 10}, false, false, false);
  e.fresh(m);
  return e;
}

// Types one word and a blank per iteration, key by key, each followed by the repaint's relayout;
// counts the cost per key.
void type_words(benchmark::State& state, editor::Editor& e, FixedMetrics& m) {
  std::size_t keys = 0, w = 0;
  for (auto _ : state) {
    const std::string word = std::string(" ") + kWords[w++ % 14];
    for (char c : word) {
      e.type_text(std::string_view(&c, 1));
      e.fresh(m);
      ++keys;
    }
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TypeWord(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m);
  type_words(state, e, m);
  state.counters["undo_steps"] = static_cast<double>(e.undo_stack.size());
}
BENCHMARK(BM_TypeWord)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The same keystrokes without the relayout: the editor's own share, undo snapshots included.
void BM_TypeWordNoLayout(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m);
  std::size_t keys = 0, w = 0;
  for (auto _ : state) {
    const std::string word = std::string(" ") + kWords[w++ % 14];
    for (char c : word) {
      e.type_text(std::string_view(&c, 1));
      ++keys;
    }
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeWordNoLayout)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// A letter typed and erased again in a paragraph of the usual size, each key followed by the
// repaint's relayout: the cost of a keystroke should not grow with the document (10 kB vs 1 MB).
void BM_TypeErase(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m, static_cast<std::size_t>(state.range(0)));
  std::size_t keys = 0;
  for (auto _ : state) {
    e.type_text("x");
    e.fresh(m);
    e.key(m, "Backspace", {});
    e.fresh(m);
    keys += 2;
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["blocks"] = static_cast<double>(e.doc.blocks.size());
}
BENCHMARK(BM_TypeErase)->ArgName("bytes")->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The same keystrokes, timing only the relayouts (the editor's own share, undo snapshots included,
// is left out).
void BM_TypeEraseRelayout(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    e.type_text("x");
    state.ResumeTiming();
    e.fresh(m);
    state.PauseTiming();
    e.key(m, "Backspace", {});
    state.ResumeTiming();
    e.fresh(m);
  }
  state.counters["per_relayout"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeEraseRelayout)
    ->ArgName("bytes")
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Arg(20'000'000)
    ->Unit(benchmark::kMicrosecond);

// Document sizes of about 100, 1,000, 10,000 and 50,000 paragraphs.
void by_size(benchmark::internal::Benchmark* b) {
  b->ArgName("bytes")->Arg(40'000)->Arg(400'000)->Arg(4'000'000)->Arg(20'000'000)->Unit(benchmark::kMicrosecond);
}

// Keystrokes at growing document sizes (about 100, 1,000, 10,000 and 50,000 paragraphs): one word
// and a blank per iteration, each key followed by the repaint's relayout. The cost per key should
// not follow the document's length.
void BM_KeystrokeBySize(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m, static_cast<std::size_t>(state.range(0)));
  type_words(state, e, m);
  state.counters["blocks"] = static_cast<double>(e.doc.blocks.size());
}
BENCHMARK(BM_KeystrokeBySize)->Apply(by_size);

// Undo and redo of one typed word at growing document sizes, each followed by the relayout.
void BM_UndoRedoBySize(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m, static_cast<std::size_t>(state.range(0)));
  e.type_text(" word");
  e.fresh(m);
  for (auto _ : state) {
    e.undo();
    e.fresh(m);
    e.redo();
    e.fresh(m);
  }
  state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["blocks"] = static_cast<double>(e.doc.blocks.size());
}
BENCHMARK(BM_UndoRedoBySize)->Apply(by_size);

const char* const kFormats[][2] = {{"bold", ""},          {"italic", ""}, {"size", "14"}, {"color", "#c00000"},
                                   {"align", "center"},   {"list", "ol"}, {"type", "h3"}, {"underline", ""},
                                   {"lineHeight", "1.5"}, {"indent", ""}};

// One formatting command per iteration on a three-paragraph selection spread over the document,
// then the relayout.
void BM_FormatCommand(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m);
  const std::size_t slots = e.doc.slot_count();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t s = (i * 37) % (slots - 4);
    e.sel = {{s, 3}, {s + 2, 20}, false};
    e.command(kFormats[i % 10][0], kFormats[i % 10][1]);
    e.fresh(m);
    ++i;
  }
  state.counters["undo_steps"] = static_cast<double>(e.undo_stack.size());
}
BENCHMARK(BM_FormatCommand)->Iterations(300)->Unit(benchmark::kMicrosecond);

// One undo snapshot of the unchanged-but-one document.
void BM_Snapshot(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m);
  e.snapshot();
  for (auto _ : state) {
    e.type_text("x");
    benchmark::DoNotOptimize(e.snapshot());
  }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

void BM_UndoRedo(benchmark::State& state) {
  FixedMetrics m;
  editor::Editor e = open_editor(m);
  for (int i = 0; i < 20; ++i) e.type_text(" word");
  for (auto _ : state) {
    e.undo();
    e.redo();
  }
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMillisecond);

// 1,000 words and 300 formatting commands, then the resident memory the editor holds with its
// 300 undo steps, next to what the document and its layout alone take.
void BM_Memory300Steps(benchmark::State& state) {
  for (auto _ : state) {
    const long base = status_kb("VmRSS:");
    const double heap0 = heap_mb();
    FixedMetrics m;
    editor::Editor e = open_editor(m);
    const long opened = status_kb("VmRSS:");
    const double heap_opened = heap_mb();
    const std::size_t slots = e.doc.slot_count();
    for (std::size_t w = 0; w < 1000; ++w) {
      const std::string word = std::string(" ") + kWords[w % 14];
      for (char c : word) e.type_text(std::string_view(&c, 1));
      if (w % 100 == 99) e.fresh(m);
    }
    for (std::size_t i = 0; i < 300; ++i) {
      const std::size_t s = (i * 37) % (slots - 4);
      e.sel = {{s, 3}, {s + 2, 20}, false};
      e.command(kFormats[i % 10][0], kFormats[i % 10][1]);
    }
    e.fresh(m);
    const long after = status_kb("VmRSS:");
    const double heap_after = heap_mb();
    std::unordered_set<const model::Block*> unique;
    std::size_t pointers = 0;
    for (const auto& s : e.undo_stack) {
      pointers += s.blocks.size();
      for (const auto& b : s.blocks) unique.insert(b.get());
    }
    state.counters["undo_steps"] = static_cast<double>(e.undo_stack.size());
    state.counters["rss_open_MB"] = static_cast<double>(opened - base) / 1024.0;
    state.counters["rss_300_steps_MB"] = static_cast<double>(after - base) / 1024.0;
    state.counters["heap_open_MB"] = heap_opened - heap0;
    state.counters["heap_300_steps_MB"] = heap_after - heap0;
    state.counters["peak_rss_MB"] = static_cast<double>(status_kb("VmHWM:")) / 1024.0;
    state.counters["distinct_blocks"] = static_cast<double>(unique.size());
    state.counters["block_refs"] = static_cast<double>(pointers);
  }
}
BENCHMARK(BM_Memory300Steps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
