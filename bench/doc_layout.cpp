// Document layout: a full layout of a long document, one keystroke's relayout and paint of the
// visible page at the document's end and start (with and without a change in line count), and a
// paragraph holding one 20,000-character token.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "doc-core/layout.h"
#include "doc-core/paint.h"

namespace {

// Fixed advance per character; the cost of a call grows with the text like real shaping does.
class BenchMetrics : public layout::Metrics {
 public:
  std::size_t calls = 0;
  float width(std::string_view, std::string_view text) override {
    ++calls;
    float w = 0;
    for (unsigned char c : text) w += (c & 0xC0) != 0x80 ? 7.5f : 0.0f;
    return w;
  }
  std::optional<layout::Size> image(std::string_view) override { return std::nullopt; }
};

class NullPainter : public paint::Painter {
 public:
  std::size_t ops = 0;
  void transform(float, float, float) override { ++ops; }
  void rect(std::string_view, float, float, float, float) override { ++ops; }
  void stroke_rect(std::string_view, float, float, float, float, float) override { ++ops; }
  void line(std::string_view, float, float, float, float, float) override { ++ops; }
  void text(std::string_view, std::string_view, std::string_view, float, float) override { ++ops; }
  bool image(std::string_view, float, float, float, float) override { return ++ops, false; }
  void shadow(std::string_view, float, float) override { ++ops; }
  void clip(std::optional<paint::Rect>) override { ++ops; }
  void caret(std::string_view, float, float, float, float) override { ++ops; }
};

// Paragraphs of about 40 words (about three lines each); every tenth is a list item, every
// fiftieth a heading: 2,000 paragraphs make about 100 pages.
model::Doc make_doc(std::size_t paras, bool vietnamese = false) {
  std::mt19937 rng(7);
  static const char* kLatin[] = {"the",  "layout", "of",  "documents", "breaks",  "paragraphs",
                                 "into", "lines",  "and", "pages",     "quickly", "a"};
  static const char* kViet[] = {"những", "dòng", "chữ",  "tiếng", "Việt", "được",
                                "trình", "bày",  "trên", "trang", "giấy", "và"};
  const char** words = vietnamese ? kViet : kLatin;
  model::Doc d;
  for (std::size_t i = 0; i < paras; ++i) {
    std::string s;
    for (int w = 0; w < 40; ++w) {
      if (w) s += ' ';
      s += words[rng() % 12];
    }
    model::Para p;
    p.runs = {model::Run::text_run(s)};
    if (i % 10 == 3) p.list = model::ListInfo{model::ListKind::ordered, 0, false};
    if (i % 50 == 0) p.ptype = model::PType::H2;
    d.blocks.push_back(std::move(p));
  }
  return d;
}

void BM_FullLayout(benchmark::State& state) {
  model::Doc d = make_doc(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  BenchMetrics m;
  std::uint32_t pages = 0;
  for (auto _ : state) {
    auto pair = layout::relayout(d, m);
    pages = pair.first.pages;
    benchmark::DoNotOptimize(pair);
  }
  state.counters["pages"] = pages;
  state.counters["width_calls"] = benchmark::Counter(static_cast<double>(m.calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullLayout)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

// One keystroke: a letter typed into (and next time deleted from) the first or last paragraph,
// or a line feed when the line count is to change; then relayout and paint of the caret's page.
// With `hint`, relayout is told, as the editor tells it, that only the edited block changed.
void BM_Keystroke(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const bool at_end = state.range(1) != 0;
  const bool new_line = state.range(2) != 0;
  const bool hinted = state.range(3) != 0;
  model::Doc d = make_doc(n);
  const std::size_t bi = at_end ? n - 1 : 0;
  // The same edited paragraph in every document size, so that the counts compare.
  d.blocks[bi].as_para()->runs[0].text =
      "the paragraph being typed into has the same words in every document size so that the "
      "number of measurements per keystroke can be compared between documents";
  BenchMetrics m;
  layout::LayoutPair pair = layout::relayout(d, m);
  const std::size_t slot = bi;
  std::string& text = d.blocks[bi].as_para()->runs[0].text;
  const std::size_t base_len = text.size();
  const std::size_t at = 20;  // inside the paragraph's first line
  std::size_t calls = 0, keys = 0;
  bool inserted = false;
  for (auto _ : state) {
    if (inserted) {
      text.erase(at, 1);
    } else {
      text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), new_line ? '\n' : 'x');
    }
    inserted = !inserted;
    m.calls = 0;
    const layout::Unchanged hint = hinted ? layout::Unchanged{bi, n - 1 - bi} : layout::Unchanged{};
    pair = layout::relayout(d, m, std::move(pair), hint);
    calls += m.calls;
    ++keys;
    const layout::Layout& lay = pair.first;
    auto caret = lay.caret(slot, at + 1, false);
    paint::Viewport view{1200, 900, 0, 1};
    if (caret) view.scroll = paint::page_top(lay, {1200, 900, 0, 1}, caret->page) - 20;
    paint::PaintState ps;
    ps.caret = caret;
    ps.focused = true;
    NullPainter p;
    benchmark::DoNotOptimize(paint::paint(lay, view, p, ps, paint::Theme::light()));
  }
  if (text.size() != base_len) text.erase(at, 1);
  state.counters["width_calls_per_key"] = static_cast<double>(calls) / static_cast<double>(keys);
  state.counters["pages"] = pair.first.pages;
}
BENCHMARK(BM_Keystroke)
    ->ArgNames({"paras", "at_end", "new_line", "hint"})
    ->ArgsProduct({{20, 2000}, {1, 0}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_LongToken(benchmark::State& state) {
  model::Doc d;
  model::Para p;
  p.runs = {model::Run::text_run(std::string(20000, 'w'))};
  d.blocks.push_back(std::move(p));
  BenchMetrics m;
  for (auto _ : state) benchmark::DoNotOptimize(layout::relayout(d, m));
  state.counters["width_calls"] = benchmark::Counter(static_cast<double>(m.calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LongToken)->Unit(benchmark::kMillisecond);

}  // namespace
