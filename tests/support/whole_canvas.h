/*
 * Wraps a raster painter and passes drawing through to it, stepping in only where layers are kept
 * and where text is drawn. With keeping off, a layer's content is drawn directly on every call and
 * the two layer updates report failure, so no frame rests on pixels from an earlier one. With
 * keeping on, all three layer calls go to the painter.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "render/sk_painter.h"

namespace view_test {

// The raster painter, without its kept layers unless asked: every frame is then painted whole,
// for comparing the frames a view paints over its kept layer with whole ones. Counts the texts
// drawn.
class WholeCanvas final : public render::Canvas {
 public:
  // The painter is held by reference, so it must outlive this canvas.
  explicit WholeCanvas(SkPainter& p, bool keep_layers = false) : p_(p), keep_(keep_layers) {}
  // Counts calls to text() and shaped_text() together and is not reset here; for one frame, set it
  // to 0 first or take a difference.
  int texts = 0;

  // Without keeping, the key is ignored and the kept layer stays untouched: draw runs even when
  // the key has not changed.
  void layer(render::Layer& kept, uint64_t key, float w, float h, const std::function<void()>& draw) override {
    if (keep_) p_.layer(kept, key, w, h, draw);
    else draw();
  }
  bool layer_patch(render::Layer& kept, uint64_t old_key, uint64_t key, float w, float h, paint::Rect area,
                   const std::function<void()>& draw) override {
    // With keeping off, the && stops before the painter is reached: the result is false, draw has
    // not run and the kept layer is as it was.
    return keep_ && p_.layer_patch(kept, old_key, key, w, h, area, draw);
  }
  bool layer_scroll(render::Layer& kept, uint64_t old_key, uint64_t key, float w, float h, int dx, int dy,
                    std::span<const paint::Rect> areas, const std::function<void(const paint::Rect&)>& draw) override {
    // The same short cut as in layer_patch(), so neither the move by dx and dy nor the redrawing
    // of the areas takes place.
    return keep_ && p_.layer_scroll(kept, old_key, key, w, h, dx, dy, areas, draw);
  }
  void transform(float s, float dx, float dy) override { p_.transform(s, dx, dy); }
  void rect(std::string_view c, float x, float y, float w, float h) override { p_.rect(c, x, y, w, h); }
  void stroke_rect(std::string_view c, float x, float y, float w, float h, float width) override {
    p_.stroke_rect(c, x, y, w, h, width);
  }
  void line(std::string_view c, float x1, float y1, float x2, float y2, float w) override {
    p_.line(c, x1, y1, x2, y2, w);
  }
  void text(std::string_view t, std::string_view f, std::string_view c, float x, float y) override {
    ++texts;
    p_.text(t, f, c, x, y);
  }
  bool image(std::string_view src, float x, float y, float w, float h) override { return p_.image(src, x, y, w, h); }
  void shadow(std::string_view c, float blur, float offset) override { p_.shadow(c, blur, offset); }
  void clip(std::optional<paint::Rect> r) override { p_.clip(r); }
  void caret(std::string_view c, float x, float y, float w, float h) override { p_.caret(c, x, y, w, h); }
  void fill_path(std::span<const Seg> segs, std::string_view c) override { p_.fill_path(segs, c); }
  void stroke_path(std::span<const Seg> segs, std::string_view c, float w, std::span<const float> d = {}) override {
    p_.stroke_path(segs, c, w, d);
  }
  void round_rect(std::string_view c, float x, float y, float w, float h, float r) override {
    p_.round_rect(c, x, y, w, h, r);
  }
  void stroke_round_rect(std::string_view c, float x, float y, float w, float h, float r, float width) override {
    p_.stroke_round_rect(c, x, y, w, h, r, width);
  }
  void ellipse(std::string_view c, float x, float y, float w, float h) override { p_.ellipse(c, x, y, w, h); }
  void pixmap(const render::Image& img, float x, float y, float w, float h) override { p_.pixmap(img, x, y, w, h); }
  // Scale and origin come from the painter and are not stored here, so a view sees the same values
  // as when it draws on the painter directly.
  float device_scale() const override { return p_.device_scale(); }
  float origin_x() const override { return p_.origin_x(); }
  float origin_y() const override { return p_.origin_y(); }
  void set_origin(float x, float y) override { p_.set_origin(x, y); }
  // Goes to the painter's own shaped_text(), not through text() above, which would drop the
  // shaping passed in and count the text twice.
  void shaped_text(std::string_view t, const Shaped& sh, std::string_view f, std::string_view c, float x,
                   float y) override {
    ++texts;
    p_.shaped_text(t, sh, f, c, x, y);
  }

 private:
  SkPainter& p_;
  bool keep_;
};

}  // namespace view_test
