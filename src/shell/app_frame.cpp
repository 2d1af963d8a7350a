/*
 * Draws and presents the window's frames and runs the timed work between events. A repaint draws
 * content, sidebar and overlay in that order into one kept frame, builds the caret patch from the
 * result, and then presents the rectangles that changed. The patch stays in `blink`, so a later
 * blink step can flip the caret without painting again. Before the loop sleeps, about_to_wait runs
 * whatever is due (saves, log copies, blinks, expired messages) and works out when to wake next.
 * The native web preview is brought in line at the end of each repaint.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/tr.h"
#include "render/sk_painter.h"
#include "shell/app.h"
#include "shell/open_url.h"

namespace shell {
namespace {

// The result is never negative: if `b` lies before `a`, it is 0.
double ms_between(platform::Instant a, platform::Instant b) {
  double v = std::chrono::duration<double, std::milli>(b - a).count();
  return v > 0 ? v : 0;
}

uint32_t round_u32(double v) {
  v = std::round(v);  // half away from zero
  // Written as a negated test so that NaN also ends up as 0. The two bounds matter because
  // converting an out-of-range double to an integer is undefined. For example 2.5 gives 3, and -4
  // gives 0.
  if (!(v > 0)) return 0;
  if (v > 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

// The tolerance absorbs floating-point error from multiplying by the scale: 100 units at 1.25 give
// 125 and pass, while 101 units give 126.25 and fail.
bool whole(double v) { return std::fabs(v - std::round(v)) <= 0.001; }

}  // namespace

void App::paint_notice(render::Canvas& p, float w, float h, std::string_view heading, std::string_view line) {
  p.clip(paint::Rect{0, 0, w, h});
  p.rect(dark ? "#1b1b1d" : "#ffffff", 0, 0, w, h);
  // Both lines are measured first so they can be centred, but neither starts left of 16. With w =
  // 400, a heading 300 wide starts at 50; one 390 wide would start at 5 and is moved to 16.
  float hw = fonts.shape("bold 18px sans-serif", heading).width;
  float lw = fonts.shape("14px sans-serif", line).width;
  p.text(heading, "bold 18px sans-serif", dark ? "#e8e8ea" : "#1f1f1f", std::max((w - hw) / 2, 16.0f), 0.42f * h);
  p.text(line, "14px sans-serif", dark ? "#8a8a92" : "#8b8b90", std::max((w - lw) / 2, 16.0f), 0.42f * h + 30);
  p.clip(std::nullopt);
}

std::string App::title_line() { return title; }

// The window title: the open item's title (or "Vornic") and the status of the content.
std::string App::title_for_frame() {
  std::string item_title;
  // The title comes from the sidebar's rows, so an open item without a row shows as "Vornic"
  // followed by the status.
  if (current)
    for (const Row& r : sidebar.rows)
      if (r.id == *current) item_title = r.title;
  std::string status;
  if (View* view = content.view()) status = view->status();
  if (current && !edit) status += " · " + std::string(tr("Chỉ xem", "Viewing"));
  if (save_failed) status += " · " + std::string(tr("Không lưu được", "Couldn't save"));
  if (!view_message.empty() && now() < view_message_until) status += " · " + view_message;
  return (item_title.empty() ? std::string("Vornic") : item_title) + status;
}

void App::paint_content(SkPainter& painter, float cw, float ch) {
  if (View* view = content.view()) {
    ViewCtx c = ctx();
    view->paint(c, painter, true);
  } else if (const Unsupported* u = content.unsupported()) {
    std::string heading = std::string(tr("Chưa mở được loại mục", "This app can't open")) + " “" + u->kind + "”";
    paint_notice(painter, cw, ch, heading,
                 tr("Mở mục này trên dịch vụ trực tuyến; bản máy tính đang thêm dần từng loại mục.",
                    "Open it on the online service; the desktop app is adding item types one by one."));
  } else {
    paint_notice(painter, cw, ch, tr("Chưa mở mục nào", "Nothing open"),
                 tr("Ctrl+N trang mới · Ctrl+Shift+N Doc mới · Ctrl+K mở nhanh",
                    "Ctrl+N new page · Ctrl+Shift+N new Doc · Ctrl+K quick open"));
  }
}

// The sidebar's pixels are copied from the last frame while its paint key and rectangle hold;
// they are kept only at scales where the sidebar covers whole device pixels.
void App::paint_sidebar(SkPainter& painter, render::Image& frame, double s, float oy, float ch) {
  const uint32_t w = static_cast<uint32_t>(frame.w), h = static_cast<uint32_t>(frame.h);
  painter.set_origin(0, 0);
  // The sidebar's rectangle in device pixels, cut to the frame. At scale 1.5 a height of 800
  // becomes 1200 rows, or fewer if the frame ends sooner.
  caret::Patch r;
  r.x = 0;
  r.y = static_cast<int32_t>(std::min<uint32_t>(round_u32(oy * s), static_cast<uint32_t>(INT32_MAX)));
  r.w = std::min(round_u32(kSidebarWidth * s), w);
  uint32_t ry = static_cast<uint32_t>(r.y);
  // The comparison comes before the subtraction because both values are unsigned: a top edge below
  // the frame must give height 0, not a huge number.
  r.h = std::min(round_u32(ch * s), h > ry ? h - ry : 0);
  const uint64_t key = sidebar.paint_key(ch, static_cast<float>(s), oy);
  // `put` stands last in the chain, so it runs only once the key and the whole rectangle match. If
  // it returns false, the sidebar is painted in the ordinary way.
  if (side_cache && side_cache->key == key && side_cache->x == 0 && side_cache->y == ry && side_cache->w == r.w &&
      side_cache->h == r.h &&
      painter.put(render::IRect{0, r.y, static_cast<int32_t>(r.w), r.y + static_cast<int32_t>(r.h)}, side_cache->pixels,
                  key)) {
    painter.transform(1, 0, 0);
    painter.clip(std::nullopt);
    painter.touch(render::FRect{0, oy, kSidebarWidth, oy + ch}, 0);
  } else {
    sidebar.paint(fonts, painter, ch);
    if (whole(oy * s) && whole(kSidebarWidth * s) && whole(ch * s) && r.w > 0 && r.h > 0) {
      // Drawing still pending in the painter has to reach the frame before copy_out reads the
      // pixels, or the cache would keep an incomplete sidebar under a valid key.
      painter.flush();
      side_cache = SideCache{0, ry, r.w, r.h, key, caret::copy_out(frame, r)};
    } else {
      // An older copy is dropped here, since this frame gave nothing exact enough to keep.
      side_cache.reset();
    }
  }
}

// The caret patch of the new frame: drawn into the frame on the plain path, else handed to the
// caret layer after the frame is presented.
void App::present_with_carets(const std::vector<caret::Mark>& marks, double s) {
  render::Image& frame = *gfx->frame;
  // The patch is built while the frame holds no caret from this repaint. Copying `lit` in first
  // would put the caret into the pixels the patch is built from.
  std::optional<caret::Blink> patch = caret::build(frame, marks);
  gfx->changed.clear();
  // Damage is kept as edges, while the presenter takes an origin and a size: l = 10 and r = 30
  // become x = 10 and a width of 20.
  for (const render::IRect& r : gfx->kept.damage.changed())
    gfx->changed.push_back(
        platform::DeviceRect{r.l, r.t, static_cast<uint32_t>(r.r - r.l), static_cast<uint32_t>(r.b - r.t)});
  if (!gfx->layer && patch) {
    // The carets are drawn into the frame: their patch changes with the phase.
    gfx->changed.push_back(platform::DeviceRect{patch->patch.x, patch->patch.y, patch->patch.w, patch->patch.h});
    if (caret_on) caret::copy_in(frame, patch->patch, patch->lit);
  }
  present();
  if (gfx->layer) {
    if (patch) gfx->layer->set(patch->lit, patch->patch, s, caret_on);
    else gfx->layer->hide();
  }
  // Kept for blink_step, and for the next repaint, which marks this area as damaged when there is
  // no caret layer. With no patch it becomes empty, and blinking stops.
  blink = std::move(patch);
}

void App::repaint() {
  const Instant t0 = now();
  if (!gfx) return;
  platform::Window& win = *gfx->window;
  const platform::DeviceSize size = win.inner_size();
  // A window reported with zero width or height still gets a frame of at least one pixel.
  const uint32_t w = std::max<uint32_t>(size.width, 1), h = std::max<uint32_t>(size.height, 1);
  const double s = win.scale_factor() > 0 ? win.scale_factor() : 1;
  if (!gfx->frame || gfx->frame->w != static_cast<int>(w) || gfx->frame->h != static_cast<int>(h))
    gfx->frame.emplace(static_cast<int>(w), static_cast<int>(h));
  render::Image& frame = *gfx->frame;
  // `shown` says whether the last present succeeded, so the damage tracking knows if the previous
  // frame reached the window.
  gfx->kept.damage.begin(frame.w, frame.h, gfx->shown);
  // A caret drawn into the frame (when there is no caret layer) is painted over again.
  if (!gfx->layer && blink) gfx->kept.damage.add_changing(blink->patch.y, double(blink->patch.y) + blink->patch.h);

  // Layout works in logical units: a window 1500 pixels wide at scale 1.5 is 1000 units wide. The
  // content gets what is left beside content_x, but at least 1.
  const float lw = static_cast<float>(w / s), lh = static_cast<float>(h / s);
  const float ox = content_x(), oy = 0;
  const float cw = std::max(lw - ox, 1.0f), ch = std::max(lh - oy, 1.0f);
  View* view = content.view();
  // The view gets its size before its status is read for the title and before it is painted.
  if (view) view->resize(cw, ch);
  const std::string line = title_for_frame();

  static const render::ImageMap no_images;
  std::vector<caret::Mark> marks;
  {
    // The painter lives only inside this block. Its caret marks are taken out at the end, and it
    // is gone before the caret code reads and changes the frame.
    SkPainter painter(frame, fonts, no_images, static_cast<float>(s));
    painter.retain(gfx->kept);
    painter.set_origin(ox, oy);
    paint_content(painter, cw, ch);
    const Instant t1 = now();
    if (sidebar_shown) paint_sidebar(painter, frame, s, oy, ch);
    if (prof)
      std::fprintf(stderr, "[prof] content %.2f ms · side %.2f ms\n", ms_between(t0, t1), ms_between(t1, now()));
    if (overlay) {
      // The overlay is drawn last and from the window's corner, so it lies over both sidebar and
      // content.
      painter.set_origin(0, 0);
      overlay->paint(fonts, painter, dark, true, lw, lh);
    }
    marks = painter.take_marks();
  }
  const double paint_ms = ms_between(t0, now());
  fonts.end_frame();
  present_with_carets(marks, s);
  if (prof) std::fprintf(stderr, "[prof] paint %.2f ms\n", paint_ms);

  // The input method's window is placed at the caret that takes the typing. The overlay's position
  // is used as it is; the view's is relative to the content and has to be shifted by its origin.
  if (overlay) {
    if (std::optional<overlay::CaretArea> a = overlay->caret_view(fonts, lw, lh))
      win.set_ime_cursor_area(a->x, a->y, 1, a->h);
  } else if (view) {
    ViewCtx c = ctx();
    if (std::optional<CaretView> cv = view->caret_view(c)) win.set_ime_cursor_area(cv->x + ox, cv->y + oy, 1, cv->h);
  }
  // `title` remembers what the window last got, so the platform is called only when the text
  // differs.
  if (line != title) {
    win.set_title(line);
    title = line;
  }
  sync_web();
}

void App::sync_web() {
  if (!gfx) return;
  // Stays empty when there is no view, an overlay is open or the view has no web area; the sync
  // then learns that no preview is wanted.
  std::optional<webview::Wanted> wanted;
  View* view = content.view();
  // An open overlay hides the preview: the native view would cover the panel.
  if (view && !overlay)
    if (std::optional<WebRect> r = view->web_rect())
      wanted = webview::Wanted{
          current.value_or(std::string()), {r->x + content_x(), r->y, r->w, r->h}, view->web_gen(), dark};
  webview::Make make;
  if (services.make_web)
    make = [this](const platform::WebInit& init, std::string& error) {
      return services.make_web(*gfx->window, init, error);
    };
  webview::sync(
      web, make, wanted, [view] { return view ? view->source() : std::string(); },
      [](std::string_view url, bool gesture) {
        if (webview::may_open(url, gesture)) shell::open_url(url);
      },
      prof ? std::function<void()>([this, asked = now()] {
        const std::optional<Instant>& st = started();
        std::fprintf(stderr, "[prof] preview painted %.0f ms after it was asked for, %.0f ms after the start\n",
                     ms_between(asked, now()), st ? ms_between(*st, now()) : 0.0);
      })
           : nullptr);
}

void App::present() {
  if (!gfx || !gfx->frame) return;
  const Instant t = now();
  render::Image& f = *gfx->frame;
  const uint32_t w = static_cast<uint32_t>(f.w), h = static_cast<uint32_t>(f.h);
  const double s = gfx->window->scale_factor();
  // Without a presenter, or when it fails, the whole frame goes through the window's plain buffer
  // instead, ignoring the changed rectangles.
  bool shown = gfx->present && gfx->present->present(f.px.data(), w, h, s, gfx->changed);
  // Frame pixels are 0xAARRGGBB: the plain buffer reads the colour bytes and ignores the top one.
  if (!shown) shown = gfx->window->present_pixels(f.px.data(), w, h);
  gfx->shown = shown;
  if (prof) {
    std::fprintf(stderr, "[prof] present %.2f ms\n", ms_between(t, now()));
    static bool first = true;
    if (std::exchange(first, false)) {
      const std::optional<Instant>& st = started();
      std::fprintf(stderr, "[prof] first frame %.0f ms\n", st ? ms_between(*st, now()) : 0.0);
    }
  }
}

// Flips the caret without a repaint. With a layer only its visibility changes; otherwise the lit
// or dark pixels are copied into the frame and just that rectangle is presented.
void App::blink_step(Instant t) {
  caret_on = !caret_on;
  // Counted from the present time rather than from the old deadline, so a late wake leads to one
  // flip and not a burst of them.
  blink_at = t + kBlinkPhase;
  if (gfx && gfx->layer) {
    gfx->layer->show(caret_on);
  } else if (gfx && gfx->frame && blink) {
    caret::copy_in(*gfx->frame, blink->patch, caret_on ? blink->lit : blink->dark);
    gfx->changed.assign(1, platform::DeviceRect{blink->patch.x, blink->patch.y, blink->patch.w, blink->patch.h});
    present();
  }
}

void App::about_to_wait(platform::Loop& loop) {
  if (open_next) {
    // The request is cleared before the item is opened, so one made during the opening is not
    // wiped out. An id the store doesn't know is dropped.
    std::string id = std::move(*open_next);
    open_next.reset();
    if (store.item(id)) open_item(id);
  }
  const Instant t = now();
  if (View* v = content.view()) {
    if (v->tick()) request_redraw();
    // Each new edit moves the deadline, so the save waits until kSaveDelay has passed since the
    // last edit noticed here.
    if (v->take_dirty()) save_at = t + kSaveDelay;
  }
  if (save_at && t >= *save_at) flush(store::Wait::No);  // typing never waits on a busy database
  // A changed count restarts the delay, and a count of zero cancels the copy.
  if (const uint64_t n = store.uncopied_changes(); n != log_changes) {
    log_changes = n;
    log_copy_at = n ? std::optional<Instant>(t + kLogCopyDelay) : std::nullopt;
  }
  // A pending save holds the copy back, as it may add changes of its own.
  if (log_copy_at && !save_at && t >= *log_copy_at) {
    log_copy_at.reset();
    store.checkpoint();
    // The count is read again so that the drop caused by the checkpoint isn't taken for new
    // changes on the next pass.
    log_changes = store.uncopied_changes();
  }
  const bool blinking = focused && !occluded && blink.has_value();
  if (blinking && t >= blink_at) blink_step(t);
  // From here `wake` becomes the earliest deadline. A pending save hides the log copy, which could
  // not run before it anyway.
  std::optional<Instant> wake = save_at ? save_at : log_copy_at;
  if (blinking) wake = wake ? std::min(*wake, blink_at) : blink_at;
  if (!view_message.empty()) {
    if (t >= view_message_until) {
      view_message.clear();
      request_redraw();
    } else {
      wake = wake ? std::min(*wake, view_message_until) : view_message_until;
    }
  }
  if (redraw_at) {
    if (t >= *redraw_at) {
      redraw_at.reset();
      request_redraw();
    } else {
      wake = wake ? std::min(*wake, *redraw_at) : *redraw_at;
    }
  }
  if (content_dragging()) {
    // A drag wakes the loop about 60 times a second even if the pointer rests, so the view's tick
    // keeps running.
    Instant d = t + std::chrono::milliseconds(16);
    wake = wake ? std::min(*wake, d) : d;
  }
  // Unfinished idle work overrides every later deadline, so the loop comes straight back.
  if (View* v = content.view(); v && v->idle_work()) wake = t;  // the next piece of its work
  loop.wait_until(wake);
}

}  // namespace shell
