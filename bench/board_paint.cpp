// Painting a large whiteboard, and the pointer work on it: hover, marquee, dragging a node with
// elbow connectors, and wrapping long sticky-note texts (beside Pango as a floor).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

#include "big_board.h"
#include "render/fonts.h"
#include "render/sk_painter.h"
#include "store/store.h"
#include "views/board/board_view.h"

#ifdef VORNIC_BENCH_PANGO
#include <pango/pangocairo.h>
#endif

using namespace views::board;

namespace {

Fonts& fonts() {
  static Fonts* f = new Fonts();
  return *f;
}

using bench::kWords;

const std::string& board_text() {
  static const std::string t = bench::big_board();
  return t;
}

// zoom 1 looks at the top-left corner, 0.25 at a quarter of the board, 0.1 at all of it.
void frame(benchmark::State& st, bool cold) {
  float zoom = static_cast<float>(st.range(0)) / 100;
  render::Image img(1280, 860);
  render::ImageMap images;
  std::unique_ptr<BoardView> v;
  auto make = [&] {
    v = std::make_unique<BoardView>(board_text(), false);
    v->resize(1280, 860);
    SkPainter warm(img, fonts(), images, 1);
    v->paint_all(fonts(), warm, false);  // the first frame fits; the camera is set after it
    v->set_pan({20, 20});
    v->zoom_at(20, 20, zoom / v->zoom());
  };
  make();
  for (auto _ : st) {
    if (cold) {
      st.PauseTiming();
      make();
      fonts().end_frame();
      st.ResumeTiming();
    }
    SkPainter p(img, fonts(), images, 1);
    v->paint_all(fonts(), p, false);
    fonts().end_frame();
  }
}
void BM_BoardFrameSteady(benchmark::State& st) { frame(st, false); }
void BM_BoardFrameCold(benchmark::State& st) { frame(st, true); }
BENCHMARK(BM_BoardFrameSteady)->Arg(100)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrameCold)->Arg(100)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

// The big board in a 1280 × 860 frame, its first frame painted, the camera at a zoom with the
// view's corner at a board point.
struct PaintedBoard {
  render::Image img{1280, 860};
  render::ImageMap images;
  BoardView v{board_text(), false};
  PaintedBoard(float zoom, Pt corner) {
    v.resize(1280, 860);
    paint();
    v.set_pan(corner);
    v.zoom_at(corner.x, corner.y, zoom / v.zoom());
  }
  void paint() {
    SkPainter p(img, fonts(), images, 1);
    v.paint_all(fonts(), p, false);
    fonts().end_frame();
  }
};

// A frame after the camera moved by a pixel: the kept layer is moved and the column it uncovered
// is painted from the nodes' kept text.
void BM_BoardFramePan(benchmark::State& st) {
  PaintedBoard b(static_cast<float>(st.range(0)) / 100, {20, 20});
  b.paint();
  int k = 0;
  uint64_t shaped = 0;
  for (auto _ : st) {
    b.v.scroll_by((k++ % 2) ? 1.0f : -1.0f, 0);
    const uint64_t before = fonts().glyph_counter();
    b.paint();
    const uint64_t after = fonts().glyph_counter();
    shaped += after >= before ? after - before : after;  // the count starts again when the cache is dropped
  }
  // Glyphs shaped anew per frame: none when every text is kept.
  st.counters["shaped_glyphs"] = benchmark::Counter(static_cast<double>(shaped), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoardFramePan)->Arg(100)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);

#ifdef VORNIC_BENCH_PANGO
// The same visible sticky notes drawn with plain cairo and Pango: rounded paper and wrapped text.
void BM_BoardFramePangoFloor(benchmark::State& st) {
  float zoom = static_cast<float>(st.range(0)) / 100;
  BoardView v(board_text(), false);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 860);
  PangoFontDescription* desc = pango_font_description_from_string("sans-serif 16px");
  float x0 = -20 / zoom, y0 = -20 / zoom, x1 = x0 + 1280 / zoom, y1 = y0 + 860 / zoom;
  for (auto _ : st) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.95);
    cairo_paint(cr);
    cairo_translate(cr, 20, 20);
    cairo_scale(cr, zoom, zoom);
    for (const doc::Node& n : v.doc().nodes) {
      if (n.ty() == "connector") continue;
      if (!(n.x() < x1 && x0 < n.x() + n.w() && n.y() < y1 && y0 < n.y() + n.h())) continue;
      cairo_new_path(cr);
      cairo_rectangle(cr, n.x(), n.y(), n.w(), n.h());
      cairo_set_source_rgb(cr, 1, 0.9, 0.56);
      cairo_fill(cr);
      std::string t = n.text("text");
      if (t.empty()) continue;
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, desc);
      pango_layout_set_width(layout, static_cast<int>((n.w() - 28) * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
      cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
      cairo_move_to(cr, n.x() + 14, n.y() + 14);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    cairo_destroy(cr);
  }
  pango_font_description_free(desc);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_BoardFramePangoFloor)->Arg(100)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);

// The floor of a pan frame: the same visible notes drawn with cairo and Pango layouts made once
// at the frame's scale and kept, the camera a pixel away each frame, so a frame only draws. The
// layouts are not updated to each frame's context: pango_cairo_update_layout lays a layout out
// again on every call, and a pan changes nothing a layout depends on.
void BM_BoardFramePangoKeptLayouts(benchmark::State& st) {
  float zoom = static_cast<float>(st.range(0)) / 100;
  BoardView v(board_text(), false);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 860);
  PangoFontDescription* desc = pango_font_description_from_string("sans-serif 16px");
  cairo_t* made = cairo_create(s);
  cairo_scale(made, zoom, zoom);
  struct Kept {
    const doc::Node* n;
    PangoLayout* layout;
  };
  std::vector<Kept> kept;
  float x0 = -40 / zoom, y0 = -40 / zoom, x1 = x0 + 1300 / zoom, y1 = y0 + 880 / zoom;
  for (const doc::Node& n : v.doc().nodes) {
    if (n.ty() == "connector") continue;
    if (!(n.x() < x1 && x0 < n.x() + n.w() && n.y() < y1 && y0 < n.y() + n.h())) continue;
    std::string t = n.text("text");
    PangoLayout* layout = nullptr;
    if (!t.empty()) {
      layout = pango_cairo_create_layout(made);
      pango_layout_set_font_description(layout, desc);
      pango_layout_set_width(layout, static_cast<int>((n.w() - 28) * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
    }
    kept.push_back({&n, layout});
  }
  int k = 0;
  for (auto _ : st) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.95);
    cairo_paint(cr);
    cairo_translate(cr, 20 + (k++ % 2), 20);
    cairo_scale(cr, zoom, zoom);
    for (const Kept& e : kept) {
      const doc::Node& n = *e.n;
      cairo_new_path(cr);
      cairo_rectangle(cr, n.x(), n.y(), n.w(), n.h());
      cairo_set_source_rgb(cr, 1, 0.9, 0.56);
      cairo_fill(cr);
      if (!e.layout) continue;
      cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
      cairo_move_to(cr, n.x() + 14, n.y() + 14);
      pango_cairo_show_layout(cr, e.layout);
    }
    cairo_destroy(cr);
  }
  for (const Kept& e : kept)
    if (e.layout) g_object_unref(e.layout);
  cairo_destroy(made);
  pango_font_description_free(desc);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_BoardFramePangoKeptLayouts)->Arg(100)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);
#endif

// --- pointer work ------------------------------------------------------------------------------

// A scratch store for the view context the pointer calls take.
struct BenchStore {
  std::string dir = std::filesystem::temp_directory_path() / ("vornic-bench-" + std::to_string(getpid()));
  std::optional<Store> store;
  BenchStore() {
    std::filesystem::create_directories(dir);
    std::string err;
    store = Store::open_in(dir, err);
  }
  ~BenchStore() {
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

std::unique_ptr<BoardView> camera_board() {
  auto v = std::make_unique<BoardView>(board_text(), false);
  v->resize(1280, 860);
  v->set_pan({0, 0});
  return v;
}

void BM_HoverEmptyCanvas(benchmark::State& st) {
  auto v = camera_board();
  // A point between notes: the full hit test runs and finds nothing.
  float x = 190, y = 190;
  for (auto _ : st) benchmark::DoNotOptimize(v->hit(fonts(), x, y));
}
BENCHMARK(BM_HoverEmptyCanvas)->Unit(benchmark::kMicrosecond);

void BM_MarqueeMove(benchmark::State& st) {
  auto v = camera_board();
  v->zoom_at(0, 0, 0.1f);
  v->set_pan({20, 20});  // the press lands on empty board left of the first notes
  BenchStore bs;
  ViewCtx ctx{fonts(), *bs.store, "", false};
  // A marquee from the corner across the whole board, one move per iteration.
  v->pointer_down(ctx, 1, 1, false, 1);
  int i = 0;
  for (auto _ : st) {
    float f = static_cast<float>(i++ % 100) / 100;
    v->pointer_move(ctx, 1 + f * 1200, 1 + f * 800);
  }
  if (!std::holds_alternative<drag::Marquee>(*v->current_drag())) st.SkipWithError("not a marquee");
  v->pointer_up(ctx, 1, 1);
}
BENCHMARK(BM_MarqueeMove)->Unit(benchmark::kMillisecond);

// One drag frame: a note with 100 elbow connectors to its neighbours is dragged a pixel, and
// every connector is routed again as the frame draws them.
void BM_DragFrameWithElbows(benchmark::State& st) {
  doc::Doc d = *doc::parse(board_text());
  for (int i = 0; i < 100; ++i) {
    doc::Node c = doc::mk({{"id", "e" + std::to_string(i)}, {"type", "connector"}, {"style", "elbow"}});
    c.set("from", doc::Json{{"node", "100000000000"}});
    c.set("to", doc::Json{{"node", std::to_string(100000000001 + i)}});
    d.nodes.push_back(std::move(c));
  }
  BoardView v(doc::serialize(d), false);
  v.resize(1280, 860);
  v.set_pan({0, 0});
  BenchStore bs;
  ViewCtx ctx{fonts(), *bs.store, "", false};
  v.pointer_down(ctx, 80, 80, false, 1);
  v.pointer_move(ctx, 90, 80);
  int k = 0;
  for (auto _ : st) {
    v.pointer_move(ctx, static_cast<float>(90 + (++k % 2)), 80);
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(v.route(*v.node("e" + std::to_string(i))));
  }
  if (!std::holds_alternative<drag::Move>(*v.current_drag())) st.SkipWithError("not a move");
  v.pointer_up(ctx, 90, 80);
}
BENCHMARK(BM_DragFrameWithElbows)->Unit(benchmark::kMillisecond);

// One painted drag frame with the whole board in view: a note moves a pixel and every node is
// painted; the text of the nodes that did not move stays kept.
void BM_DragFramePaintAll(benchmark::State& st) {
  PaintedBoard b(0.1f, {0, 0});
  BenchStore bs;
  ViewCtx ctx{fonts(), *bs.store, "", false};
  b.v.pointer_down(ctx, 8, 8, false, 1);  // the first note
  b.v.pointer_move(ctx, 10, 8);
  int k = 0;
  for (auto _ : st) {
    b.v.pointer_move(ctx, static_cast<float>(10 + (++k % 2)), 8);
    b.paint();
  }
  if (!std::holds_alternative<drag::Move>(*b.v.current_drag())) st.SkipWithError("not a move");
  b.v.pointer_up(ctx, 10, 8);
}
BENCHMARK(BM_DragFramePaintAll)->Unit(benchmark::kMillisecond);

// One painted drag frame at zoom 1: a note moves a pixel; the rest of the board stays as the
// kept layer shows it.
void BM_DragFramePaintZoom1(benchmark::State& st) {
  PaintedBoard b(1.0f, {0, 0});
  BenchStore bs;
  ViewCtx ctx{fonts(), *bs.store, "", false};
  b.v.pointer_down(ctx, 80, 80, false, 1);  // the first note
  b.v.pointer_move(ctx, 90, 80);
  int k = 0;
  for (auto _ : st) {
    b.v.pointer_move(ctx, static_cast<float>(90 + (++k % 2)), 80);
    b.paint();
  }
  if (!std::holds_alternative<drag::Move>(*b.v.current_drag())) st.SkipWithError("not a move");
  b.v.pointer_up(ctx, 90, 80);
}
BENCHMARK(BM_DragFramePaintZoom1)->Unit(benchmark::kMillisecond);

// The arrow key as the shell hands it to the view at the board's fitted zoom (the whole board in
// view), then the frame: one selected note moves by a pixel.
void BM_NudgeFrameFitted(benchmark::State& st) {
  BoardView v(board_text(), false);
  render::Image img(1280, 860);
  render::ImageMap images;
  BenchStore bs;
  ViewCtx ctx{fonts(), *bs.store, "", false};
  v.resize(1280, 860);
  auto paint = [&] {
    v.resize(1280, 860);  // as the shell does before each frame
    SkPainter p(img, fonts(), images, 1);
    v.paint(ctx, p, false);
    fonts().end_frame();
  };
  paint();  // fits the board
  v.select({v.doc().nodes[40].id()});
  paint();
  int k = 0;
  for (auto _ : st) {
    v.key(ctx, (k++ % 2) ? "ArrowLeft" : "ArrowRight", Mods{});
    paint();
  }
  st.counters["zoom"] = v.zoom();
}
BENCHMARK(BM_NudgeFrameFitted)->Unit(benchmark::kMillisecond);

// 1,000 sticky-note texts of 2,000 characters, in paragraphs of about 40 words.
const std::vector<std::string>& long_texts() {
  static const std::vector<std::string> t = [] {
    std::mt19937 rng(5);
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i) {
      std::string s;
      size_t chars = 0;
      auto add = [&](std::string_view piece) {
        for (char c : piece) {
          bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
          if (starts && chars == 2000) return;
          chars += starts;
          s += c;
        }
      };
      while (chars < 2000) {
        if (!s.empty()) add(rng() % 40 == 0 ? "\n" : " ");
        add(kWords[rng() % 18]);
      }
      out.push_back(std::move(s));
    }
    return out;
  }();
  return t;
}

constexpr const char* kStickyFont = "13px sans-serif";
constexpr float kStickySize = 13, kStickyWidth = 132;

void BM_WrapStickyTexts(benchmark::State& st) {
  size_t lines = 0;
  for (auto _ : st) {
    lines = 0;
    for (const std::string& t : long_texts()) lines += wrap(fonts(), kStickyFont, t, kStickyWidth).size();
    fonts().end_frame();
  }
  st.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapStickyTexts)->Unit(benchmark::kMillisecond);

#ifdef VORNIC_BENCH_PANGO
// Pango set to measure as our shaper does: the same font at the same absolute size in px, glyph
// positions left fractional (Pango rounds each to a whole pixel by default, which makes its lines
// narrower or wider by several pixels), unhinted metrics, and no hyphen added where a word is
// broken inside (our lines never gain one).
struct PangoWrap {
  PangoContext* ctx = nullptr;
  PangoFontDescription* desc = nullptr;
  PangoAttrList* attrs = nullptr;

  PangoWrap() {
    ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_context_set_round_glyph_positions(ctx, FALSE);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
    desc = pango_font_description_new();
    pango_font_description_set_family(desc, "sans-serif");
    pango_font_description_set_absolute_size(desc, kStickySize * PANGO_SCALE);
    attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  }
  ~PangoWrap() {
    pango_attr_list_unref(attrs);
    pango_font_description_free(desc);
    g_object_unref(ctx);
  }
  PangoWrap(const PangoWrap&) = delete;
  PangoWrap& operator=(const PangoWrap&) = delete;

  // The text wrapped word-char at the sticky width; the caller unrefs it.
  PangoLayout* layout(const std::string& t) const {
    PangoLayout* l = pango_layout_new(ctx);
    pango_layout_set_font_description(l, desc);
    pango_layout_set_attributes(l, attrs);
    pango_layout_set_width(l, static_cast<int>(kStickyWidth * PANGO_SCALE));
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(l, t.c_str(), static_cast<int>(t.size()));
    return l;
  }
  // The family of the face Pango picks for the font.
  std::string family() const {
    PangoFont* f = pango_context_load_font(ctx, desc);
    if (!f) return {};
    PangoFontDescription* d = pango_font_describe(f);
    std::string out = pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "";
    pango_font_description_free(d);
    g_object_unref(f);
    return out;
  }
};

void BM_WrapStickyTextsPango(benchmark::State& st) {
  PangoWrap pw;
  size_t lines = 0;
  for (auto _ : st) {
    lines = 0;
    for (const std::string& t : long_texts()) {
      PangoLayout* layout = pw.layout(t);
      lines += static_cast<size_t>(pango_layout_get_line_count(layout));
      g_object_unref(layout);
    }
  }
  st.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WrapStickyTextsPango)->Unit(benchmark::kMillisecond);

// Per paragraph, the line count of ours beside Pango's: how many are equal, one apart or further
// apart, the largest difference, and how many paragraphs break at exactly the same bytes. With
// FONTCONFIG_FILE=tests/fonts.conf both sides use the pinned DejaVu fonts.
void BM_WrapLineCountsBesidePango(benchmark::State& st) {
  PangoWrap pw;
  const Shaped& probe = fonts().shape(kStickyFont, "a");
  const std::string ours_family = probe.glyphs.empty() ? "" : fonts().family_of(probe.glyphs[0].font);
  if (pw.family() != ours_family) {
    st.SkipWithError(("Pango uses " + pw.family() + ", we use " + ours_family).c_str());
    return;
  }
  using Lines = std::vector<std::pair<size_t, size_t>>;
  long paragraphs = 0, equal = 0, one = 0, more = 0, same_breaks = 0, worst = 0;
  for (auto _ : st) {
    paragraphs = equal = one = more = same_breaks = worst = 0;
    for (const std::string& t : long_texts()) {
      std::vector<size_t> starts{0};  // paragraph starts
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n') starts.push_back(i + 1);
      auto para = [&](size_t at) { return std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1; };
      std::vector<Lines> ours(starts.size()), theirs(starts.size());
      for (auto r : wrap(fonts(), kStickyFont, t, kStickyWidth)) ours[para(r.first)].push_back(r);
      PangoLayout* layout = pw.layout(t);
      for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        const auto a = static_cast<size_t>(line->start_index);
        theirs[para(a)].emplace_back(a, a + static_cast<size_t>(line->length));
      }
      g_object_unref(layout);
      for (size_t p = 0; p < starts.size(); ++p) {
        const long n = static_cast<long>(ours[p].size()), m = static_cast<long>(theirs[p].size());
        const long d = n > m ? n - m : m - n;
        ++paragraphs;
        equal += d == 0;
        one += d == 1;
        more += d > 1;
        same_breaks += ours[p] == theirs[p];
        worst = std::max(worst, d);
      }
    }
    fonts().end_frame();
  }
  st.counters["paragraphs"] = static_cast<double>(paragraphs);
  st.counters["equal"] = static_cast<double>(equal);
  st.counters["off_by_one"] = static_cast<double>(one);
  st.counters["off_by_more"] = static_cast<double>(more);
  st.counters["same_breaks"] = static_cast<double>(same_breaks);
  st.counters["max_line_difference"] = static_cast<double>(worst);
}
BENCHMARK(BM_WrapLineCountsBesidePango)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
