// The program's start on a workspace of 5,000 items in 500 folders: the time from start to the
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
    small_page = bench::fill_workspace(*s, sp->id, 2000)[kItems / 2];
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

std::string program() { return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "vornic").string(); }

// A private display for the runs.
struct Display {
  pid_t pid = -1;
  std::string name;
  Display() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    std::string num;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (!num.empty()) name = ":" + num;
  }
  ~Display() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Run {
  double first_frame_ms = -1;
  long rss_kb = -1;
};

// Starts the program, reads its timing lines until the first frame, optionally waits and
// reads its resident memory, then kills it.
Run run_program(const std::string& display, bool measure_memory) {
  Run out;
  int err[2];
  if (pipe(err) != 0) return out;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    close(err[0]);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("VORNIC_DATA", workspace().folder.c_str(), 1);
    setenv("VORNIC_PROF", "", 1);
    setenv("VORNIC_LANG", "en", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    std::string p = program();
    execl(p.c_str(), p.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char buf[4096];
  const std::string mark = "[prof] first frame ";
  while (true) {
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    size_t at = text.find(mark);
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      out.first_frame_ms = std::atof(text.c_str() + at + mark.size());
      break;
    }
  }
  if (measure_memory && out.first_frame_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ifstream st("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(st, line))
      if (line.rfind("VmRSS:", 0) == 0) out.rss_kb = std::atol(line.c_str() + 6);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(err[0]);
  return out;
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
    Run r = run_program(d.name, false);
    if (r.first_frame_ms < 0) {
      state.SkipWithError("no first frame line");
      return;
    }
    worst = std::max(worst, r.first_frame_ms);
    state.SetIterationTime(r.first_frame_ms / 1000);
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
    Run r = run_program(d.name, true);
    rss = std::max(rss, r.rss_kb);
    first = r.first_frame_ms;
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
