// Editing cost against document length: typing at the end and at the start of a document, and
// formatting commands spread over it. Compare the 2,000-paragraph runs with the 20-paragraph ones.
#include <benchmark/benchmark.h>

#include "doc-core/edit.h"

namespace {

model::Doc make_doc(std::size_t paras) {
  model::Doc d;
  model::Marks b;
  b.bold = true;
  for (std::size_t i = 0; i < paras; ++i) {
    model::Para p;
    p.runs = {model::Run::text_run("Paragraph " + std::to_string(i) + " holds a sentence of body text, "),
              model::Run::text_run("some of it bold", b), model::Run::text_run(", and an ending.")};
    d.blocks.emplace_back(std::move(p));
  }
  return d;
}

void type_chars(benchmark::State& state, bool at_end) {
  const model::Doc base = make_doc(static_cast<std::size_t>(state.range(0)));
  const model::Marks marks;
  model::Doc d;
  for (auto _ : state) {
    state.PauseTiming();
    d = base;  // the previous copy is freed here, outside the timing
    state.ResumeTiming();
    model::Pos caret = at_end ? d.end() : model::Pos{0, 0};
    for (int i = 0; i < 1000; ++i) caret = edit::insert_text(d, caret, i % 7 == 6 ? " " : "x", marks);
    benchmark::DoNotOptimize(caret);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_TypeAtEnd(benchmark::State& state) { type_chars(state, true); }
void BM_TypeAtStart(benchmark::State& state) { type_chars(state, false); }

void BM_Format(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const model::Doc base = make_doc(n);
  model::Doc d;
  for (auto _ : state) {
    state.PauseTiming();
    d = base;  // the previous copy is freed here, outside the timing
    state.ResumeTiming();
    for (std::size_t i = 0; i < 300; ++i) {
      std::size_t s = (i * 7919) % n;  // paragraphs spread over the whole document
      model::Pos a{s, 5}, b{s, 30};
      switch (i % 8) {
        case 0: {
          edit::MarkPatch p;
          p.bold = true;
          edit::set_marks(d, a, b, p);
          break;
        }
        case 1: {
          edit::MarkPatch p;
          p.color = std::optional<std::string>{"#c00"};
          edit::set_marks(d, a, b, p);
          break;
        }
        case 2: edit::set_align(d, a, b, model::Align::Center); break;
        case 3: edit::indent(d, a, b, 1); break;
        case 4: edit::set_type(d, a, b, model::PType::H2); break;
        case 5: edit::toggle_list(d, a, b, model::ListKind::bullet); break;
        case 6: edit::set_line_height(d, a, b, 1.5f); break;
        case 7: benchmark::DoNotOptimize(edit::range_marks(d, a, b)); break;
      }
    }
    benchmark::DoNotOptimize(d.blocks.data());
  }
  state.SetItemsProcessed(state.iterations() * 300);
}

}  // namespace

BENCHMARK(BM_TypeAtEnd)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAtStart)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Format)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
