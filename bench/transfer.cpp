// Importing a 10,000-paragraph Word file through the shell (read, convert, create and open the
// document) and exporting it again through the save dialog, beside pandoc on the same file; and
// importing the same document's exported HTML page, with and without its pictures.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>

#include "doc-core/docx.h"
#include "doc-core/html_page.h"
#include "doc-core/html_write.h"
#include "long_doc.h"
#include "platform/fake_clock.h"
#include "platform/fake_dialogs.h"
#include "platform/fake_loop.h"
#include "shell/app.h"
#include "workspace.h"

namespace {

namespace fs = std::filesystem;

// The input files, written once into a temporary folder of their own. Each stream is a temporary
// that closes at the end of its statement, so the files are complete before a benchmark reads
// them.
struct Files {
  bench::TempStore ws;
  fs::path docx, html;
  Files() {
    docx = ws.dir / "long.docx";
    html = ws.dir / "long.html";
    std::ofstream(docx, std::ios::binary) << *docx::write(bench::long_doc(), {});
    std::ofstream(html, std::ios::binary) << html::to_source(bench::long_doc());
  }
};

// Built on the first call, which the benchmarks make ahead of their timed loops; the library may
// run a benchmark function several times, and later runs find the files ready.
Files& files() {
  static Files f;
  return f;
}

// A 640 × 480 picture as PNG: a gradient with a pattern that `seed` shifts, so each one differs.
std::string picture(int seed) {
  constexpr int kW = 640, kH = 480;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kW, kH);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  // Rows may be padded, so the next row starts `stride` bytes on, not necessarily 3 * kW.
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      guchar* p = px + y * stride + x * 3;
      p[0] = static_cast<guchar>(x * 255 / kW);
      p[1] = static_cast<guchar>(y * 255 / kH);
      // At x = 5, y = 3 the blue byte is 5 ^ 3 = 6 for seed 0 and 6 ^ 3 = 5 for seed 1.
      p[2] = static_cast<guchar>(((x + seed) ^ y) & 0xFF);
    }
  gchar* buf = nullptr;
  gsize len = 0;
  // The null after "1" ends the list of option pairs. The library allocates `buf`, so it is copied
  // into a string and released with g_free.
  gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", nullptr, "compression", "1", nullptr);
  std::string out(buf, len);
  g_free(buf);
  g_object_unref(pb);
  return out;
}

// The long document as the HTML export writes it, with `pictures` pictures spread over it (their
// files in the page).
fs::path page_with(int pictures) {
  const fs::path path = files().ws.dir / ("page-" + std::to_string(pictures) + ".html");
  // The name carries the number of pictures, so repeated runs with the same count reuse one page.
  if (fs::exists(path)) return path;
  model::Doc doc = bench::long_doc();
  std::map<std::string, std::string> images;
  for (int k = 0; k < pictures; ++k) {
    const std::string src = "docx-media:p" + std::to_string(k) + ".png";
    // Spaces the pictures evenly: of 20 in 10,000 blocks, picture 3 goes into block 1,500. The
    // block chosen must be a paragraph, as the result of as_para is used unchecked. With no
    // pictures the loop is not entered, so nothing divides by zero.
    model::Para& p = *doc.blocks[size_t(k) * doc.blocks.size() / size_t(pictures)].as_para();
    p.runs.push_back(model::Run::image(model::Img{src, std::nullopt, ""}, {}));
    images.emplace(src, picture(k));
  }
  std::ofstream(path, std::ios::binary) << html::to_page(doc, images);
  return path;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that does not fall between
// benchmarks, so a later one reports at least the peak of those before it in the same process.
double peak_mb(int who) {
  rusage ru{};
  getrusage(who, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// The application on the fake loop over a fresh store, answering dialogs from `dialogs`.
struct Shell {
  bench::TempStore ws;
  platform::FakeClock clock;
  platform::FakeDialogs dialogs;
  std::optional<platform::FakeLoop> loop;
  std::optional<shell::App> app;
  Shell() {
    shell::Services sv;
    sv.dialogs = &dialogs;
    app.emplace(std::move(*ws.store), clock, std::move(sv));
    loop.emplace(clock);
    loop->attach(*app);
    // Lets the start-up work finish before timing: turns the loop until nothing is ready, but at
    // most ten times, so work that keeps coming cannot hold it here.
    for (int i = 0; i < 10 && loop->turn().ready; ++i) {
    }
  }
  // The application goes while the dialogs it points to still exist. `ws` is declared first and so
  // destroyed last, which removes the folder after the application is gone.
  ~Shell() {
    app.reset();
    loop.reset();
  }
};

void BM_ImportThroughShell(benchmark::State& state) {
  const std::string path = files().docx.string();
  Shell sh;
  // All rounds import into the same store, so it gains a document with each one.
  for (auto _ : state) sh.app->import_path(path);
  state.counters["peak_MB"] = peak_mb(RUSAGE_SELF);
}
BENCHMARK(BM_ImportThroughShell)->Unit(benchmark::kMillisecond);

void BM_ImportHtmlPageThroughShell(benchmark::State& state) {
  // The page and its pictures are made here, outside the timed loop.
  const fs::path path = page_with(int(state.range(0)));
  Shell sh;
  for (auto _ : state) sh.app->import_path(path.string());
  state.counters["page_MB"] = double(fs::file_size(path)) / 1e6;
  state.counters["peak_MB"] = peak_mb(RUSAGE_SELF);
}
BENCHMARK(BM_ImportHtmlPageThroughShell)->ArgName("pictures")->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ExportThroughShell(benchmark::State& state) {
  Shell sh;
  // This untimed import leaves open the document that export_file, which takes no argument,
  // writes.
  sh.app->import_path(files().docx.string());
  const std::string out = (sh.ws.dir / "out.docx").string();
  for (auto _ : state) {
    // Each export asks for a path, so an answer is queued for every round. The path stays the
    // same, and later rounds meet the file of the first.
    sh.dialogs.path_answers.push_back(out);
    sh.app->export_file();
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(out));
  state.counters["peak_MB"] = peak_mb(RUSAGE_SELF);
}
BENCHMARK(BM_ExportThroughShell)->Unit(benchmark::kMillisecond);

bool have_pandoc() { return std::system("command -v pandoc >/dev/null 2>&1") == 0; }

void BM_PandocImport(benchmark::State& state) {
  if (!have_pandoc()) {
    state.SkipWithError("pandoc is not installed");
    return;
  }
  const std::string cmd = "pandoc -f docx -t html -o /dev/null '" + files().docx.string() + "'";
  // std::system waits for the command, so the time includes starting a shell and pandoc, and the
  // child's memory counts under RUSAGE_CHILDREN.
  for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  state.counters["peak_MB"] = peak_mb(RUSAGE_CHILDREN);
}
BENCHMARK(BM_PandocImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PandocExport(benchmark::State& state) {
  if (!have_pandoc()) {
    state.SkipWithError("pandoc is not installed");
    return;
  }
  // Pandoc starts from the HTML form of the document, so its time includes parsing that, while the
  // shell exports a document it already has open.
  const std::string cmd =
      "pandoc -f html -t docx -o '" + (files().ws.dir / "pandoc.docx").string() + "' '" + files().html.string() + "'";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  state.counters["peak_MB"] = peak_mb(RUSAGE_CHILDREN);
}
BENCHMARK(BM_PandocExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
