/*
 * Turns colour names into fixed hex strings, sizes sticky-note text and recognises container
 * elements. The colour lookups share one table and each has its own fallback for an unknown name.
 * The views they return point at string literals, so they stay valid for the whole run.
 */
#include "views/board/palette.h"

#include <cmath>

namespace views::board::doc {

namespace {
struct Entry {
  std::string_view name, shape_fill, stroke, sticky;
};
constexpr Entry kColors[] = {
    {"yellow", "#FFF3C4", "#D99A00", "#FFE58F"}, {"orange", "#FFE2C4", "#E8740C", "#FFC98B"},
    {"pink", "#FFD9E8", "#E0407A", "#FFB3CF"},   {"purple", "#EBE2FF", "#7B5CE0", "#D7C4FF"},
    {"blue", "#DCEEFF", "#1F8FE5", "#A9D7FF"},   {"green", "#DDF3D5", "#2E9E4F", "#B8E6A9"},
    {"gray", "#EFEFEF", "#8A8A8A", "#E4E4E4"},
};
const Entry* find(std::string_view name) {
  for (auto& e : kColors)
    if (e.name == name) return &e;
  return nullptr;
}
}  // namespace

std::pair<std::string_view, std::string_view> shape_fill(std::string_view name) {
  const Entry* e = find(name);
  // The fallback names must stay in the table, since the result is used without a null check.
  if (!e) e = find("blue");
  return {e->shape_fill, e->stroke};
}

std::string_view sticky_fill(std::string_view name) {
  const Entry* e = find(name);
  // Unknown names get the first row, so row order matters here.
  return e ? e->sticky : kColors[0].sticky;
}

std::string_view section_color(std::string_view name) {
  const Entry* e = find(name);
  return e ? e->stroke : find("gray")->stroke;
}

float sticky_font(const Node& node) {
  const Json* t = node.get("text");
  return sticky_font(node.w(), t && t->is_string() ? std::string_view(t->get_ref<const std::string&>()) : "");
}

float sticky_font(float w, std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += c >= 0xF0 ? 2 : 1;            // characters outside the BMP take two UTF-16 units
  }
  float base = n < 16 ? 22.0f : n < 32 ? 19.0f : n < 56 ? 16.0f : 13.0f;
  // For example, 20 units on a note 240 wide give 240 / 160 * 19 = 28.5, rounded to 29.
  return std::round(w / 160.0f * base);
}

bool is_container(const Node& node) {
  if (node.ty() != "el") return false;
  std::string el = node.text("el");
  for (auto k : {"bpmn.pool", "bpmn.lane", "c4.boundary", "seq.fragment", "class.package", "state.composite"})
    if (el == k) return true;
  return false;
}

}  // namespace views::board::doc
