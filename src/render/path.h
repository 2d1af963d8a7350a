#pragma once
// Turns a list of path steps into a drawable path: runs of moves collapse, stray closes vanish,
// and drawing steps without an open subpath start one where the last subpath started.
#include <optional>
#include <span>
#include <vector>

#include "render/seg.h"

typedef struct _cairo cairo_t;

struct Path {
  std::vector<Seg> segs;  // Move, Line, Quad, Cubic and Close steps, already normalised
  // Bounds of every point of the path, control points included.
  float left = 0, top = 0, right = 0, bottom = 0;
};

// None when the steps give fewer than two operations or hold a non-finite coordinate.
std::optional<Path> build_path(std::span<const Seg> steps);

// Adds the path to cairo's current path; quadratic steps are raised to cubics.
void append_path(cairo_t* cr, const Path& path);
