/*
 * Records drawing as a flat list of ops that a test can compare exactly. Calls the document
 * painter also has go to a RecordingPainter, and the canvas's own shapes, paths, pixmaps and
 * origin changes are appended here. Both write to the same list, so the order across the two kinds
 * of call is kept.
 */
#pragma once
// A view canvas that records what a view draws, for exact op lists in headless view tests.
#include <span>
#include <string>
#include <string_view>

#include "render/canvas.h"
#include "tests/support/doc_doubles.h"

namespace view_test {

class RecordingCanvas final : public render::Canvas {
 public:
  doc_test::RecordingPainter base;  // the document painter's ops
  // Bound to the list inside base, which must stay declared above it so that it exists by then.
  std::vector<doc_test::Op>& ops = base.ops;
  // The answer device_scale() gives, set by the test; transform() records its scale but does not
  // change this.
  float scale = 1;
  float ox = 0, oy = 0;

  void transform(float s, float dx, float dy) override { base.transform(s, dx, dy); }
  void rect(std::string_view c, float x, float y, float w, float h) override { base.rect(c, x, y, w, h); }
  void stroke_rect(std::string_view c, float x, float y, float w, float h, float lw) override {
    base.stroke_rect(c, x, y, w, h, lw);
  }
  void line(std::string_view c, float x1, float y1, float x2, float y2, float lw) override {
    base.line(c, x1, y1, x2, y2, lw);
  }
  void text(std::string_view t, std::string_view font, std::string_view c, float x, float y) override {
    base.text(t, font, c, x, y);
  }
  bool image(std::string_view src, float x, float y, float w, float h) override { return base.image(src, x, y, w, h); }
  void shadow(std::string_view c, float blur, float off) override { base.shadow(c, blur, off); }
  void clip(std::optional<paint::Rect> r) override { base.clip(r); }
  void caret(std::string_view c, float x, float y, float w, float h) override { base.caret(c, x, y, w, h); }

  // Paths record their step tags and every coordinate, in order.
  void fill_path(std::span<const Seg> segs, std::string_view c) override { path("fill_path", segs, c, {}); }
  // The dashes go onto the op that path() has just pushed. A line from 0,0 to 10,0 of width 2 with
  // dashes 4 and 3 has the numbers 2 0 0 10 0 4 3.
  void stroke_path(std::span<const Seg> segs, std::string_view c, float width, std::span<const float> dashes) override {
    path("stroke_path", segs, c, {width});
    for (float d : dashes) ops.back().f.push_back(d);
  }
  void round_rect(std::string_view c, float x, float y, float w, float h, float r) override {
    ops.push_back({"round_rect", {std::string(c)}, {x, y, w, h, r}});
  }
  void stroke_round_rect(std::string_view c, float x, float y, float w, float h, float r, float lw) override {
    ops.push_back({"stroke_round_rect", {std::string(c)}, {x, y, w, h, r, lw}});
  }
  void ellipse(std::string_view c, float x, float y, float w, float h) override {
    ops.push_back({"ellipse", {std::string(c)}, {x, y, w, h}});
  }
  // The image's own size comes first, then the target rectangle; the pixels are not recorded.
  void pixmap(const render::Image& img, float x, float y, float w, float h) override {
    ops.push_back({"pixmap", {}, {static_cast<float>(img.w), static_cast<float>(img.h), x, y, w, h}});
  }
  float device_scale() const override { return scale; }
  float origin_x() const override { return ox; }
  float origin_y() const override { return oy; }
  // Stored as well as recorded, so that origin_x() and origin_y() return it afterwards.
  void set_origin(float x, float y) override {
    ox = x;
    oy = y;
    ops.push_back({"origin", {}, {x, y}});
  }

  std::vector<doc_test::Op> named(std::string_view n) const { return base.named(n); }

 private:
  // Builds one op for a whole path: the colour and then the step tags as strings, the head values
  // and then the coordinates as numbers.
  void path(const char* name, std::span<const Seg> segs, std::string_view c, std::vector<float> head) {
    doc_test::Op op{name, {std::string(c)}, std::move(head)};
    std::string tags;
    for (const Seg& s : segs) {
      // The tag is an index into these letters, so their order must match the numbering of the Seg
      // tags.
      tags += "MLQCZ"[s.tag];
      // Only the coordinates a step uses are copied: two for a move or line, four for a quad, six
      // for a cubic, none otherwise. Leftover values in the array would make equal paths compare
      // as different.
      int n = s.tag == Seg::Move || s.tag == Seg::Line ? 2 : s.tag == Seg::Quad ? 4 : s.tag == Seg::Cubic ? 6 : 0;
      for (int i = 0; i < n; ++i) op.f.push_back(s.a[i]);
    }
    op.s.push_back(tags);
    ops.push_back(std::move(op));
  }
};

}  // namespace view_test
