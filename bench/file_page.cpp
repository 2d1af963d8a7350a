// The file page with an 8,000 × 6,000 picture: opening it to the first fitted frame, the idle
// steps after it, zoom steps and pan frames into a 1280 × 860 window, and gdk-pixbuf's own
// scaling of the same picture.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "render/fonts.h"
#include "render/image_scale.h"
#include "render/sk_painter.h"
#include "shell/system_decoder.h"
#include "store/store.h"
#include "views/file/file_view.h"

namespace {

constexpr int kW = 8000, kH = 6000;
constexpr float kViewW = 1280 - 260, kViewH = 860;

std::vector<uint8_t> make_png() {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kW, kH);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      guchar* p = px + y * stride + x * 3;
      p[0] = static_cast<guchar>(x * 255 / kW);
      p[1] = static_cast<guchar>(y * 255 / kH);
      p[2] = static_cast<guchar>((x ^ y) & 0xFF);
    }
  gchar* buf = nullptr;
  gsize len = 0;
  gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", nullptr, "compression", "1", nullptr);
  std::vector<uint8_t> out(buf, buf + len);
  g_free(buf);
  g_object_unref(pb);
  return out;
}

struct World {
  std::string dir;
  std::optional<Store> store;
  Fonts fonts;
  std::string id;
  std::vector<uint8_t> png = make_png();
  World() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-bench-file-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::string error;
    store.emplace(*Store::open_in(dir, error));
    id = *store->create_item(store->current_space()->id, std::nullopt, "file", "big.png\n");
    store->put_blob(id, "big.png", "image/png", png);
  }
  ~World() {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  render::ImageDecoder decoder = shell::system_image_decoder();
  render::RowDecoder row_decoder = shell::system_row_decoder();
  // The context the shell gives: a large picture opens with its halvings, decoded row by row.
  ViewCtx ctx() {
    return ViewCtx{fonts, *store, id, false, nullptr, nullptr, nullptr, {}, false, &decoder, &row_decoder};
  }
};

World& world() {
  static World* w = new World();
  return *w;
}

void paint(views::file::FileView& v, ViewCtx& c, render::Image& frame) {
  static const render::ImageMap none;
  SkPainter p(frame, c.fonts, none, 1);
  v.paint(c, p, true);
}

// Milliseconds taken by one frame.
template <class F>
double timed(F&& frame) {
  const auto t0 = std::chrono::steady_clock::now();
  frame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FilePageOpenToFirstFittedFrame(benchmark::State& state) {
  World& w = world();
  render::Image frame(static_cast<int>(kViewW), static_cast<int>(kViewH));
  for (auto _ : state) {
    ViewCtx c = w.ctx();
    views::file::FileView v("big.png\n", c);
    v.resize(kViewW, kViewH);
    paint(v, c, frame);
    benchmark::DoNotOptimize(frame.px.data());
  }
}
BENCHMARK(BM_FilePageOpenToFirstFittedFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The zoom steps come after the shell's idle steps have run (arg 1: the user looks at the fitted
// picture a moment first, as the shell ticks the view whenever no input waits), or with none run
// (arg 0: the first step comes at once and decodes what the idle steps would have).
void BM_FilePageZoomStepFrame(benchmark::State& state) {
  World& w = world();
  ViewCtx c = w.ctx();
  views::file::FileView v("big.png\n", c);
  v.resize(kViewW, kViewH);
  render::Image frame(static_cast<int>(kViewW), static_cast<int>(kViewH));
  paint(v, c, frame);
  if (state.range(0))
    while (v.idle_work()) v.tick();
  int step = 0;
  double slowest = 0;
  for (auto _ : state) {
    // 30 steps in from the fit scale, then back out, one frame each.
    slowest = std::max(slowest, timed([&] {
                         v.command(c, (step++ / 30) % 2 == 0 ? "zoomIn" : "zoomOut");
                         paint(v, c, frame);
                       }));
    benchmark::DoNotOptimize(frame.px.data());
  }
  // The target holds for every frame, so the slowest one is reported beside the mean.
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_FilePageZoomStepFrame)->ArgName("idle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

// The idle steps after the first fitted frame that decode the picture at its own size: how long
// each holds the loop (the slowest), how many there are, and how long they take together.
void BM_FilePageIdleSteps(benchmark::State& state) {
  World& w = world();
  render::Image frame(static_cast<int>(kViewW), static_cast<int>(kViewH));
  double slowest = 0;
  int steps = 0;
  ViewCtx c = w.ctx();
  std::optional<views::file::FileView> v;
  for (auto _ : state) {
    state.PauseTiming();
    v.reset();
    v.emplace("big.png\n", c);
    v->resize(kViewW, kViewH);
    paint(*v, c, frame);
    state.ResumeTiming();
    steps = 0;
    while (v->idle_work()) {
      slowest = std::max(slowest, timed([&] { v->tick(); }));
      ++steps;
    }
  }
  state.counters["slowest_step_ms"] = slowest;
  state.counters["steps"] = steps;
}
BENCHMARK(BM_FilePageIdleSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilePagePanFrame(benchmark::State& state) {
  World& w = world();
  ViewCtx c = w.ctx();
  views::file::FileView v("big.png\n", c);
  v.resize(kViewW, kViewH);
  v.set_scale(std::nullopt, static_cast<float>(state.range(0)) / 100);
  render::Image frame(static_cast<int>(kViewW), static_cast<int>(kViewH));
  paint(v, c, frame);
  v.pointer_down(c, 500, 400, false, 1);
  int i = 0;
  double slowest = 0;
  for (auto _ : state) {
    const float d = (i++ % 60) < 30 ? 7.0f : -7.0f;
    slowest = std::max(slowest, timed([&] {
                         v.pointer_move(c, 500 + d * static_cast<float>(i % 30), 400 + d * static_cast<float>(i % 30));
                         paint(v, c, frame);
                       }));
    benchmark::DoNotOptimize(frame.px.data());
  }
  state.counters["slowest_ms"] = slowest;
  v.pointer_up(c, 0, 0);
}
BENCHMARK(BM_FilePagePanFrame)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(60);

// gdk-pixbuf's own scaling of the same picture to the fitted size, from decoded pixels.
void BM_GdkPixbufScaleToFit(benchmark::State& state) {
  World& w = world();
  GdkPixbufLoader* l = gdk_pixbuf_loader_new_with_type("png", nullptr);
  gdk_pixbuf_loader_write(l, w.png.data(), w.png.size(), nullptr);
  gdk_pixbuf_loader_close(l, nullptr);
  GdkPixbuf* full = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(l)));
  g_object_unref(l);
  const double s = std::min((kViewW - 48) / kW, (kViewH - 36 - 48) / kH);
  const int tw = static_cast<int>(kW * s), th = static_cast<int>(kH * s);
  for (auto _ : state) {
    GdkPixbuf* out = gdk_pixbuf_scale_simple(full, tw, th, state.range(0) ? GDK_INTERP_HYPER : GDK_INTERP_BILINEAR);
    benchmark::DoNotOptimize(out);
    g_object_unref(out);
  }
  g_object_unref(full);
}
BENCHMARK(BM_GdkPixbufScaleToFit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Our downscaled copy of the same size, for the comparison with the line above.
void BM_OwnScaleToFit(benchmark::State& state) {
  World& w = world();
  ViewCtx c = w.ctx();
  views::file::FileView v("big.png\n", c);
  const render::Image& full = v.picture();
  const double s = std::min((kViewW - 48) / kW, (kViewH - 36 - 48) / kH);
  for (auto _ : state) {
    render::Image out = render::scaled(full, static_cast<int>(kW * s), static_cast<int>(kH * s));
    benchmark::DoNotOptimize(out.px.data());
  }
}
BENCHMARK(BM_OwnScaleToFit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
