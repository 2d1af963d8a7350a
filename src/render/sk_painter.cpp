/*
 * Draws rectangles, paths, pictures and text into a pixel frame, partly through cairo and partly
 * by writing the frame's memory directly. A drawing call checks its input, touches the caret marks
 * it covers, and has note() compute the rows it reaches and add a digest to the damage; the
 * operation is then drawn at once or, after retain(), recorded. finish() replays the recorded
 * operations, limited to the rows that changed. Layers and caller-owned pictures flush the
 * recording first, and the rest of the frame is then drawn directly. Transform, clip and shadow
 * are shared state that each recorded operation carries a copy of.
 */
#include "render/sk_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/path.h"

namespace {

using render::FRect;
using render::IRect;
using Op = SkRetained::Op;

bool finite(std::initializer_list<float> v) {
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return true;
}

bool visible(const std::optional<Color>& c) { return c && c->a > 0; }

// cairo keeps coordinates in 24.8 fixed point; anything past this cannot be drawn faithfully.
constexpr double kFar = 4.0e6;

// The limit of 2^30 leaves room to add or subtract a pixel afterwards without overflowing 32 bits.
int32_t clamp_i(double v) { return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741824.0)); }

// Each channel has its own eight bits, so different colours give different values, and a visible
// colour cannot give 0 because its alpha is at least 1.
uint64_t color_bits(Color c) { return uint64_t(c.r) << 24 | uint64_t(c.g) << 16 | uint64_t(c.b) << 8 | c.a; }

// Going through uint32_t stops a negative b from spreading its sign over a: (1, -1) gives
// 0x1FFFFFFFF.
uint64_t two(int32_t a, int32_t b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); }

// The count goes in first, so that a list's end is part of the digest. All six coordinates are fed
// whatever the tag; the Seg factories leave the unused ones zero.
void digest_segs(render::OpDigest& d, std::span<const Seg> segs) {
  d.u64(segs.size());
  for (const Seg& s : segs) {
    d.u64(s.tag);
    for (float v : s.a) d.f32(v);
  }
}

uint32_t u32(std::size_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// Caret recording starts switched on with an empty list. cairo draws straight into frame.px, so
// that buffer must stay alive and must not be reallocated while the painter exists.
SkPainter::SkPainter(render::Image& frame, Fonts& fonts, const render::ImageMap& images, float device_scale)
    : frame_(frame), fonts_(fonts), images_(images), device_scale_(device_scale), marks_(std::vector<caret::Mark>{}) {
  // A frame that is empty or whose buffer is shorter than w × h gets no cairo context, and ready()
  // then turns the drawing calls away.
  if (!frame_.empty() && frame_.px.size() >= size_t(frame_.w) * size_t(frame_.h)) {
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame_.px.data()),
                                                   CAIRO_FORMAT_ARGB32, frame_.w, frame_.h, frame_.w * 4);
    cr_ = cairo_create(surface_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
}

// Recorded operations need the context, so finish() runs before it is destroyed; the surface is
// flushed last so that the pixels are complete in the frame.
SkPainter::~SkPainter() {
  finish();
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
}

// Starts recording into `kept`, which is held by pointer and must outlive the painter's finish().
// The operation lists are emptied, while the damage is left as it is. Without a cairo context
// nothing is recorded.
void SkPainter::retain(SkRetained& kept) {
  kept_ = &kept;
  kept.ops.clear();
  kept.segs.clear();
  kept.dashes.clear();
  kept.glyphs.clear();
  recording_ = cr_ != nullptr;
}

// Draws everything recorded so far and ends the recording for good unless retain() is called
// again. The empty span means no row limit; later calls draw directly but still add to the damage.
void SkPainter::flush() {
  if (!recording_) return;
  recording_ = false;
  replay({});
}

// Runs once, whether called by the owner or by the destructor. If flush() has already ended the
// recording, nothing is left to replay.
void SkPainter::finish() {
  if (finished_) return;
  finished_ = true;
  if (!recording_) return;
  recording_ = false;
  // Every row counts as changed on a first frame, so the recorded ops are all drawn then.
  const std::span<const IRect> rows = kept_->damage.changed();
  // No changed rows must skip the replay altogether, because replay() takes an empty span to mean
  // every row.
  if (!rows.empty()) replay(kept_->damage.all() ? std::span<const IRect>{} : rows);
}

// Draws the recorded operations in order, each under the transform, clip and shadow it was
// recorded with. The working state is borrowed for this, so it is saved first and restored at the
// end, letting drawing continue after a flush as if nothing had happened.
void SkPainter::replay(std::span<const IRect> rows) {
  // The live state, put back after the ops have been drawn in theirs.
  const float scale = scale_, dx = dx_, dy = dy_, ox = origin_x_, oy = origin_y_;
  const std::optional<FRect> mask = clip_mask_;
  const std::optional<IRect> dev = dev_clip_;
  const bool shadow = shadow_on_;
  const float blur = shadow_blur_, offset = shadow_offset_;
  const Color shadow_color = shadow_color_;
  // The row limit becomes part of cairo's clip, so the clip is marked stale both here and once the
  // limit is lifted.
  rows_ = rows;
  clip_dirty_ = true;
  for (const Op& op : kept_->ops) {
    if (!rows.empty()) {
      bool reaches = false;
      // Both ranges exclude their end: an operation on rows 10 to 20 does not reach a band from 20
      // to 30, since 20 > 20 fails.
      for (const IRect& r : rows) reaches |= op.top < r.b && op.bottom > r.t;
      if (!reaches) continue;
    }
    scale_ = op.scale, dx_ = op.dx, dy_ = op.dy, origin_x_ = op.origin_x, origin_y_ = op.origin_y;
    // The clip is marked stale when it differs from the previous operation's, so a run of
    // operations under one clip sets it in cairo once.
    if (op.clip_mask != clip_mask_ || op.dev_clip != dev_clip_) {
      clip_mask_ = op.clip_mask;
      dev_clip_ = op.dev_clip;
      clip_dirty_ = true;
    }
    shadow_on_ = op.shadow, shadow_blur_ = op.shadow_blur, shadow_offset_ = op.shadow_offset;
    shadow_color_ = op.shadow_color;
    draw_op(op);
  }
  rows_ = {};
  scale_ = scale, dx_ = dx, dy_ = dy, origin_x_ = ox, origin_y_ = oy;
  clip_mask_ = mask;
  dev_clip_ = dev;
  shadow_on_ = shadow, shadow_blur_ = blur, shadow_offset_ = offset, shadow_color_ = shadow_color;
  clip_dirty_ = true;
  // Clearing the operations prevents a second replay. The steps, dashes and glyphs they index stay
  // until the next retain().
  kept_->ops.clear();
}

// The offsets are added after scaling by scale_, in the same unit as the origin. With scale_ 2,
// device scale 1.5, origin 10 and dx 4, x = 100 lands at 100 × 3 + 14 × 1.5 = 321.
render::Transform SkPainter::device_transform() const {
  float s = scale_ * device_scale_;
  return {s, s, (origin_x_ + dx_) * device_scale_, (origin_y_ + dy_) * device_scale_};
}

// The lower limit on the scale keeps later divisions by it finite. A negative scale passes, which
// is why the drawing code sorts mapped edges before using them.
bool SkPainter::ready() const {
  if (!cr_) return false;
  render::Transform t = device_transform();
  float a = std::fabs(t.sx);
  return finite({t.sx, t.tx, t.ty}) && a >= 1e-6f && a <= 1e6f && device_scale_ > 0;
}

bool SkPainter::far_off(double l, double t, double r, double b) const {
  // Entirely outside the frame, with a margin for anti-aliasing.
  return r < -2 || b < -2 || l > frame_.w + 2 || t > frame_.h + 2;
}

// Switching on while already on keeps the marks gathered so far; switching off discards them.
void SkPainter::record_carets(bool on) {
  if (on && !marks_) marks_.emplace();
  if (!on) marks_.reset();
}

// The swap leaves recording in its present state with an empty list, so marks made later are
// collected afresh.
std::vector<caret::Mark> SkPainter::take_marks() {
  std::vector<caret::Mark> m;
  if (marks_) m.swap(*marks_);
  return m;
}

// Replaces the transform rather than adding to it. A clip set earlier does not move, because
// clip() has stored it in device pixels.
void SkPainter::transform(float scale, float dx, float dy) {
  scale_ = scale;
  dx_ = dx;
  dy_ = dy;
}

// A cairo context that errs ignores every later call; start a fresh one in its place.
void SkPainter::heal() {
  if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return;
  cairo_destroy(cr_);
  // A new context has cairo's defaults, so the winding rule and the clip have to be set again.
  cr_ = cairo_create(surface_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  apply_clip();
}

// The colour is passed unpremultiplied, as cairo expects here; cairo multiplies by alpha itself.
void SkPainter::set_source(Color c) { cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

// Sets cairo's clip from the mask and the replay's rows. Without the mask the clip stays marked
// stale, so the reduced clip is not mistaken for the current one by the next drawing.
void SkPainter::apply_clip(bool with_mask) {
  if (!cr_) return;
  clip_dirty_ = !with_mask;
  // cairo can only narrow a clip, so the old one has to be dropped before another is built.
  cairo_reset_clip(cr_);
  if (clip_mask_ && with_mask) {
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, clip_mask_->l, clip_mask_->t, double(clip_mask_->r) - clip_mask_->l,
                    double(clip_mask_->b) - clip_mask_->t);
    cairo_clip(cr_);
  }
  if (!rows_.empty()) {
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    // All bands go into one path, so their union becomes the clip; clipping to them one after
    // another would leave only their intersection.
    for (const IRect& r : rows_) cairo_rectangle(cr_, 0, r.t, frame_.w, double(r.b) - r.t);
    cairo_clip(cr_);
  }
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = cairo_create(surface_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
}

// Replaces the earlier clip instead of narrowing it; no rectangle lifts it. The rectangle is
// mapped with the transform in force now and kept in two forms: a fractional mask for cairo, and
// whole pixels rounded outwards for glyphs and caret marks. Edges at 10.4 and 20.2 give pixels 10
// to 21.
void SkPainter::clip(std::optional<paint::Rect> r) {
  clip_mask_.reset();
  dev_clip_.reset();
  if (r) {
    render::Transform t = device_transform();
    float l = t.sx * r->x + t.tx, rr = t.sx * (r->x + r->w) + t.tx;
    float top = t.sy * r->y + t.ty, bot = t.sy * (r->y + r->h) + t.ty;
    // Writing the size tests as negated comparisons makes NaN fail them as well as negative sizes.
    if (!ready() || !finite({l, rr, top, bot}) || !(r->w >= 0) || !(r->h >= 0)) {
      // A clip that cannot be mapped, or has a negative size, clips everything away.
      clip_mask_ = FRect{0, 0, 0, 0};
      dev_clip_ = IRect{0, 0, 0, 0};
    } else {
      if (l > rr) std::swap(l, rr);
      if (top > bot) std::swap(top, bot);
      // Clamping to eight pixels beyond the frame keeps huge clips within cairo's range. A clip
      // wholly outside collapses to nothing: on a frame 800 wide, 5000 to 6000 becomes 808 to 808.
      clip_mask_ = FRect{std::clamp(l, -8.0f, frame_.w + 8.0f), std::clamp(top, -8.0f, frame_.h + 8.0f),
                         std::clamp(rr, -8.0f, frame_.w + 8.0f), std::clamp(bot, -8.0f, frame_.h + 8.0f)};
      dev_clip_ =
          IRect{clamp_i(std::floor(l)), clamp_i(std::floor(top)), clamp_i(std::ceil(rr)), clamp_i(std::ceil(bot))};
    }
  }
  // While a layer is being drawn, each clip is cut to the layer's rectangle, and lifting the clip
  // falls back to that rectangle instead of to the whole frame.
  if (bound_) {
    const FRect b{float(bound_->l), float(bound_->t), float(bound_->r), float(bound_->b)};
    const FRect m = clip_mask_.value_or(b);
    clip_mask_ = FRect{std::max(m.l, b.l), std::max(m.t, b.t), std::min(m.r, b.r), std::min(m.b, b.b)};
    dev_clip_ = render::intersect(dev_clip_.value_or(*bound_), *bound_);
  }
  // cairo's clip is set when something is drawn under it.
  clip_dirty_ = true;
}

// The layer starts at the origin and is sized in units of the device scale; scale_, dx_ and dy_
// play no part. It is rounded outwards: origin 10, width 5 and device scale 1.5 give pixels 15 to
// 23. The result is cut to the frame and the clip, and may be empty.
IRect SkPainter::layer_rect(float w, float h) const {
  const double s = device_scale_;
  const IRect frame{0, 0, frame_.w, frame_.h};
  IRect at = render::intersect(
      IRect{clamp_i(std::floor(origin_x_ * s)), clamp_i(std::floor(origin_y_ * s)),
            clamp_i(std::ceil((double(origin_x_) + w) * s)), clamp_i(std::ceil((double(origin_y_) + h) * s))},
      frame);
  if (dev_clip_) at = render::intersect(at, *dev_clip_);
  return at;
}

// Tells whether the kept pixels still fit this place, frame size, origin and device scale. The key
// is left to the callers, because patching and scrolling compare it with the old key.
bool SkPainter::holds(const render::Layer& kept, IRect at) const {
  const size_t rw = size_t(at.r - at.l), rh = size_t(at.b - at.t);
  return kept.valid && kept.at == at && kept.frame_w == frame_.w && kept.frame_h == frame_.h &&
         kept.origin_x == origin_x_ && kept.origin_y == origin_y_ && kept.device_scale == device_scale_ &&
         kept.px.size() == rw * rh;
}

// What a put-back layer adds to the damage: the same key puts back the same pixels.
void SkPainter::note_copy(uint64_t key, IRect at) {
  // The rectangle has already been cut to the clip by layer_rect, so note() is told not to cut it
  // again.
  note(Op::Copy, at.t, at.b, render::OpDigest(Op::Copy).u64(key).u64(two(at.l, at.r)).u64(two(at.t, at.b)), true);
}

void SkPainter::put_back(const render::Layer& kept) {
  const IRect at = kept.at;
  const size_t rw = size_t(at.r - at.l), rh = size_t(at.b - at.t);
  // The frame's memory is written behind cairo's back: pending drawing has to land first, and
  // cairo must be told afterwards that the pixels changed.
  cairo_surface_flush(surface_);
  for (size_t y = 0; y < rh; ++y)
    std::copy_n(&kept.px[y * rw], rw, &frame_.px[(size_t(at.t) + y) * size_t(frame_.w) + size_t(at.l)]);
  cairo_surface_mark_dirty(surface_);
  // The copied pixels cover whatever was there, so the caret marks are touched as they would be by
  // drawing.
  if (marks_)
    for (caret::Mark& m : *marks_) m.touch(float(at.l), float(at.t), float(at.r), float(at.b));
}

// Draws with every clip confined to the device rectangle, then puts the clip back.
void SkPainter::draw_bounded(IRect bound, const std::function<void()>& draw) {
  const std::optional<FRect> mask = clip_mask_;
  const std::optional<IRect> dev = dev_clip_;
  bound_ = bound;
  // Cleared here so that, after the drawing, it tells whether this drawing asked for a picture.
  // The callers read it to decide if the pixels may be kept.
  drew_picture_ = false;
  // With bound_ set, lifting the clip installs the bound itself, so drawing that sets no clip of
  // its own is confined too.
  clip(std::nullopt);
  draw();
  bound_.reset();
  // The saved clip is in device pixels and is put back directly; sending it through clip() would
  // map it again, with a transform the drawing may have changed.
  clip_mask_ = mask;
  dev_clip_ = dev;
  apply_clip();
}

// Puts back the kept pixels if the key and the place match; otherwise runs the drawing and reads
// the result back from the frame for next time. The kept pixels include whatever lay beneath the
// layer, so the key has to change with the backdrop too.
void SkPainter::layer(render::Layer& kept, uint64_t key, float w, float h, const std::function<void()>& draw) {
  // The layer's pixels are read back from the frame.
  flush();
  const IRect at = layer_rect(w, h);
  // A layer inside another one ends up here because bound_ is set: it is drawn as plain content of
  // the outer layer and not kept itself.
  if (!cr_ || bound_ || at.empty() || !finite({w, h})) {
    kept.valid = false;
    draw();
    return;
  }
  const size_t rw = size_t(at.r - at.l), rh = size_t(at.b - at.t);
  if (kept.key == key && holds(kept, at)) {
    note_copy(key, at);
    put_back(kept);
    // The drawing did not run, so the transform it ended with last time is restored; the caller
    // carries on from the same state either way.
    transform(kept.scale, kept.dx, kept.dy);
    return;
  }
  draw_bounded(at, draw);
  // Pixels drawn with a picture or after a cairo error are not reusable, and leaving the layer
  // invalid makes the next call draw it again.
  kept.valid = !drew_picture_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  if (!kept.valid) return;
  cairo_surface_flush(surface_);
  kept.key = key;
  kept.at = at;
  kept.frame_w = frame_.w;
  kept.frame_h = frame_.h;
  kept.origin_x = origin_x_, kept.origin_y = origin_y_, kept.device_scale = device_scale_;
  kept.scale = scale_, kept.dx = dx_, kept.dy = dy_;
  kept.px.resize(rw * rh);
  for (size_t y = 0; y < rh; ++y)
    std::copy_n(&frame_.px[(size_t(at.t) + y) * size_t(frame_.w) + size_t(at.l)], rw, &kept.px[y * rw]);
}

IRect SkPainter::area_rect(const paint::Rect& area, IRect at) const {
  // The area in whole device pixels, a pixel wider on each side for anti-aliased edges.
  const double s = device_scale_;
  // With origin 0, device scale 1.5, area x 3 and width 4, the edges 4.5 and 10.5 become 3 and 12.
  // The final cut to the layer may leave nothing.
  return render::intersect(IRect{clamp_i(std::floor((double(origin_x_) + area.x) * s)) - 1,
                                 clamp_i(std::floor((double(origin_y_) + area.y) * s)) - 1,
                                 clamp_i(std::ceil((double(origin_x_) + area.x + area.w) * s)) + 1,
                                 clamp_i(std::ceil((double(origin_y_) + area.y + area.h) * s)) + 1},
                           at);
}

// Redraws the whole layer in the frame, restores the kept pixels outside `part`, and copies `part`
// back into the kept layer. Afterwards the frame and the kept pixels agree, unless the layer
// became invalid.
void SkPainter::patch_part(render::Layer& kept, IRect at, IRect part, const std::function<void()>& draw) {
  // The drawing runs under the clip of the whole layer, as the layer was drawn: a clip around
  // the area alone would make cairo cut the paths at it and shade their edges a level apart.
  // What it drew outside the area is then covered with the kept pixels, which cover the carets
  // marked before the layer, not those the drawing marked.
  const size_t marked = marks_ ? marks_->size() : 0;
  draw_bounded(at, draw);
  cairo_surface_flush(surface_);
  const size_t rw = size_t(at.r - at.l);
  // Restores the columns from l up to but not including r of one frame row. An empty span is
  // skipped, which happens when the part reaches the layer's edge.
  auto restore = [&](int32_t y, int32_t l, int32_t r) {
    if (l < r)
      std::copy_n(&kept.px[size_t(y - at.t) * rw + size_t(l - at.l)], size_t(r - l),
                  &frame_.px[size_t(y) * size_t(frame_.w) + size_t(l)]);
  };
  for (int32_t y = at.t; y < at.b; ++y) {
    // Rows above and below the part are restored whole, the others on both sides of it: in a layer
    // 10 wide with the part at 3 to 6, columns 0 to 3 and 6 to 10 come back.
    if (y < part.t || y >= part.b) {
      restore(y, at.l, at.r);
    } else {
      restore(y, at.l, part.l);
      restore(y, part.r, at.r);
    }
  }
  cairo_surface_mark_dirty(surface_);
  if (marks_)
    for (size_t k = 0; k < marked; ++k) (*marks_)[k].touch(float(at.l), float(at.t), float(at.r), float(at.b));
  // An invalid layer cannot become valid here, since only `part` is refreshed and the rest of its
  // pixels would remain unusable.
  kept.valid = kept.valid && !drew_picture_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  if (!kept.valid) return;
  kept.scale = scale_, kept.dx = dx_, kept.dy = dy_;
  for (int32_t y = part.t; y < part.b; ++y)
    std::copy_n(&frame_.px[size_t(y) * size_t(frame_.w) + size_t(part.l)], size_t(part.r - part.l),
                &kept.px[size_t(y - at.t) * rw + size_t(part.l - at.l)]);
}

// Updates a kept layer when only `area` differs between old_key and key. False means that neither
// the layer nor its key was changed and nothing of the layer was drawn, so the caller has to draw
// it another way; any recording has been flushed even then.
bool SkPainter::layer_patch(render::Layer& kept, uint64_t old_key, uint64_t key, float w, float h, paint::Rect area,
                            const std::function<void()>& draw) {
  // The layer's pixels are read back from the frame.
  flush();
  const IRect at = layer_rect(w, h);
  if (!cr_ || bound_ || at.empty() || !finite({w, h, area.x, area.y, area.w, area.h}) || kept.key != old_key ||
      !holds(kept, at))
    return false;
  // The old key stands for the kept pixels in the damage; what the drawing changes is noted by its
  // own operations.
  note_copy(old_key, at);
  const IRect part = area_rect(area, at);
  kept.key = key;
  // A change outside the visible layer alters no pixel, so the old pixels serve under the new key.
  if (part.empty()) {
    put_back(kept);
    transform(kept.scale, kept.dx, kept.dy);
    return true;
  }
  patch_part(kept, at, part, draw);
  return true;
}

// Reuses a kept layer whose content moved by dx, dy device pixels, positive being right and down,
// and redraws `areas` over it. The areas have to cover the strips the move uncovers, because those
// still hold old pixels.
bool SkPainter::layer_scroll(render::Layer& kept, uint64_t old_key, uint64_t key, float w, float h, int dx, int dy,
                             std::span<const paint::Rect> areas, const std::function<void(const paint::Rect&)>& draw) {
  // The layer's pixels are read back from the frame.
  flush();
  const IRect at = layer_rect(w, h);
  const int32_t rw = at.r - at.l, rh = at.b - at.t;
  // A move by the layer's full width or height leaves nothing to reuse, and no move at all is
  // refused as well. These checks come before any kept pixel is shifted.
  if (!cr_ || bound_ || at.empty() || !finite({w, h}) || kept.key != old_key || !holds(kept, at) ||
      std::abs(dx) >= rw || std::abs(dy) >= rh || (dx == 0 && dy == 0))
    return false;
  for (const paint::Rect& a : areas)
    if (!finite({a.x, a.y, a.w, a.h})) return false;
  // The kept pixels move in place; what the move uncovers is drawn into them below. Rows are
  // taken in the order that reads each before it is written over.
  const size_t stride = size_t(rw), run = size_t(rw - std::abs(dx));
  // With a width of 10 and dx 3, seven pixels go from column 0 to column 3; with dx -3 they go
  // from column 3 to column 0.
  const size_t from_x = size_t(std::max(0, -dx)), to_x = size_t(std::max(0, dx));
  auto shift = [&](int32_t y) {
    // For dy 2, row 5 takes row 3, so going from the bottom up reads row 3 before it is replaced.
    // Rows whose source lies outside the layer are left alone.
    const int32_t src = y - dy;
    if (src < 0 || src >= rh) return;
    // Source and target overlap within one row when dy is 0, which memmove allows and a plain copy
    // may not.
    std::memmove(&kept.px[size_t(y) * stride + to_x], &kept.px[size_t(src) * stride + from_x], run * sizeof(uint32_t));
  };
  if (dy > 0)
    for (int32_t y = rh - 1; y >= 0; --y) shift(y);
  else
    for (int32_t y = 0; y < rh; ++y) shift(y);
  // Every row shows other pixels now; the same key later puts back the same ones.
  note_copy(key, at);
  kept.key = key;
  bool drew = false;
  for (const paint::Rect& a : areas) {
    const IRect part = area_rect(a, at);
    if (part.empty()) continue;
    // The next area is put together from the kept pixels, which a picture still loading left out.
    if (!kept.valid) return false;
    patch_part(kept, at, part, [&] { draw(a); });
    drew = true;
  }
  // patch_part writes the whole layer to the frame as a side effect. If no area reached the layer,
  // the shifted pixels exist only in `kept` and still have to be copied out.
  if (!drew) {
    put_back(kept);
    transform(kept.scale, kept.dx, kept.dy);
  }
  return true;
}

// Copies a block of tightly packed rows to the frame, ignoring the clip. It must lie within the
// frame, or false is returned. Only the pointer is recorded, so the pixels must live until the
// replay, and the key must change whenever they do, as the damage sees the key and not the pixels.
bool SkPainter::put(IRect at, std::span<const uint32_t> pixels, uint64_t key) {
  if (at.empty() || at.l < 0 || at.t < 0 || at.r > frame_.w || at.b > frame_.h ||
      pixels.size() < size_t(at.r - at.l) * size_t(at.b - at.t) || !cr_)
    return false;
  Op op =
      note(Op::Copy, at.t, at.b, render::OpDigest(Op::Copy).u64(key).u64(two(at.l, at.r)).u64(two(at.t, at.b)), true);
  op.pixels = pixels.data();
  op.at = at;
  emit(op);
  return true;
}

// The setting holds for the rectangles that follow until the next call. An unreadable colour, a
// blur of zero or less, or a non-finite value switches the shadow off.
void SkPainter::shadow(std::string_view color, float blur, float offset) {
  auto c = css_color(color);
  if (blur > 0 && std::isfinite(blur) && std::isfinite(offset) && c) {
    shadow_on_ = true;
    shadow_blur_ = blur;
    shadow_offset_ = offset;
    shadow_color_ = *c;
  } else {
    shadow_on_ = false;
  }
}

// Reports a drawn rectangle to the caret marks made before it, in device pixels, grown by `outset`
// under the current scale and cut to the clip. What the clip hides therefore leaves the marks
// alone.
void SkPainter::touch(std::optional<FRect> r, float outset) {
  if (!marks_ || marks_->empty() || !r) return;
  render::Transform t = device_transform();
  double x0 = double(t.sx) * r->l + t.tx, x1 = double(t.sx) * r->r + t.tx;
  double y0 = double(t.sy) * r->t + t.ty, y1 = double(t.sy) * r->b + t.ty;
  double g = double(outset) * std::fabs(t.sx);
  double l = std::min(x0, x1) - g, rr = std::max(x0, x1) + g, top = std::min(y0, y1) - g, b = std::max(y0, y1) + g;
  if (dev_clip_) {
    l = std::max(l, double(dev_clip_->l));
    top = std::max(top, double(dev_clip_->t));
    rr = std::min(rr, double(dev_clip_->r));
    b = std::min(b, double(dev_clip_->b));
  }
  // The negated form also stops on NaN, which would pass a test for an empty rectangle.
  if (!(rr > l && b > top)) return;
  for (caret::Mark& m : *marks_)
    m.touch(static_cast<float>(l), static_cast<float>(top), static_cast<float>(rr), static_cast<float>(b));
}

// Builds an operation carrying the current state and the rows it reaches, and adds those rows to
// the damage when retaining; it draws nothing itself. Rows 10.2 to 20.5 become 9 to 22. An
// operation that reaches no row gets 0 to 0, by which the callers know to drop it.
Op SkPainter::note(Op::Kind kind, double top, double bottom, render::OpDigest d, bool unclipped, bool changing) {
  Op op;
  op.kind = kind;
  op.scale = scale_, op.dx = dx_, op.dy = dy_, op.origin_x = origin_x_, op.origin_y = origin_y_;
  op.clip_mask = clip_mask_;
  op.dev_clip = dev_clip_;
  if (!unclipped && dev_clip_) {
    top = std::max(top, double(dev_clip_->t));
    bottom = std::min(bottom, double(dev_clip_->b));
  }
  // A pixel of anti-aliasing either way, cut to the frame.
  top = std::max(std::floor(top) - 1, 0.0);
  bottom = std::min(std::ceil(bottom) + 1, double(frame_.h));
  op.top = top < bottom ? static_cast<int32_t>(top) : 0;
  op.bottom = top < bottom ? static_cast<int32_t>(bottom) : 0;
  if (!kept_ || op.top >= op.bottom) return op;
  const render::Transform t = device_transform();
  // The transform and the mask go into the digest, so the same shape moved or clipped differently
  // counts as a change. The vertical scale can be left out because it equals the horizontal one.
  d.f32(t.sx).f32(t.tx).f32(t.ty);
  if (clip_mask_) d.u64(1).f32(clip_mask_->l).f32(clip_mask_->t).f32(clip_mask_->r).f32(clip_mask_->b);
  kept_->damage.add(op.top, op.bottom, d.value());
  if (changing) kept_->damage.add_changing(op.top, op.bottom);
  return op;
}

std::pair<double, double> SkPainter::path_rows(const Path& p, double grow) const {
  const render::Transform m = device_transform();
  const double y0 = double(m.sy) * p.top + m.ty, y1 = double(m.sy) * p.bottom + m.ty;
  return {std::min(y0, y1) - grow, std::max(y0, y1) + grow};
}

// When not recording, the operation is drawn under the live state, which is the state note() has
// just copied into it.
void SkPainter::emit(Op op) {
  if (op.top >= op.bottom) return;
  if (recording_) kept_->ops.push_back(op);
  else draw_op(op);
}

// Expects the operation's transform, clip and shadow to be in force already. Strokes, fills and
// glyphs index the retained lists, so they come here from a replay; without recording, their
// callers draw them directly.
void SkPainter::draw_op(const Op& op) {
  switch (op.kind) {
    case Op::Rect: draw_rect(op.color, op.visible, op.x, op.y, op.w, op.h); break;
    case Op::Stroke:
      if (auto p = build_path(std::span<const Seg>(kept_->segs).subspan(op.from, op.count)))
        stroke(*p, op.color, op.width, op.round,
               std::span<const float>(kept_->dashes).subspan(op.dash_from, op.dash_count));
      break;
    case Op::Fill:
      if (auto p = build_path(std::span<const Seg>(kept_->segs).subspan(op.from, op.count))) fill(*p, op.color);
      break;
    case Op::Picture: draw_picture(*op.image, op.x, op.y, op.w, op.h); break;
    case Op::Glyphs:
      // The frame's memory is written beside cairo.
      cairo_surface_flush(surface_);
      for (const SkRetained::GlyphAt& g :
           std::span<const SkRetained::GlyphAt>(kept_->glyphs).subspan(op.from, op.count))
        if (const GlyphImage* im = fonts_.glyph_image(g.key)) draw_glyph(*im, g.x + im->left, g.y - im->top, op.color);
      cairo_surface_mark_dirty(surface_);
      break;
    case Op::Copy:
      cairo_surface_flush(surface_);
      draw_copy(op.at, op.pixels);
      cairo_surface_mark_dirty(surface_);
      break;
  }
}

// Fills an axis-aligned device rectangle, cut to a little beyond the frame so that huge
// rectangles stay within cairo's range.
void SkPainter::fill_device_rect(double l, double t, double r, double b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (far_off(l, t, r, b)) return;
  l = std::max(l, -2.0);
  t = std::max(t, -2.0);
  r = std::min(r, frame_.w + 2.0);
  b = std::min(b, frame_.h + 2.0);
  if (!(r > l && b > t)) return;
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, l, t, r - l, b - t);
  cairo_fill(cr_);
  heal();
}

void SkPainter::draw_shadow(float x, float y, float w, float h, bool opaque) {
  render::Transform m = device_transform();
  w = std::max(w, 0.0f);
  h = std::max(h, 0.0f);
  Color c = shadow_color_;
  // The four layers lie over each other and add up, so each gets a fraction of the alpha: 255 /
  // 6.4 gives 39. At least 1 is kept, or a faint shadow would vanish.
  c.a = static_cast<uint8_t>(std::max(1, static_cast<int>(c.a / 6.4)));
  // An opaque rectangle hides the middle of every layer; fill only the bands around it.
  std::optional<IRect> inner;
  // Under a mask the rectangle may be cut while its shadow is not, so the middle cannot be assumed
  // hidden and is filled.
  if (opaque && !clip_mask_) {
    double l = m.sx * x + m.tx, r = m.sx * (x + w) + m.tx, t = m.sy * y + m.ty, b = m.sy * (y + h) + m.ty;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // The hole is drawn in by a further pixel so that the shadow continues beneath the rectangle's
    // soft edge: edges at 10.3 and 20.6 give a hole from 12 to 19.
    IRect in{clamp_i(std::ceil(l)) + 1, clamp_i(std::ceil(t)) + 1, clamp_i(std::floor(r)) - 1,
             clamp_i(std::floor(b)) - 1};
    if (!in.empty()) inner = in;
  }
  // The shadow is not clipped.
  if (clip_mask_) apply_clip(false);
  else sync_clip();
  set_source(c);
  for (int i = 4; i >= 1; --i) {
    // Dividing by scale_ cancels the zoom applied by the transform. A blur of 8 at scale 1 gives
    // spreads of 8, 6, 4 and 2, of which half goes to each side and below, and less above.
    double s = i * double(shadow_blur_) / 4 / scale_;
    double yy = y + double(shadow_offset_) / scale_;
    double lx = x - 0.5 * s, rx = x + w + 0.5 * s, ty = yy - 0.3 * s, by = yy + h + 0.5 * s;
    double L = m.sx * lx + m.tx, R = m.sx * rx + m.tx, T = m.sy * ty + m.ty, B = m.sy * by + m.ty;
    if (L > R) std::swap(L, R);
    if (T > B) std::swap(T, B);
    // The four bands meet at whole pixels without overlapping; an overlap would darken the
    // translucent colour twice. A layer that does not enclose the hole, as with a large offset, is
    // filled whole.
    if (inner && L <= inner->l && T <= inner->t && R >= inner->r && B >= inner->b) {
      fill_device_rect(L, T, R, inner->t);
      fill_device_rect(L, inner->b, R, B);
      if (inner->l > L) fill_device_rect(L, inner->t, inner->l, inner->b);
      if (R > inner->r) fill_device_rect(inner->r, inner->t, R, inner->b);
    } else {
      fill_device_rect(L, T, R, B);
    }
  }
  // The fills above ran without the mask, so it is put back before the rectangle itself is drawn.
  if (clip_mask_) apply_clip();
}

void SkPainter::rect(std::string_view color, float x, float y, float w, float h) {
  auto c = css_color(color);
  if (!ready() || !finite({x, y, w, h})) return;
  bool vis = visible(c);
  if (!vis && !shadow_on_) return;
  float out = 0;
  if (shadow_on_) {
    // The shadow keeps its screen size under zoom, so at a scale below 1 it reaches further
    // in CSS px than its blur and offset.
    out = std::fabs(shadow_offset_) + shadow_blur_;
    // With blur 8, offset 2 and scale 0.5, the reach of 10 on screen is 20 before scaling. Above
    // scale 1 the undivided value is more than enough.
    if (std::fabs(scale_) < 1) out /= std::fabs(scale_);
  }
  touch(FRect{x, y, x + std::max(w, 0.0f), y + std::max(h, 0.0f)}, out);
  // The shadow ignores the clip.
  const render::Transform m = device_transform();
  const double g = double(out) * std::fabs(m.sx) + 2;
  const double y0 = double(m.sy) * y + m.ty, y1 = double(m.sy) * (y + std::max(h, 0.0f)) + m.ty;
  render::OpDigest d(Op::Rect);
  // An invisible fill is digested as 0, which no visible colour can produce, so showing or hiding
  // it changes the digest.
  d.f32(x).f32(y).f32(w).f32(h).u64(vis ? color_bits(*c) : 0);
  if (shadow_on_) d.f32(shadow_blur_).f32(shadow_offset_).u64(color_bits(shadow_color_));
  Op op = note(Op::Rect, std::min(y0, y1) - g, std::max(y0, y1) + g, d, shadow_on_);
  op.visible = vis;
  if (vis) op.color = *c;
  op.shadow = shadow_on_, op.shadow_blur = shadow_blur_, op.shadow_offset = shadow_offset_;
  op.shadow_color = shadow_color_;
  op.x = x, op.y = y, op.w = w, op.h = h;
  emit(op);
}

void SkPainter::draw_rect(Color c, bool vis, float x, float y, float w, float h) {
  // The shadow goes first so that the rectangle covers it. Its middle may be left out only if the
  // rectangle is really painted and fully opaque.
  if (shadow_on_) draw_shadow(x, y, w, h, vis && c.a == 255);
  if (!vis) return;
  sync_clip();
  render::Transform m = device_transform();
  w = std::max(w, 0.0f);
  h = std::max(h, 0.0f);
  set_source(c);
  fill_device_rect(double(m.sx) * x + m.tx, double(m.sy) * y + m.ty, double(m.sx) * (x + w) + m.tx,
                   double(m.sy) * (y + h) + m.ty);
}

// Takes steps that the callers have checked, notes them, and then either strokes at once or copies
// steps and dashes into the retained lists. Steps that build no path are dropped.
void SkPainter::stroke_segs(std::span<const Seg> segs, Color c, float width, bool round,
                            std::span<const float> dashes) {
  auto p = build_path(segs);
  if (!p) return;
  const render::Transform m = device_transform();
  const double g = std::max(double(width), 1.0 / std::fabs(m.sx)) * std::fabs(m.sx);
  // Mitred corners reach up to twice the width from the path.
  render::OpDigest d(Op::Stroke);
  digest_segs(d, segs);
  d.u64(color_bits(c)).f32(width).u64(round).u64(dashes.size());
  for (float v : dashes) d.f32(v);
  const auto [top, bottom] = path_rows(*p, 2 * g + 2);
  Op op = note(Op::Stroke, top, bottom, d);
  if (!recording_) {
    if (op.top < op.bottom) stroke(*p, c, width, round, dashes);
    return;
  }
  op.color = c, op.width = width, op.round = round;
  // Positions are stored instead of pointers because the lists can be reallocated as later
  // operations are added.
  op.from = u32(kept_->segs.size()), op.count = u32(segs.size());
  kept_->segs.insert(kept_->segs.end(), segs.begin(), segs.end());
  op.dash_from = u32(kept_->dashes.size()), op.dash_count = u32(dashes.size());
  kept_->dashes.insert(kept_->dashes.end(), dashes.begin(), dashes.end());
  emit(op);
}

void SkPainter::stroke(const Path& path, Color c, float width, bool round, std::span<const float> dashes) {
  const Path* p = &path;
  render::Transform m = device_transform();
  double g = std::max(double(width), 1.0 / std::fabs(m.sx)) * std::fabs(m.sx);
  double x0 = double(m.sx) * p->left + m.tx, x1 = double(m.sx) * p->right + m.tx;
  double y0 = double(m.sy) * p->top + m.ty, y1 = double(m.sy) * p->bottom + m.ty;
  double l = std::min(x0, x1) - g, r = std::max(x0, x1) + g, t = std::min(y0, y1) - g, b = std::max(y0, y1) + g;
  if (far_off(l, t, r, b)) return;
  if (std::fabs(l) > kFar || std::fabs(r) > kFar || std::fabs(t) > kFar || std::fabs(b) > kFar) return;
  sync_clip();
  cairo_matrix_t mx;
  // The scale is given to cairo instead of being applied to the points, so the line width and the
  // dashes are scaled along with the path.
  cairo_matrix_init(&mx, m.sx, 0, 0, m.sy, m.tx, m.ty);
  cairo_set_matrix(cr_, &mx);
  cairo_new_path(cr_);
  append_path(cr_, *p);
  set_source(c);
  // Width 0 is a hairline: one device pixel.
  cairo_set_line_width(cr_, width > 0 ? width : 1.0 / std::fabs(m.sx));
  cairo_set_line_cap(cr_, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr_, 4);
  // Dashes have to come in on/off pairs, none negative or NaN, with a positive finite sum;
  // otherwise the line is solid. {4, 2} is dashed, {4, 2, 1} is not. cairo would put the context
  // into an error state for a negative or all-zero pattern.
  bool dashed = dashes.size() >= 2 && dashes.size() % 2 == 0;
  double sum = 0;
  for (float d : dashes) {
    if (!(d >= 0)) dashed = false;
    sum += d;
  }
  dashed = dashed && sum > 0 && std::isfinite(sum);
  if (dashed) {
    std::vector<double> d(dashes.begin(), dashes.end());
    cairo_set_dash(cr_, d.data(), static_cast<int>(d.size()), 0);
  }
  cairo_stroke(cr_);
  heal();
  // The dash pattern stays in the context, so without this reset the next solid stroke would be
  // dashed.
  if (dashed) cairo_set_dash(cr_, nullptr, 0, 0);
}

void SkPainter::stroke_rect(std::string_view color, float x, float y, float w, float h, float width) {
  auto c = css_color(color);
  if (!visible(c) || !ready() || !finite({x, y, w, h, width}) || w < 0 || h < 0 || width < 0) return;
  touch(FRect{x, y, x + w, y + h}, width);
  const Seg segs[] = {Seg::move(x, y), Seg::line(x + w, y), Seg::line(x + w, y + h), Seg::line(x, y + h), Seg::close()};
  stroke_segs(segs, *c, width, false, {});
}

void SkPainter::line(std::string_view color, float x1, float y1, float x2, float y2, float width) {
  auto c = css_color(color);
  if (!visible(c) || !ready() || !finite({x1, y1, x2, y2, width}) || width < 0) return;
  touch(FRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, width);
  // Cut a long line to the frame (with room for its width) before it reaches cairo.
  render::Transform m = device_transform();
  double ax = double(m.sx) * x1 + m.tx, ay = double(m.sy) * y1 + m.ty;
  double bx = double(m.sx) * x2 + m.tx, by = double(m.sy) * y2 + m.ty;
  double pad = std::max(double(width), 1.0 / std::fabs(m.sx)) * std::fabs(m.sx) + 4;
  double lo_x = -pad, hi_x = frame_.w + pad, lo_y = -pad, hi_y = frame_.h + pad;
  double t0 = 0, t1 = 1, ddx = bx - ax, ddy = by - ay;
  // Narrows the visible span t0 to t1 of the line against one edge, where p is the movement
  // towards the edge and q the room left before it. From -100 to 100 against a left limit of -5, p
  // = -200 and q = -95 give t0 = 0.475, which is the point -5. A line parallel to the edge is kept
  // if it lies inside.
  auto cut = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!cut(-ddx, ax - lo_x) || !cut(ddx, hi_x - ax) || !cut(-ddy, ay - lo_y) || !cut(ddy, hi_y - ay)) return;
  // The cut was found in device pixels, but the fractions hold equally for the original points,
  // which stroke_segs will transform itself.
  float ux1 = static_cast<float>(x1 + t0 * (double(x2) - x1)), uy1 = static_cast<float>(y1 + t0 * (double(y2) - y1));
  float ux2 = static_cast<float>(x1 + t1 * (double(x2) - x1)), uy2 = static_cast<float>(y1 + t1 * (double(y2) - y1));
  // A cut end keeps its butt cap off-screen, so nothing visible changes.
  const Seg segs[] = {Seg::move(ux1, uy1), Seg::line(ux2, uy2)};
  stroke_segs(segs, *c, width, false, {});
}

void SkPainter::fill_path(std::span<const Seg> segs, std::string_view color) {
  auto c = css_color(color);
  if (!visible(c) || !ready()) return;
  auto p = build_path(segs);
  if (!p) return;
  touch(FRect{p->left, p->top, p->right, p->bottom}, 0);
  render::OpDigest d(Op::Fill);
  digest_segs(d, segs);
  const auto [top, bottom] = path_rows(*p, 1);
  Op op = note(Op::Fill, top, bottom, d.u64(color_bits(*c)));
  // Drawing at once uses the path already built, and needs no copy of the steps or even a retained
  // list.
  if (!recording_) {
    if (op.top < op.bottom) fill(*p, *c);
    return;
  }
  op.color = *c;
  op.from = u32(kept_->segs.size()), op.count = u32(segs.size());
  kept_->segs.insert(kept_->segs.end(), segs.begin(), segs.end());
  emit(op);
}

void SkPainter::fill(const Path& path, Color c) {
  const Path* p = &path;
  render::Transform m = device_transform();
  double x0 = double(m.sx) * p->left + m.tx, x1 = double(m.sx) * p->right + m.tx;
  double y0 = double(m.sy) * p->top + m.ty, y1 = double(m.sy) * p->bottom + m.ty;
  double l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
  if (far_off(l, t, r, b)) return;
  // A path reaching this far is dropped whole, since cairo's fixed-point coordinates would distort
  // it.
  if (std::fabs(l) > kFar || std::fabs(r) > kFar || std::fabs(t) > kFar || std::fabs(b) > kFar) return;
  sync_clip();
  cairo_matrix_t mx;
  cairo_matrix_init(&mx, m.sx, 0, 0, m.sy, m.tx, m.ty);
  cairo_set_matrix(cr_, &mx);
  cairo_new_path(cr_);
  append_path(cr_, *p);
  set_source(c);
  cairo_fill(cr_);
  heal();
}

void SkPainter::stroke_path(std::span<const Seg> segs, std::string_view color, float width,
                            std::span<const float> dashes) {
  auto c = css_color(color);
  if (!visible(c) || !ready() || !std::isfinite(width) || width < 0) return;
  auto p = build_path(segs);
  if (!p) return;
  touch(FRect{p->left, p->top, p->right, p->bottom}, width);
  stroke_segs(segs, *c, width, true, dashes);
}

void SkPainter::round_rect(std::string_view color, float x, float y, float w, float h, float radius) {
  fill_path(round_rect_segs(x, y, w, h, radius), color);
}

void SkPainter::stroke_round_rect(std::string_view color, float x, float y, float w, float h, float radius,
                                  float width) {
  stroke_path(round_rect_segs(x, y, w, h, radius), color, width);
}

void SkPainter::ellipse(std::string_view color, float x, float y, float w, float h) {
  fill_path(ellipse_segs(x, y, w, h), color);
}

void SkPainter::draw_image(const render::Image& img, float x, float y, float w, float h) {
  if (!ready() || !finite({x, y, w, h})) return;
  // The marks are touched before the pixels are checked, so a picture without pixels still covers
  // the carets beneath its place.
  if (w >= 0 && h >= 0) touch(FRect{x, y, x + w, y + h}, 0);
  if (img.empty() || img.px.size() < size_t(img.w) * size_t(img.h) || w == 0 || h == 0) return;
  render::Transform m = device_transform();
  double L = double(m.sx) * x + m.tx, R = double(m.sx) * (x + w) + m.tx;
  double T = double(m.sy) * y + m.ty, B = double(m.sy) * (y + h) + m.ty;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (far_off(L, T, R, B)) return;
  // A picture's pixels may change under the same name and size (one still loading).
  Op op = note(Op::Picture, T, B,
               render::OpDigest(Op::Picture)
                   .f32(x)
                   .f32(y)
                   .f32(w)
                   .f32(h)
                   .u64(reinterpret_cast<uintptr_t>(img.px.data()))
                   .u64(two(img.w, img.h)),
               false, true);
  op.image = &img;
  op.x = x, op.y = y, op.w = w, op.h = h;
  emit(op);
}

// Wraps the picture's pixels in a cairo surface without copying them; the const_cast is needed by
// cairo's signature, and the surface is used purely as a source.
void SkPainter::draw_picture(const render::Image& img, float x, float y, float w, float h) {
  render::Transform m = device_transform();
  double L = double(m.sx) * x + m.tx, R = double(m.sx) * (x + w) + m.tx;
  double T = double(m.sy) * y + m.ty, B = double(m.sy) * (y + h) + m.ty;
  sync_clip();
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img.px.data())),
                                          CAIRO_FORMAT_ARGB32, img.w, img.h, img.w * 4);
  cairo_matrix_t mx;
  cairo_matrix_init(&mx, m.sx, 0, 0, m.sy, m.tx, m.ty);
  cairo_set_matrix(cr_, &mx);
  cairo_translate(cr_, x, y);
  // Maps picture pixels onto the target size: a picture 200 wide drawn at width 50 is scaled by
  // 0.25.
  cairo_scale(cr_, double(w) / img.w, double(h) / img.h);
  cairo_set_source_surface(cr_, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
  // Padding repeats the border pixels, so filtering at the edges does not blend in transparency
  // from outside the picture.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  // The source is locked to the image's space; fill the device rectangle cut to the frame.
  fill_device_rect(L, T, R, B);
  // The context holds a reference to its source, so another source is set; destroying the surface
  // then releases it before the picture's pixels can go away.
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_surface_destroy(s);
}

bool SkPainter::image(std::string_view src, float x, float y, float w, float h) {
  // Set even if the picture is not found, so a layer drawn without it is not kept and gets another
  // chance when it has arrived.
  drew_picture_ = true;
  auto it = images_.find(src);
  if (it == images_.end()) return false;
  // The map outlives the painter, so the picture can be drawn when the painter finishes.
  draw_image(it->second, x, y, w, h);
  return true;
}

void SkPainter::pixmap(const render::Image& img, float x, float y, float w, float h) {
  drew_picture_ = true;
  // The caller's picture may be gone when the painter finishes: draw it now.
  flush();
  // Recording has ended, so this draws immediately, on top of the operations that came before it.
  draw_image(img, x, y, w, h);
}

// While marks are recorded, the caret is stored with its colour, device place and clip instead of
// being drawn, and later drawing touches the mark. Otherwise it is an ordinary rectangle.
void SkPainter::caret(std::string_view color, float x, float y, float w, float h) {
  if (!marks_) {
    rect(color, x, y, w, h);
    return;
  }
  auto c = css_color(color);
  if (!visible(c) || !ready() || !finite({x, y, w, h})) return;
  if (auto m = caret::Mark::make(*c, FRect{x, y, x + std::max(w, 0.0f), y + std::max(h, 0.0f)}, device_transform(),
                                 dev_clip_))
    marks_->push_back(std::move(*m));
}

void SkPainter::text(std::string_view text, std::string_view font, std::string_view color, float x, float y) {
  if (text.empty()) return;
  // A line wholly above or below the visible area is not even shaped: every glyph has the
  // font's size, so its reach is known before shaping.
  const float s = scale_ * device_scale_;
  const float oy = (y * scale_ + dy_ + origin_y_) * device_scale_;
  if (finite({oy}) && s > 0) {
    IRect area{0, 0, frame_.w, frame_.h};
    if (dev_clip_) area = render::intersect(area, *dev_clip_);
    if (area.empty()) return;
    // The reach is twice the font size plus two pixels: size 16 at scale 1 gives 34, so a baseline
    // at 1000 on a frame 900 high is skipped because 966 lies below it.
    const double reach = 2.0 * double(parse_font(font).size) * s + 2;
    if (oy - reach > area.b || oy + reach < area.t) return;
  }
  shaped_text(text, fonts_.shape(font, text), font, color, x, y);
}

void SkPainter::shaped_text(std::string_view text, const Shaped& sh, std::string_view, std::string_view color, float x,
                            float y) {
  auto c = css_color(color);
  if (!visible(c) || !ready() || !finite({x, y}) || text.empty()) return;
  if (sh.glyphs.empty()) return;
  // This is the device transform applied to the text's starting point; y is the baseline, from
  // which each glyph's top is measured upwards.
  float ox = (x * scale_ + dx_ + origin_x_) * device_scale_;
  float oy = (y * scale_ + dy_ + origin_y_) * device_scale_;
  float s = scale_ * device_scale_;
  if (!finite({ox, oy}) || !(s > 0)) return;
  // Glyphs far from the visible area are skipped before they are rendered.
  IRect area{0, 0, frame_.w, frame_.h};
  if (dev_clip_) area = render::intersect(area, *dev_clip_);
  if (area.empty()) return;
  double reach = 2.0 * double(sh.glyphs.front().size) * s + 2;
  if (oy - reach > area.b || oy + reach < area.t) return;
  // Without recording, the glyphs are blended straight into the frame's memory, so cairo's pending
  // drawing has to land first. The matching notice to cairo follows the loop.
  if (!recording_) cairo_surface_flush(surface_);
  bool rec = marks_ && !marks_->empty();
  // The glyphs drawn and the rows they reach; while recording they are kept for the replay.
  render::OpDigest d(Op::Glyphs);
  d.u64(color_bits(*c));
  double top = INFINITY, bottom = -INFINITY;
  const std::size_t from = recording_ ? kept_->glyphs.size() : 0;
  for (const Glyph& g : sh.glyphs) {
    Glyph::Physical ph = g.physical(ox, oy, s);
    if (ph.x - reach > area.r || ph.x + reach < area.l) continue;
    const GlyphImage* im = fonts_.glyph_image(ph.key);
    if (!im) continue;
    int32_t gx = ph.x + im->left, gy = ph.y - im->top;
    // Each glyph's own box is reported, not one box for the line, so a caret standing in a gap
    // between glyphs is not counted as covered.
    if (rec) {
      double l = gx, t = gy, r = double(gx) + im->w, b = double(gy) + im->h;
      if (dev_clip_) {
        l = std::max(l, double(dev_clip_->l));
        t = std::max(t, double(dev_clip_->t));
        r = std::min(r, double(dev_clip_->r));
        b = std::min(b, double(dev_clip_->b));
      }
      for (caret::Mark& m : *marks_)
        m.touch(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b));
    }
    if (kept_) {
      const GlyphKey& k = ph.key;
      // The digest takes in each glyph's identity, size, sub-pixel position and place, so a change
      // to a single letter shows up in the rows of this text.
      d.u64(uint64_t(k.font) << 32 | uint64_t(k.glyph_id) << 16 | k.weight)
          .f32(k.size)
          .u64(uint64_t(k.flags) << 16 | uint64_t(k.x_bin) << 8 | k.y_bin)
          .u64(two(gx, gy));
      top = std::min(top, double(gy));
      bottom = std::max(bottom, double(gy) + im->h);
    }
    if (recording_) kept_->glyphs.push_back({ph.key, ph.x, ph.y});
    else render::blit_glyph(frame_, *im, gx, gy, *c, dev_clip_);
  }
  if (!recording_) {
    cairo_surface_mark_dirty(surface_);
    // The glyphs are already in the frame, so this call is made for the damage alone and the
    // operation it returns is dropped.
    if (kept_ && top < bottom) note(Op::Glyphs, top, bottom, d);
    return;
  }
  // With no glyph in reach, top and bottom are still the infinities and there is nothing to
  // record.
  if (!(top < bottom)) return;
  Op op = note(Op::Glyphs, top, bottom, d);
  op.color = *c;
  op.from = u32(from), op.count = u32(kept_->glyphs.size() - from);
  emit(op);
}

void SkPainter::draw_glyph(const GlyphImage& im, int32_t x, int32_t y, Color c) {
  // Only replays draw glyphs one by one: the frame's cairo surface is flushed around the replay.
  if (rows_.empty()) {
    render::blit_glyph(frame_, im, x, y, c, dev_clip_);
    return;
  }
  for (const IRect& r : rows_) {
    if (y >= r.b || y + int32_t(im.h) <= r.t) continue;
    // The band covers all columns; half the integer range stands for no limit and leaves room for
    // arithmetic on the edges.
    const IRect band{INT32_MIN / 2, r.t, INT32_MAX / 2, r.b};
    // A glyph crossing two bands is blended once in each, cut to that band. The bands must not
    // overlap, or the shared pixels would be blended twice.
    render::blit_glyph(frame_, im, x, y, c, render::intersect(dev_clip_.value_or(band), band));
  }
}

// Overwrites the frame's pixels without blending and without regard to the clip. In a limited
// replay, a row is copied whole if it lies in one of the bands and is skipped otherwise.
void SkPainter::draw_copy(IRect at, const uint32_t* px) {
  const size_t rw = size_t(at.r - at.l);
  for (int32_t y = at.t; y < at.b; ++y) {
    bool in = rows_.empty();
    for (const IRect& r : rows_) in |= y >= r.t && y < r.b;
    if (in) std::copy_n(px + size_t(y - at.t) * rw, rw, &frame_.px[size_t(y) * size_t(frame_.w) + size_t(at.l)]);
  }
}
