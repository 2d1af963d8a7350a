// Opening a mind map whose central idea holds 20 MB of text, and a whiteboard with one sticky note
// of 20 MB, to the first frame: the view built from the stored text as the shell builds it, sized
// and painted once. The peak memory of the same work is read from a fresh child process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "render/fonts.h"
#include "render/image.h"
#include "render/sk_painter.h"
#include "store/store.h"
#include "views/board/doc.h"
#include "views/open.h"

namespace {

constexpr size_t kText = 20u << 20;

std::string words() {
  std::string t;
  t.reserve(kText + 64);
  while (t.size() < kText) t += "lorem ipsum dolor sit amet Tiếng Việt có dấu consectetur adipiscing elit ";
  return t;
}

const std::string& mindmap_source() {
  static const std::string s = "# " + words() + "\n- First branch\n- Second branch\n";
  return s;
}

const std::string& board_source() {
  static const std::string s = [] {
    namespace bd = views::board::doc;
    bd::Doc d;
    bd::Node n = bd::mk({{"id", "100000000001"}, {"type", "sticky"}});
    n.set_num("x", 0);
    n.set_num("y", 0);
    n.set_num("w", 160);
    n.set_num("h", 160);
    n.set_str("color", "yellow");
    n.set_str("text", words());
    d.nodes.push_back(std::move(n));
    return bd::serialize(d);
  }();
  return s;
}

struct TempStore {
  std::string dir;
  std::optional<Store> store;
  TempStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-bench-huge-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    std::string err;
    store = Store::open_in(dir, err);
    if (!store) throw std::runtime_error(err);
  }
  ~TempStore() {
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// Builds the view of `kind` from its source, sizes it to the window's content area and paints
// one frame.
void first_frame(Fonts& fonts, Store& store, const char* kind, const std::string& source) {
  ViewCtx ctx{fonts, store, "100000000000"};
  std::unique_ptr<View> v = views::open(kind, source, ctx);
  if (!v) throw std::runtime_error("no view");
  v->resize(1040, 820);
  render::Image frame(1040, 820);
  render::ImageMap images;
  SkPainter p(frame, fonts, images, 1);
  v->paint(ctx, p, true);
  benchmark::DoNotOptimize(p.take_marks());
  fonts.end_frame();
}

// The peak resident memory, in MB, of a child that opens the view once with fonts of its own.
double child_peak_mb(const char* kind, const std::string& source) {
  const pid_t pid = fork();
  if (pid == 0) {
    {
      Fonts fonts;
      TempStore ts;
      first_frame(fonts, *ts.store, kind, source);
    }
    _exit(0);
  }
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void open_to_first_frame(benchmark::State& st, const char* kind, const std::string& source) {
  TempStore ts;
  for (auto _ : st) {
    st.PauseTiming();
    auto fonts = std::make_unique<Fonts>();
    st.ResumeTiming();
    first_frame(*fonts, *ts.store, kind, source);
    st.PauseTiming();
    fonts.reset();
    st.ResumeTiming();
  }
  st.counters["peak_MB"] = child_peak_mb(kind, source);
  st.counters["text_MB"] = static_cast<double>(source.size()) / (1 << 20);
}

void BM_HugeIdeaFirstFrame(benchmark::State& st) { open_to_first_frame(st, "mindmap", mindmap_source()); }
BENCHMARK(BM_HugeIdeaFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HugeStickyFirstFrame(benchmark::State& st) { open_to_first_frame(st, "board", board_source()); }
BENCHMARK(BM_HugeStickyFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
