#pragma once
// Path steps: every shape other than a plain rectangle is drawn as a list of these.
#include <cstdint>
#include <vector>

struct Seg {
  enum Tag : uint32_t { Move = 0, Line = 1, Quad = 2, Cubic = 3, Close = 4 };
  Tag tag = Move;
  // Move/Line: x, y in a[0], a[1]. Quad: control a[0..1], end a[2..3].
  // Cubic: controls a[0..1], a[2..3], end a[4..5]. Close: none.
  float a[6] = {0, 0, 0, 0, 0, 0};

  static Seg move(float x, float y) { return {Move, {x, y, 0, 0, 0, 0}}; }
  static Seg line(float x, float y) { return {Line, {x, y, 0, 0, 0, 0}}; }
  static Seg quad(float x1, float y1, float x, float y) { return {Quad, {x1, y1, x, y, 0, 0}}; }
  static Seg cubic(float x1, float y1, float x2, float y2, float x, float y) { return {Cubic, {x1, y1, x2, y2, x, y}}; }
  static Seg close() { return {Close, {0, 0, 0, 0, 0, 0}}; }
  bool operator==(const Seg&) const = default;
};

// Rounded rectangle outline, always 10 steps, clockwise from the top edge.
std::vector<Seg> round_rect_segs(float x, float y, float w, float h, float radius);
// Inscribed ellipse, always 6 steps, clockwise from the rightmost point.
std::vector<Seg> ellipse_segs(float x, float y, float w, float h);
