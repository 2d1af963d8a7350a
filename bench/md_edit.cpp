// Page editing on pages of 100 and 10,000 lines with a full undo history: typing into the
// middle of the page, Enter on a list line followed by the Backspaces that undo it, and runs
// of Backspace. Time per step should hardly depend on the page's length.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "md/md_editor.h"
#include "md/md_geometry.h"

namespace {

std::string page(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    if (i % 10 == 0) s += "## Section " + std::to_string(i) + "\n";
    else if (i % 3 == 0) s += "- a list item with a few words, number " + std::to_string(i) + "\n";
    else s += "An ordinary paragraph line with several words in it, line " + std::to_string(i) + ".\n";
  }
  return s;
}

// An editor on the page with its caret at the end of the list line nearest the middle and
// a full undo history.
md::MdEditor editor(int lines) {
  md::MdEditor ed(page(lines));
  std::size_t mid = ed.lines.size() / 2;
  while (ed.lines[mid].rfind("- ", 0) != 0) ++mid;
  ed.caret = ed.anchor = {mid, ed.lines[mid].size()};
  for (int i = 0; i < 600; ++i) ed.type_text(i % 2 ? "a" : " ");
  ed.lines.set(mid, "- a list item");
  ed.caret = ed.anchor = {mid, ed.lines[mid].size()};
  return ed;
}

void BM_Typing(benchmark::State& st) {
  auto ed = editor(static_cast<int>(st.range(0)));
  const md::Pos start = ed.caret;
  const std::string line = ed.lines[start.line];
  static const char kWords[] = "typing some words ";
  for (auto _ : st) {
    for (int i = 0; i < 1000; ++i) ed.type_text(std::string_view(&kWords[i % 18], 1));
    st.PauseTiming();
    ed.lines.set(start.line, line);
    ed.caret = ed.anchor = start;
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * 1000);
  st.counters["undo"] = static_cast<double>(ed.undo_steps.size());
}

void BM_EnterThenBackspaces(benchmark::State& st) {
  auto ed = editor(static_cast<int>(st.range(0)));
  md::GridGeometry geom;
  for (auto _ : st) {
    ed.key(geom, "Enter", {});      // continues the list
    ed.key(geom, "Backspace", {});  // removes the new marker
    ed.key(geom, "Backspace", {});  // joins back
  }
  st.SetItemsProcessed(st.iterations() * 3);
}

void BM_BackspaceRun(benchmark::State& st) {
  auto ed = editor(static_cast<int>(st.range(0)));
  md::GridGeometry geom;
  const md::Pos start = ed.caret;
  const std::string line = ed.lines[start.line] + " and some more text to remove again with backspace";
  for (auto _ : st) {
    st.PauseTiming();
    ed.lines.set(start.line, line);
    ed.caret = ed.anchor = {start.line, line.size()};
    st.ResumeTiming();
    for (int i = 0; i < 40; ++i) ed.key(geom, "Backspace", {});
  }
  st.SetItemsProcessed(st.iterations() * 40);
}

// Heap held by a page's 500 undo snapshots, each taken after a one-line edit.
void BM_UndoMemory(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    const std::size_t before = mallinfo2().uordblks;
    {
      md::MdEditor ed(page(static_cast<int>(st.range(0))));
      const std::size_t text = mallinfo2().uordblks - before;
      ed.caret = ed.anchor = {ed.lines.size() / 2, 0};
      st.ResumeTiming();
      for (int i = 0; i < 500; ++i) ed.type_text(" ");
      st.PauseTiming();
      st.counters["text_bytes"] = static_cast<double>(text);
      st.counters["undo_bytes"] = static_cast<double>(mallinfo2().uordblks - before - text);
    }
    st.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Typing)->Arg(100)->Arg(10000);
BENCHMARK(BM_EnterThenBackspaces)->Arg(100)->Arg(10000);
BENCHMARK(BM_BackspaceRun)->Arg(100)->Arg(10000);
BENCHMARK(BM_UndoMemory)->Arg(100)->Arg(10000)->Iterations(3);
