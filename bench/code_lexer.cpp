// Colouring a 50,000-line script: from the top, and again after one keystroke.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "views/code/code_view.h"

using namespace views::code;

namespace {

std::string big_script() {
  static const char* block[] = {
      "// helper for the list view",
      "export async function load(items, opts = {}) {",
      "  const out = [];",
      "  for (let i = 0; i < items.length; i++) {",
      "    if (items[i].done === true && opts.skip) continue;",
      "    out.push(`item ${i}: ${items[i].name}`);",
      "  }",
      "  /* keep the order stable */",
      "  return out.sort((a, b) => a.localeCompare(b, 'vi'));",
      "}",
  };
  std::string s;
  for (int i = 0; i < 5000; ++i)
    for (auto line : block) (s += line) += '\n';
  return s;
}

const std::string& text() {
  static const std::string t = [] {
    std::string s = big_script();
    // The same file for the side-by-side run against another highlighter.
    if (const char* out = std::getenv("VORNIC_BENCH_JS_OUT")) std::ofstream(out) << s;
    return s;
  }();
  return t;
}

size_t colour(CodeView& v, size_t first, size_t count) {
  size_t spans = 0;
  St st = v.state_at(first);
  for (size_t i = first; i < first + count && i < v.lines.size(); ++i) {
    Lexed l = lex_line(v.lines[i], st);
    spans += l.spans.size();
    st = l.end;
    if (v.states.size() == i + 1) v.states.push_back(st);
  }
  return spans;
}

void BM_ColourWholeFile(benchmark::State& state) {
  CodeView base = CodeView::build(Kind::Script, Lang::Js, text(), true);
  for (auto _ : state) {
    CodeView v = base;
    benchmark::DoNotOptimize(colour(v, 0, v.lines.size()));
  }
  state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_ColourWholeFile)->Unit(benchmark::kMillisecond);

// One keystroke at line 25,000 with that screen visible, after the file has been coloured once.
void BM_KeystrokeMidFile(benchmark::State& state) {
  CodeView v = CodeView::build(Kind::Script, Lang::Js, text(), true);
  colour(v, 0, v.lines.size());
  for (auto _ : state) {
    v.caret = v.anchor = {25000, 4};
    v.insert_raw("x");
    benchmark::DoNotOptimize(colour(v, 24980, 60));
  }
}
BENCHMARK(BM_KeystrokeMidFile)->Unit(benchmark::kMicrosecond);

// Typing "/*" on line 0 turns the rest of the file into a comment; the top screen is re-coloured.
void BM_OpenCommentAtTop(benchmark::State& state) {
  CodeView base = CodeView::build(Kind::Script, Lang::Js, text(), true);
  colour(base, 0, base.lines.size());
  for (auto _ : state) {
    state.PauseTiming();
    CodeView v = base;
    state.ResumeTiming();
    v.caret = v.anchor = {0, 0};
    v.insert_raw("/*");
    benchmark::DoNotOptimize(colour(v, 0, 60));
  }
}
BENCHMARK(BM_OpenCommentAtTop)->Unit(benchmark::kMicrosecond);

}  // namespace
