#pragma once
// The values the drop-down pickers offer, and the rows of a list picker as painting lays them out.
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/editor.h"

namespace docui {

inline constexpr std::string_view kDefaultFamilies[] = {"Arial",   "Calibri",     "Times New Roman", "Georgia",
                                                        "Verdana", "Courier New", "Roboto",          "Be Vietnam Pro"};
inline constexpr float kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 72};
inline constexpr float kSpacings[] = {1, 1.15f, 1.5f, 2, 2.5f, 3};
inline constexpr int kZoomRows[] = {50, 75, 90, 100, 125, 150, 200};
inline constexpr std::string_view kSwatches[] = {
    "#000000", "#434343", "#666666", "#999999", "#b7b7b7", "#cccccc", "#d9d9d9", "#efefef", "#f3f3f3", "#ffffff",
    "#980000", "#ff0000", "#ff9900", "#ffff00", "#00ff00", "#00ffff", "#4a86e8", "#0000ff", "#9900ff", "#ff00ff",
    "#e6b8af", "#f4cccc", "#fce5cd", "#fff2cc", "#d9ead3", "#d0e0e3", "#c9daf8", "#cfe2f3", "#d9d2e9", "#ead1dc"};

struct PickerRow {
  std::string label, font;
  bool chosen = false;
};

// The rows of list picker `number` (font, size, style, spacing, zoom) for the format and zoom.
std::vector<PickerRow> picker_rows(uint8_t number, const std::vector<std::string>& families, const editor::Format& f,
                                   float zoom);
// Row height: 1.6 times the font's px size, at least 26.
float row_height(std::string_view font);

}  // namespace docui
