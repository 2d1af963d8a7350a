/*
 * Turns recorded marks into two versions of one small piece of the frame, so that a blink swaps
 * pixels and draws nothing else again. Mark::make fixes where a caret lands on the device and
 * touch adds what later covers it; build then draws the marks over a copy of the finished frame
 * and puts the covered pixels back. The frame given to build must not hold lit carets yet, since
 * what is read from it becomes the dark version.
 */
#include "render/caret.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace caret {

using render::FRect;
using render::IRect;

std::optional<Mark> Mark::make(Color paint, FRect rect, render::Transform t, std::optional<IRect> clip) {
  float x0 = t.sx * rect.l + t.tx, x1 = t.sx * rect.r + t.tx;
  float y0 = t.sy * rect.t + t.ty, y1 = t.sy * rect.b + t.ty;
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return std::nullopt;
  Mark m;
  m.paint = paint;
  m.rect = rect;
  m.transform = t;
  // A negative scale swaps the edges, hence min and max. With sx 2 and tx 10, a rectangle from 5
  // to 6 maps to 20 and 22, giving bounds 19 to 23.
  m.bounds = {std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1, std::max(y0, y1) + 1};
  m.clip = clip;
  return m;
}

void Mark::touch(float l, float t, float r, float b) {
  // Edges that only meet do not count, and the negated test also turns away NaN.
  if (!(r > bounds.l && b > bounds.t && l < bounds.r && t < bounds.b)) return;
  // Rounded outwards, so a partly covered pixel counts as covered: bounds 19 to 23 touched from
  // 20.4 to 40 record 20 to 23.
  IRect o{
      static_cast<int32_t>(std::floor(std::max(l, bounds.l))), static_cast<int32_t>(std::floor(std::max(t, bounds.t))),
      static_cast<int32_t>(std::ceil(std::min(r, bounds.r))), static_cast<int32_t>(std::ceil(std::min(b, bounds.b)))};
  if (std::find(covered.begin(), covered.end(), o) == covered.end()) covered.push_back(o);
}

namespace {

// Limits the value to ±2^30, because casting a float beyond the int32 range is undefined.
int32_t clamp_i(double v) { return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0)); }

IRect visible_rect(const Mark& m, int w, int h) {
  IRect r{clamp_i(std::floor(m.bounds.l)), clamp_i(std::floor(m.bounds.t)), clamp_i(std::ceil(m.bounds.r)),
          clamp_i(std::ceil(m.bounds.b))};
  if (m.clip) r = render::intersect(r, *m.clip);
  return render::intersect(r, IRect{0, 0, w, h});
}

}  // namespace

bool inside(const render::Image& frame, Patch p) {
  // Summed in 64 bits: in 32 bits, x 10 with w 4294967295 would wrap to 9 and pass.
  return p.x >= 0 && p.y >= 0 && int64_t(p.x) + p.w <= frame.w && int64_t(p.y) + p.h <= frame.h &&
         frame.px.size() >= size_t(frame.w) * size_t(frame.h);
}

std::vector<uint32_t> copy_out(const render::Image& frame, Patch p) {
  if (!inside(frame, p)) return {};
  std::vector<uint32_t> out(size_t(p.w) * p.h);
  for (uint32_t r = 0; r < p.h; ++r)
    std::memcpy(&out[size_t(r) * p.w], &frame.px[(size_t(p.y) + r) * size_t(frame.w) + size_t(p.x)], p.w * 4);
  return out;
}

bool copy_in(render::Image& frame, Patch p, std::span<const uint32_t> pixels) {
  if (!inside(frame, p) || pixels.size() < size_t(p.w) * p.h) return false;
  for (uint32_t r = 0; r < p.h; ++r)
    std::memcpy(&frame.px[(size_t(p.y) + r) * size_t(frame.w) + size_t(p.x)], &pixels[size_t(r) * p.w], p.w * 4);
  return true;
}

std::optional<Blink> build(const render::Image& frame, const std::vector<Mark>& marks) {
  std::vector<std::pair<const Mark*, IRect>> vis;
  IRect box{};
  for (const Mark& m : marks) {
    IRect r = visible_rect(m, frame.w, frame.h);
    if (r.empty()) continue;
    // The first rectangle starts the box; joining it to the zero box would stretch the patch to
    // the frame's corner.
    box =
        vis.empty() ? r : IRect{std::min(box.l, r.l), std::min(box.t, r.t), std::max(box.r, r.r), std::max(box.b, r.b)};
    vis.emplace_back(&m, r);
  }
  if (vis.empty()) return std::nullopt;
  Blink b;
  b.patch = {box.l, box.t, static_cast<uint32_t>(box.r - box.l), static_cast<uint32_t>(box.b - box.t)};
  b.dark = copy_out(frame, b.patch);
  b.lit = b.dark;
  const int pw = static_cast<int>(b.patch.w), ph = static_cast<int>(b.patch.h);
  // Cairo draws straight into `lit`, which must not be resized while the surface lives.
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.lit.data()),
                                                           CAIRO_FORMAT_ARGB32, pw, ph, pw * 4);
  cairo_t* cr = cairo_create(s);
  for (const auto& [m, r] : vis) {
    cairo_save(cr);
    cairo_rectangle(cr, r.l - box.l, r.t - box.t, r.r - r.l, r.b - r.t);
    cairo_clip(cr);
    cairo_matrix_t mx;
    // Shifts device space to the patch's corner: with box.l 19, the edge at 5 lands at 2 * 5 + 10
    // - 19 = 1.
    cairo_matrix_init(&mx, m->transform.sx, 0, 0, m->transform.sy, double(m->transform.tx) - box.l,
                      double(m->transform.ty) - box.t);
    cairo_set_matrix(cr, &mx);
    cairo_set_source_rgba(cr, m->paint.r / 255.0, m->paint.g / 255.0, m->paint.b / 255.0, m->paint.a / 255.0);
    cairo_rectangle(cr, m->rect.l, m->rect.t, double(m->rect.r) - m->rect.l, double(m->rect.b) - m->rect.t);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_flush(s);
    // Done after each mark, not once at the end, so one mark's covered parts cannot erase a caret
    // drawn after it.
    for (const IRect& c : m->covered) {
      IRect k = render::intersect(c, box);
      for (int32_t y = k.t; y < k.b; ++y)
        for (int32_t x = k.l; x < k.r; ++x) {
          size_t i = size_t(y - box.t) * size_t(pw) + size_t(x - box.l);
          b.lit[i] = b.dark[i];
        }
    }
    cairo_surface_mark_dirty(s);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // Equal pixels mean that nothing would blink, as when every caret is wholly covered.
  if (b.lit == b.dark) return std::nullopt;
  return b;
}

render::Image compose(const render::Image& frame, const Blink* blink, bool lit) {
  render::Image out = frame;
  if (blink) copy_in(out, blink->patch, lit ? blink->lit : blink->dark);
  return out;
}

}  // namespace caret
