// The program's start on a workspace of 5,000 notes of 20 KB in 500 folders: the time from start to the
// first presented frame, as the program's own "[prof] first frame" line gives it (real program,
// its own Xvfb display), the resident memory with a 1 MB page open, and the application's start
// without a window system (store, sidebar, fonts, opening the item and the first frame).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake_clock.h"
#include "platform/fake_loop.h"
#include "program.h"
#include "shell/app.h"
#include "store/store.h"
#include "workspace.h"

namespace fs = std::filesystem;

namespace {

using bench::kItems;
using bench::page_text;

void set_meta(Store& s, const std::string& k, const std::string& v) {
  std::string sql =
      "INSERT INTO meta (k, v) VALUES ('" + k + "', '" + v + "') ON CONFLICT(k) DO UPDATE SET v = excluded.v";
  sqlite3_exec(test_connection(s), sql.c_str(), nullptr, nullptr, nullptr);
}

struct Workspace {
  std::string folder;
  std::string small_page, big_page;

  Workspace() {
    std::string tmpl = (fs::temp_directory_path() / "vornic-bench-shell-XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    std::string err;
    auto s = Store::open_in(folder, err);
    if (!s) std::abort();
    auto sp = s->current_space();
    small_page = bench::fill_workspace(*s, sp->id, 20 * 1024)[kItems / 2];
    big_page = *s->create_item(sp->id, std::nullopt, "note", page_text(-1, 1 << 20));
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void reopen(const std::string& id) {
    std::string err;
    auto s = Store::open_in(folder, err);
    set_meta(*s, "last", id);
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

using bench::Display;
using bench::program;

bench::Run run_program(const std::string& display, bool measure_memory) {
  return bench::run_program(display, workspace().folder, "[prof] first frame ", measure_memory);
}

void BM_StartToFirstFrame(benchmark::State& state) {
  Display d;
  if (d.name.empty() || !fs::exists(program())) {
    state.SkipWithError("needs Xvfb and the built program");
    return;
  }
  workspace().reopen(workspace().small_page);
  double worst = 0;
  for (auto _ : state) {
    bench::Run r = run_program(d.name, false);
    if (r.value_ms < 0) {
      state.SkipWithError("no first frame line");
      return;
    }
    worst = std::max(worst, r.value_ms);
    state.SetIterationTime(r.value_ms / 1000);
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ResidentWithAOneMegabytePage(benchmark::State& state) {
  Display d;
  if (d.name.empty() || !fs::exists(program())) {
    state.SkipWithError("needs Xvfb and the built program");
    return;
  }
  workspace().reopen(workspace().big_page);
  long rss = 0;
  double first = 0;
  for (auto _ : state) {
    bench::Run r = run_program(d.name, true);
    rss = std::max(rss, r.rss_kb);
    first = r.value_ms;
  }
  state.counters["rss_MB"] = static_cast<double>(rss) / 1024;
  state.counters["first_frame_ms"] = first;
}
BENCHMARK(BM_ResidentWithAOneMegabytePage)->Iterations(3)->Unit(benchmark::kMillisecond);

// The application's own start over the same workspace, on the fake loop: store, sidebar tree,
// fonts, opening the last item and painting the first frame.
void BM_AppStartHeadless(benchmark::State& state) {
  workspace().reopen(state.range(0) ? workspace().big_page : workspace().small_page);
  platform::FakeClock clock;
  for (auto _ : state) {
    std::string err;
    auto s = Store::open_in(workspace().folder, err);
    platform::FakeLoop loop(clock);
    shell::App app(std::move(*s), clock);
    loop.attach(app);
    for (int i = 0; i < 10 && loop.turn().ready; ++i) {
    }
    benchmark::DoNotOptimize(app.title_line());
  }
}
BENCHMARK(BM_AppStartHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
