#pragma once
// Painting of a Markdown page: the background, every visible line as laid out (styled rows
// with selection and input-method underline, code blocks, quote bars, rules, fold markers,
// task boxes, citation pills, formulas, tables, images, placeholders and embed cards) and the
// caret, recorded as a caret mark.
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "md/md_editor.h"
#include "md/md_inline.h"

namespace render {
class Canvas;
}
class Fonts;

namespace md {

class PageLayout;
struct BoxServices;

// Paints the view's part of the page; lines below it may be left waiting (md::ensure_view).
void paint(MdEditor& ed, PageLayout& layout, render::Canvas& painter, bool caret_flag);

// Draws the runs of one row or table cell: text clipped to bytes [a, z), atoms starting there.
void paint_runs(render::Canvas& p, Fonts& fonts, const Palette& pal, std::string_view line, std::span<const Run> runs,
                float size, float baseline, float middle, std::size_t a, std::size_t z,
                const std::function<float(std::size_t)>& x_of, const BoxServices& boxes);

}  // namespace md
