#pragma once
// A picture resampled to another size with a cubic filter, for drawing a large picture far below
// its size without resampling it at every frame.
#include "render/image.h"

namespace render {

// The picture scaled to w × h pixels (each at least 1); empty for an empty picture.
Image scaled(const Image& src, int w, int h);

}  // namespace render
