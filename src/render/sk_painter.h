#pragma once
// The raster painter every editor and view draws through. Shapes, paths and images go through
// cairo into the frame; text is composited by our own glyph blitter from the glyph images of
// Fonts. Carets are recorded as marks for the caret patch instead of being drawn.
//
// One redraw: build a painter over the frame, set the origin before each region and let
// each region draw; then take_marks(), Fonts::end_frame(), caret::build(frame, marks), present
// the frame and set or hide the caret layer (or, with no layer, copy the lit patch in).
//
// A painter that retains (SkRetained, kept by its owner from frame to frame) draws only what
// changed: it records each drawing with the rows it reaches, and when it finishes it draws, in
// their order and cut to those rows, the drawings that reach rows whose drawings differ from the
// frame before (render/damage.h). The other rows keep the pixels the frame already holds.
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "render/canvas.h"
#include "render/caret.h"
#include "render/color.h"
#include "render/damage.h"
#include "render/fonts.h"
#include "render/geom.h"
#include "render/glyph_blit.h"
#include "render/image.h"
#include "render/path.h"
#include "render/seg.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// What a retaining painter keeps across frames: the rows' digests and its storage for the
// drawings of one frame (reused, so that a frame allocates nothing once they have grown).
struct SkRetained {
  render::Damage damage;

  // One recorded drawing and the painter's state when it was made.
  struct Op {
    enum Kind : uint8_t { Rect, Stroke, Fill, Picture, Glyphs, Copy } kind = Rect;
    int32_t top = 0, bottom = 0;  // the device rows it reaches
    float scale = 1, dx = 0, dy = 0, origin_x = 0, origin_y = 0;
    std::optional<render::FRect> clip_mask;
    std::optional<render::IRect> dev_clip;
    bool shadow = false;
    float shadow_blur = 0, shadow_offset = 0;
    Color shadow_color;
    Color color;
    bool visible = false;  // Rect: whether the fill shows (a shadow may be drawn alone)
    bool round = false;    // Stroke
    float x = 0, y = 0, w = 0, h = 0, width = 0;
    uint32_t from = 0, count = 0;            // Stroke, Fill: into segs; Glyphs: into glyphs
    uint32_t dash_from = 0, dash_count = 0;  // Stroke: into dashes
    const render::Image* image = nullptr;    // Picture
    const uint32_t* pixels = nullptr;        // Copy: rows of `at`, its width apart
    render::IRect at;
  };
  struct GlyphAt {
    GlyphKey key;
    int32_t x = 0, y = 0;  // device pen position
  };
  std::vector<Op> ops;
  std::vector<Seg> segs;
  std::vector<float> dashes;
  std::vector<GlyphAt> glyphs;
};

class SkPainter final : public render::Canvas {
 public:
  // The frame, fonts and images are borrowed and must outlive the painter.
  SkPainter(render::Image& frame, Fonts& fonts, const render::ImageMap& images, float device_scale);
  ~SkPainter() override;
  SkPainter(const SkPainter&) = delete;
  SkPainter& operator=(const SkPainter&) = delete;

  // paint::Painter
  void transform(float scale, float dx, float dy) override;
  void rect(std::string_view color, float x, float y, float w, float h) override;
  void stroke_rect(std::string_view color, float x, float y, float w, float h, float width) override;
  void line(std::string_view color, float x1, float y1, float x2, float y2, float width) override;
  void text(std::string_view text, std::string_view font, std::string_view color, float x, float y) override;
  bool image(std::string_view src, float x, float y, float w, float h) override;
  void shadow(std::string_view color, float blur, float offset) override;
  void clip(std::optional<paint::Rect> r) override;
  void caret(std::string_view color, float x, float y, float w, float h) override;

  // render::Canvas
  void fill_path(std::span<const Seg> segs, std::string_view color) override;
  void stroke_path(std::span<const Seg> segs, std::string_view color, float width,
                   std::span<const float> dashes = {}) override;
  void round_rect(std::string_view color, float x, float y, float w, float h, float radius) override;
  void stroke_round_rect(std::string_view color, float x, float y, float w, float h, float radius,
                         float width) override;
  void ellipse(std::string_view color, float x, float y, float w, float h) override;
  void pixmap(const render::Image& img, float x, float y, float w, float h) override;
  void shaped_text(std::string_view text, const Shaped& sh, std::string_view font, std::string_view color, float x,
                   float y) override;
  // Confines the drawing to the layer's device rectangle; pictures drawn in it keep it from being kept,
  // since they may still be loading.
  void layer(render::Layer& kept, uint64_t key, float w, float h, const std::function<void()>& draw) override;
  bool layer_patch(render::Layer& kept, uint64_t old_key, uint64_t key, float w, float h, paint::Rect area,
                   const std::function<void()>& draw) override;
  bool layer_scroll(render::Layer& kept, uint64_t old_key, uint64_t key, float w, float h, int dx, int dy,
                    std::span<const paint::Rect> areas, const std::function<void(const paint::Rect&)>& draw) override;
  float device_scale() const override { return device_scale_; }
  float origin_x() const override { return origin_x_; }
  float origin_y() const override { return origin_y_; }
  void set_origin(float x, float y) override {
    origin_x_ = x;
    origin_y_ = y;
  }

  // Tells the recorded marks that a drawing covers the rectangle (CSS px) grown by outset.
  void touch(std::optional<render::FRect> r, float outset);

  // Draws only what changed since the frame drawn with the same `kept` (which must outlive the
  // painter and start its frame with kept.damage.begin). Call before the first drawing.
  void retain(SkRetained& kept);
  // Puts the rows of a kept copy (w × h, see caret::copy_out) into the frame at a device
  // rectangle; `key` names what the copy shows, and the pixels must stay until the painter
  // finishes. False (nothing drawn) when the rectangle is not inside the frame.
  bool put(render::IRect at, std::span<const uint32_t> pixels, uint64_t key);
  // Draws every drawing recorded so far, so that the frame can be read; later drawings are
  // drawn at once (a frame that reads its pixels back is drawn whole).
  void flush();
  // Draws what the frame still lacks; the destructor calls it. The frame is then complete.
  void finish();

  // Carets are recorded (the default) or, when switched off, drawn like rectangles.
  void record_carets(bool on);
  const std::optional<std::vector<caret::Mark>>& marks() const { return marks_; }
  std::vector<caret::Mark> take_marks();

  render::Transform device_transform() const;
  std::optional<render::IRect> device_clip() const { return dev_clip_; }
  float scale() const { return scale_; }
  Fonts& fonts() { return fonts_; }

 private:
  bool ready() const;
  // The device rectangle of a layer of w × h CSS px at the origin, within the frame and clip.
  render::IRect layer_rect(float w, float h) const;
  bool holds(const render::Layer& kept, render::IRect at) const;
  void note_copy(uint64_t key, render::IRect at);
  void put_back(const render::Layer& kept);
  // Draws `draw` over the frame under the whole layer's clip and keeps only what it drew inside
  // the device rectangle `part`: the rest of the layer is taken from the kept pixels, and the
  // part is copied into them.
  void patch_part(render::Layer& kept, render::IRect at, render::IRect part, const std::function<void()>& draw);
  // The device rectangle of an area (CSS px from the origin), a pixel wider on each side.
  render::IRect area_rect(const paint::Rect& area, render::IRect at) const;
  void draw_bounded(render::IRect bound, const std::function<void()>& draw);
  void heal();
  // Sets cairo's clip to the painter's clip (or none when `with_mask` is false), cut to the
  // rows being drawn while recorded drawings are replayed.
  void apply_clip(bool with_mask = true);
  void sync_clip() {
    if (clip_dirty_) apply_clip();
  }
  void set_source(Color c);
  void fill_device_rect(double l, double t, double r, double b);
  void draw_shadow(float x, float y, float w, float h, bool opaque);
  // Records or draws a stroke of the steps.
  void stroke_segs(std::span<const Seg> segs, Color c, float width, bool round, std::span<const float> dashes);
  void draw_image(const render::Image& img, float x, float y, float w, float h);
  // What the ops draw, in the painter's current state.
  void draw_rect(Color c, bool visible, float x, float y, float w, float h);
  void stroke(const Path& path, Color c, float width, bool round, std::span<const float> dashes);
  void fill(const Path& path, Color c);
  void draw_picture(const render::Image& img, float x, float y, float w, float h);
  void draw_glyph(const GlyphImage& im, int32_t x, int32_t y, Color c);
  void draw_copy(render::IRect at, const uint32_t* px);
  bool far_off(double l, double t, double r, double b) const;
  // Adds a drawing that can reach device rows [top, bottom) (within the clip unless
  // `unclipped`) to the damage digests; `changing` when its pixels may differ under the same
  // digest. The op to record or draw, with the rows it reaches and the painter's state.
  SkRetained::Op note(SkRetained::Op::Kind kind, double top, double bottom, render::OpDigest d, bool unclipped = false,
                      bool changing = false);
  // The device rows a path's bounds (CSS px) reach, grown by `grow` device px.
  std::pair<double, double> path_rows(const Path& p, double grow) const;
  // Records the op while retaining, else draws it now.
  void emit(SkRetained::Op op);
  void draw_op(const SkRetained::Op& op);
  // Replays the recorded ops that reach `rows` (all of them when empty), cut to those rows.
  void replay(std::span<const render::IRect> rows);

  render::Image& frame_;
  Fonts& fonts_;
  const render::ImageMap& images_;
  float device_scale_;
  float scale_ = 1, dx_ = 0, dy_ = 0;
  float origin_x_ = 0, origin_y_ = 0;  // CSS px offset of the region being painted
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::optional<render::FRect> clip_mask_;  // device rectangle, anti-aliased edges
  std::optional<render::IRect> dev_clip_;
  std::optional<render::IRect> bound_;  // the open layer's rectangle: every clip lies within it
  bool drew_picture_ = false;
  std::optional<std::vector<caret::Mark>> marks_;
  bool shadow_on_ = false;
  float shadow_blur_ = 0, shadow_offset_ = 0;
  Color shadow_color_;
  SkRetained* kept_ = nullptr;
  bool recording_ = false;  // ops are recorded, not drawn
  bool clip_dirty_ = false;
  std::span<const render::IRect> rows_;  // while replaying: the rows drawn
  bool finished_ = false;
};
