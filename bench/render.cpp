// Painting: the shaping cache, a full window frame, a caret blink, and Pango side by side.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/caret.h"
#include "render/fonts.h"
#include "render/sk_painter.h"

#include <gtk/gtk.h>

#include "platform/gtk_caret_layer.h"
#include "platform/gtk_present.h"

#ifdef VORNIC_BENCH_PANGO
#include <pango/pangocairo.h>
#endif

namespace {

// One instance serves the benchmarks here, so shaped text can carry over from one to the next. It
// is never deleted, so no destructor runs at exit.
Fonts& fonts() {
  static Fonts* f = new Fonts();
  return *f;
}

// Builds 40 lines once from a fixed seed, so all users draw the same text. The length test counts
// bytes, so accented letters weigh more than plain ones.
const std::vector<std::string>& lines() {
  static const std::vector<std::string> l = [] {
    const char* words[] = {"the",       "quick", "brown",  "fox",    "jumps", "over",    "lazy",       "dog",   "page",
                           "editor",    "caret", "frame",  "shadow", "glyph", "cluster", "Vietnamese", "tiếng", "Việt",
                           "workspace", "item",  "folder", "space",  "notes", "table",   "board"};
    std::vector<std::string> out;
    unsigned seed = 7;
    for (int i = 0; i < 40; ++i) {
      std::string s;
      while (s.size() < 90) {
        // Unsigned arithmetic wraps, and the upper bits are used because the low bits of such a
        // generator repeat quickly. Seed 7 becomes 3429651764; shifted by 16 that is 52332, and
        // modulo 25 it is 7, "dog". The 25 must match the length of words.
        seed = seed * 1103515245 + 12345;
        if (!s.empty()) s += ' ';
        s += words[(seed >> 16) % 25];
      }
      out.push_back(s);
    }
    return out;
  }();
  return l;
}

void BM_ShapeHit(benchmark::State& st) {
  Fonts& f = fonts();
  const std::string& t = lines()[0];
  // Shapes the text once before timing, so the loop measures lookups only.
  f.shape("13px sans-serif", t);
  for (auto _ : st) benchmark::DoNotOptimize(f.shape("13px sans-serif", t).width);
}
BENCHMARK(BM_ShapeHit);

void BM_ShapeMiss(benchmark::State& st) {
  Fonts& f = fonts();
  uint64_t n = 0;
  // A typical UI string, new each time.
  for (auto _ : st) {
    std::string t = "Untitled page " + std::to_string(n++);
    benchmark::DoNotOptimize(f.shape("13px sans-serif", t).width);
  }
}
BENCHMARK(BM_ShapeMiss);

void BM_ShapeMissLine(benchmark::State& st) {
  Fonts& f = fonts();
  uint64_t n = 0;
  for (auto _ : st) {
    std::string t = lines()[n % 40] + std::to_string(n);
    ++n;
    benchmark::DoNotOptimize(f.shape("13px sans-serif", t).width);
  }
}
BENCHMARK(BM_ShapeMissLine);

render::Image& picture() {
  static render::Image* im = [] {
    auto* p = new render::Image(300, 200);
    // Pixels are stored row by row, 300 to a row. The red channel wraps past 255, so x = 260 gives
    // 4; alpha is fully opaque.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        p->px[size_t(y) * 300 + x] = render::pack({uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
    return p;
  }();
  return *im;
}

// A window's worth of content: sidebar, toolbar, cards with shadows, 40 lines of text, an image.
void paint_frame(SkPainter& p) {
  p.rect("#ffffff", 0, 0, 1280, 860);
  p.rect("#f5f5f3", 0, 0, 240, 860);
  for (int i = 0; i < 24; ++i) {
    // Drawn before its label so that the text lies on top. For i = 5 the highlight spans y 176 to
    // 202, around the label's baseline at 198.
    if (i == 5) p.round_rect("rgba(26,115,232,0.12)", 8, 40 + i * 28 - 4, 224, 26, 6);
    p.text(lines()[i].substr(0, 24), "13px sans-serif", "#37352f", 20, 58 + i * 28);
  }
  p.rect("#fbfbfa", 240, 0, 1040, 44);
  p.line("#e5e5e5", 240, 44, 1280, 44, 1);
  p.text("Workspace / Notes / Painting", "bold 14px sans-serif", "#1f1f1f", 260, 28);
  // The shadow is painter state that applies to what is drawn next, so it is set just for the six
  // cards and switched off with zeros before their text.
  p.shadow("rgba(0,0,0,0.18)", 12, 3);
  for (int i = 0; i < 6; ++i) p.rect("#ffffff", 900, 70 + i * 120, 340, 100);
  p.shadow("black", 0, 0);
  for (int i = 0; i < 6; ++i) {
    p.text("Card title", "bold 15px sans-serif", "#202124", 916, 100 + i * 120);
    p.text(lines()[i].substr(0, 40), "13px sans-serif", "#5f6368", 916, 124 + i * 120);
  }
  // Limits the text column and the picture to this rectangle. The clip must be lifted before the
  // picture's border, which starts at x 556, and the caret are drawn.
  p.clip(paint::Rect{260, 60, 620, 780});
  for (int i = 0; i < 30; ++i) p.text(lines()[i + 10 < 40 ? i + 10 : i], "15px serif", "#1f1f1f", 280, 90 + i * 24);
  p.image("pic", 560, 620, 300, 200);
  p.clip(std::nullopt);
  p.stroke_round_rect("#dadce0", 556, 616, 308, 208, 8, 1);
  p.caret("#1a73e8", 600.5f, 74, 2, 20);
}

// Each iteration paints over the same frame with a new painter. The marks are taken after
// painting, since the caret is recorded during it, and caret::build needs the finished pixels to
// make the patch. The texts repeat, so later iterations can find them already shaped.
void BM_FullFrame(benchmark::State& st) {
  render::Image frame(1280, 860);
  render::ImageMap images;
  images.emplace("pic", picture());
  for (auto _ : st) {
    SkPainter p(frame, fonts(), images, 1);
    paint_frame(p);
    auto marks = p.take_marks();
    benchmark::DoNotOptimize(caret::build(frame, marks));
    fonts().end_frame();
  }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

// A blink on the plain path: the lit or dark patch copied into the frame, no repaint.
void BM_CaretBlink(benchmark::State& st) {
  render::Image frame(1280, 860, 0xFFFFFFFF);
  render::ImageMap images;
  // Declared outside the block so that it outlives the painter; the loop needs only its rectangle
  // and its lit and dark pixels. It is read without a check, so it relies on the caret drawn
  // below.
  std::optional<caret::Blink> blink;
  {
    SkPainter p(frame, fonts(), images, 1);
    p.caret("#1a73e8", 600.5f, 74, 2, 20);
    blink = caret::build(frame, p.take_marks());
  }
  bool lit = false;
  for (auto _ : st) {
    lit = !lit;
    caret::copy_in(frame, blink->patch, lit ? blink->lit : blink->dark);
    // Makes the compiler treat the copied pixels as used, so the copy cannot be optimised away.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaretBlink);

// A blink with the caret layer under a display: one show or hide, and GTK redrawing only the
// patch, until the X server has it.
void BM_CaretBlinkLayer(benchmark::State& st) {
  // gtk_init_check reports failure instead of ending the process, so the other benchmarks still
  // run without a display.
  if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) {
    st.SkipWithError("no display");
    return;
  }
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, 1280, 860);
  gtk_container_add(GTK_CONTAINER(win), area);
  render::Image frame(1280, 860, 0xFFFFFFFF);
  render::ImageMap images;
  images.emplace("pic", picture());
  std::optional<caret::Blink> blink;
  {
    SkPainter p(frame, fonts(), images, 1);
    paint_frame(p);
    blink = caret::build(frame, p.take_marks());
  }
  {
    // The inner block ends the presenter and the layer before the window that holds their widget
    // is destroyed.
    auto present = platform::GtkPresent::create(area);
    auto layer = platform::GtkCaretLayer::create(area);
    gtk_widget_show_all(win);
    present->present(frame.px.data(), 1280, 860, 1, {});
    const caret::Patch& r = blink->patch;
    layer->set(blink->lit, platform::DeviceRect{r.x, r.y, r.w, r.h}, true, 1);
    // Handles pending events without blocking, so the window's first draws can happen before the
    // draw count is read below.
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    bool lit = true;
    uint64_t frames = present->draws();
    for (auto _ : st) {
      lit = !lit;
      layer->show(lit);
      // Drawing happens inside the main loop, so the target is one draw beyond the count read
      // after the toggle. The loop then blocks for events until that draw has run.
      uint64_t want = present->draws() + 1;
      while (present->draws() < want) g_main_context_iteration(nullptr, TRUE);
      gdk_display_sync(gdk_display_get_default());
    }
    // Each blink redraws the frame only inside the patch's rectangle.
    st.counters["patch_px"] = double(blink->patch.w) * blink->patch.h;
    // Average draws per blink: 1 means each toggle cost a single draw, while 200 draws over 100
    // iterations would give 2.
    st.counters["draws"] = double(present->draws() - frames) / double(st.iterations());
  }
  gtk_widget_destroy(win);
}
BENCHMARK(BM_CaretBlinkLayer)->Unit(benchmark::kMicrosecond);

// The same 40 lines shaped afresh and drawn into a 1280 × 1000 image, by us and by Pango.
void BM_OursShapeDraw(benchmark::State& st) {
  render::Image frame(1280, 1000);
  render::ImageMap images;
  uint64_t n = 0;
  for (auto _ : st) {
    SkPainter p(frame, fonts(), images, 1);
    std::string tag = std::to_string(n++);
    for (int i = 0; i < 40; ++i) p.text(lines()[i] + tag, "13px sans-serif", "#1f1f1f", 10, 20 + i * 24);
  }
}
BENCHMARK(BM_OursShapeDraw)->Unit(benchmark::kMicrosecond);

// The texts carry no changing suffix, so after the first iteration shaping comes from the cache
// and the time is mostly drawing.
void BM_OursDrawCached(benchmark::State& st) {
  render::Image frame(1280, 1000);
  render::ImageMap images;
  for (auto _ : st) {
    SkPainter p(frame, fonts(), images, 1);
    for (int i = 0; i < 40; ++i) p.text(lines()[i], "13px sans-serif", "#1f1f1f", 10, 20 + i * 24);
  }
}
BENCHMARK(BM_OursDrawCached)->Unit(benchmark::kMicrosecond);

#ifdef VORNIC_BENCH_PANGO
// Draws the same lines at the same places as the benchmarks above. With fresh set, a counter is
// added to each line so its text changes every iteration; otherwise the text stays the same,
// though a new layout is still made for each line.
void pango_lines(benchmark::State& st, bool fresh) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 1000);
  // The px suffix gives an absolute size, matching the 13px used above; a bare number would mean
  // points.
  PangoFontDescription* desc = pango_font_description_from_string("sans-serif 13px");
  uint64_t n = 0;
  for (auto _ : st) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0x1f / 255.0, 0x1f / 255.0, 0x1f / 255.0);
    std::string tag = fresh ? std::to_string(n++) : std::string();
    for (int i = 0; i < 40; ++i) {
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, desc);
      std::string t = lines()[i] + tag;
      pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
      cairo_move_to(cr, 10, 20 + i * 24 - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    cairo_destroy(cr);
  }
  pango_font_description_free(desc);
  cairo_surface_destroy(s);
}
void BM_PangoShapeDraw(benchmark::State& st) { pango_lines(st, true); }
void BM_PangoDrawSameText(benchmark::State& st) { pango_lines(st, false); }
BENCHMARK(BM_PangoShapeDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PangoDrawSameText)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
