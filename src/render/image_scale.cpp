#include "render/image_scale.h"

#include <cairo.h>

#include <algorithm>

namespace render {

Image scaled(const Image& src, int w, int h) {
  if (src.empty()) return {};
  w = std::max(w, 1);
  h = std::max(h, 1);
  Image out(w, h, 0);
  cairo_surface_t* from = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(src.px.data())), CAIRO_FORMAT_ARGB32, src.w, src.h,
      src.w * 4);
  cairo_surface_t* to = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.px.data()),
                                                            CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(to);
  cairo_scale(cr, static_cast<double>(w) / src.w, static_cast<double>(h) / src.h);
  cairo_set_source_surface(cr, from, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(to);
  cairo_surface_destroy(to);
  cairo_surface_destroy(from);
  return out;
}

}  // namespace render
