#pragma once
// The raster painter every editor and view draws through. Shapes, paths and images go through
// cairo into the frame; text is composited by our own glyph blitter from the glyph images of
// Fonts. Carets are recorded as marks for the caret patch instead of being drawn.
//
// One redraw: build a painter over the frame, set the origin before each region and let
// each region draw; then take_marks(), Fonts::end_frame(), caret::build(frame, marks), present
// the frame and set or hide the caret layer (or, with no layer, copy the lit patch in).
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "render/canvas.h"
#include "render/caret.h"
#include "render/color.h"
#include "render/fonts.h"
#include "render/geom.h"
#include "render/glyph_blit.h"
#include "render/image.h"
#include "render/path.h"
#include "render/seg.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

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
  float device_scale() const override { return device_scale_; }
  float origin_x() const override { return origin_x_; }
  float origin_y() const override { return origin_y_; }
  void set_origin(float x, float y) override {
    origin_x_ = x;
    origin_y_ = y;
  }

  // Tells the recorded marks that a drawing covers the rectangle (CSS px) grown by outset.
  void touch(std::optional<render::FRect> r, float outset);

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
  void put_back(const render::Layer& kept);
  void draw_bounded(render::IRect bound, const std::function<void()>& draw);
  void heal();
  void apply_clip();
  void set_source(Color c);
  void fill_device_rect(double l, double t, double r, double b);
  void draw_shadow(float x, float y, float w, float h, bool opaque);
  void stroke(const std::vector<Seg>& segs, Color c, float width, bool round, std::span<const float> dashes);
  void stroke(const Path& path, Color c, float width, bool round, std::span<const float> dashes);
  void draw_image(const render::Image& img, float x, float y, float w, float h);
  bool far_off(double l, double t, double r, double b) const;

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
};
