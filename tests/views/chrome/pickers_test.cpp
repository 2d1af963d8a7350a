/*
 * Covers the panels that drop down from the toolbar: where they are placed, which rows they mark,
 * what a choice does to the editor, and how a long list scrolls. Most tests set the picker and its
 * anchor directly instead of pressing an opener; painting then lays out the panel and records one
 * region per visible item. The meaning of an item number depends on which picker is open, so the
 * picker must be set before an item is applied.
 */
#include "views/chrome/pickers.h"
#include <functional>
#include <limits>
#include "tests/views/chrome/chrome_fixture.h"

namespace chrome_test {
namespace {

// The panel rectangle of the open picker: the Block region right before its first item.
docui::Rect panel(const DocChrome& c) {
  // Searches from the last region backwards and stops at index 1, so that i - 1 stays valid. Only
  // item 0 identifies the panel, so call this before the list is scrolled.
  for (size_t i = c.hits.size(); i-- > 1;)
    if (c.hits[i].second.kind == ActKind::Item && c.hits[i - 1].second.kind == ActKind::Block) {
      if (c.hits[i].second.index == 0) return c.hits[i - 1].first;
    }
  // Records the failure without leaving the function; a fatal ASSERT cannot be used in a function
  // that returns a value.
  ADD_FAILURE() << "no panel";
  return {};
}

TEST(ChromePickers, PlacementInsideTheView) {
  struct Case {
    uint8_t picker;
    float ax, ay;
    docui::Rect want;
  };
  // Five rows of differing heights plus 8 px of padding, about 165.58 in all.
  const float style_h = 26 + 41.6f + 34.1248f + 29.8592f + 26 + 8;
  // The view is 1280 by 860. A panel 236 wide at x = 1200 would end at 1436, so it moves left to
  // 1038. One at x = -20 moves to 4. A panel 160 high at y = 800 would end at 960, so it goes
  // above its opener, to 608.
  const Case cases[] = {
      {docui::kColorPicker, 100, 90, {100, 90, 236, 112}},
      {docui::kColorPicker, 1200, 90, {1280 - 236 - 6, 90, 236, 112}},
      {docui::kTablePicker, -20, 90, {4, 90, 176, 160}},
      {docui::kTablePicker, 10, 800, {10, 800 - 160 - 32, 176, 160}},
      {docui::kStylePicker, 50, 90, {50, 90, 0, style_h}},
  };
  for (const Case& c : cases) {
    Chrome t;
    t.c.picker = c.picker;
    t.c.picker_x = c.ax;
    t.c.picker_y = c.ay;
    t.paint();
    docui::Rect r = panel(t.c);
    EXPECT_FLOAT_EQ(r.x, c.want.x) << int(c.picker);
    EXPECT_FLOAT_EQ(r.y, c.want.y) << int(c.picker);
    // A width of 0 in the table means that the width is not checked.
    if (c.want.w > 0) {
      EXPECT_FLOAT_EQ(r.w, c.want.w);
    }
    EXPECT_NEAR(r.h, c.want.h, 1e-3) << int(c.picker);
  }
}

TEST(ChromePickers, ChoicesSendTheirCommands) {
  struct Case {
    uint8_t picker;
    uint32_t item;
    std::function<bool(const editor::Editor&)> holds;
  };
  const Case cases[] = {
      {docui::kFontPicker, 2, [](auto& e) { return e.format().marks.font == "Times New Roman"; }},
      {docui::kSizePicker, 5, [](auto& e) { return e.format().marks.size == 14.0f; }},
      {docui::kStylePicker, 4, [](auto& e) { return e.format().ptype.v == model::PType::Quote; }},
      {docui::kSpacingPicker, 3, [](auto& e) { return e.format().line_height == 2.0f; }},
      {docui::kColorPicker, 16, [](auto& e) { return e.format().marks.color == "#4a86e8"; }},
      {docui::kBgPicker, 30, [](auto& e) { return !e.format().marks.background; }},
      {docui::kZoomPicker, 4, [](auto& e) { return e.zoom == 1.25f; }},
      {docui::kTablePicker, 19,
       [](auto& e) {
         // Item 19 is 2 × 8 + 3 in a grid of 8 columns: row 2, column 3, counted from 0. The table
         // therefore has 3 rows of 4 cells. All blocks are searched, so the test does not depend
         // on where it was inserted.
         for (const auto& b : e.doc.blocks)
           if (auto* tb = std::get_if<model::Table>(&b.v)) return tb->rows.size() == 3 && tb->rows[0].size() == 4;
         return false;
       }},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh document, so no earlier choice can satisfy a later check.
    Chrome t;
    t.select({0, 0}, {0, 5});
    t.c.picker = c.picker;
    t.c.apply_item(c.item, t.ed);
    EXPECT_EQ(t.c.picker, docui::kNoPicker);
    EXPECT_TRUE(c.holds(t.ed)) << int(c.picker);
  }
}

TEST(ChromePickers, RowsMarkTheCurrentValue) {
  editor::Format f;
  f.ptype = model::PType::H1;
  auto chosen = [](const std::vector<docui::PickerRow>& rows) {
    std::vector<std::string> out;
    for (auto& r : rows)
      if (r.chosen) out.push_back(r.label);
    return out;
  };
  const std::vector<std::string> fams = {"Arial", "DejaVu Sans"};
  // No size is stored in f, so the 20 comes from its Heading 1 paragraph type. The family and
  // spacing rows below likewise show defaults.
  EXPECT_EQ(chosen(docui::picker_rows(docui::kSizePicker, fams, f, 1)), std::vector<std::string>{"20"});
  EXPECT_EQ(chosen(docui::picker_rows(docui::kFontPicker, fams, f, 1)), std::vector<std::string>{"Arial"});
  EXPECT_EQ(chosen(docui::picker_rows(docui::kStylePicker, fams, f, 1)), std::vector<std::string>{"Heading 1"});
  EXPECT_EQ(chosen(docui::picker_rows(docui::kSpacingPicker, fams, f, 1)), std::vector<std::string>{"1.15"});
  // 1.1 is not one of the listed zoom levels, and the nearest one is not marked in its place.
  EXPECT_TRUE(chosen(docui::picker_rows(docui::kZoomPicker, fams, f, 1.1f)).empty());
  EXPECT_EQ(docui::picker_rows(docui::kFontPicker, fams, f, 1)[1].font, "14px DejaVu Sans");
}

TEST(ChromePickers, TableGridFollowsTheHoveredCell) {
  Chrome t;
  t.c.picker = docui::kTablePicker;
  t.c.picker_x = 100;
  t.c.picker_y = 120;
  t.paint();
  const docui::Rect cell = t.rect_of({ActKind::Item, 19, {}});  // row 2, column 3
  EXPECT_TRUE(t.c.pointer_move(cell.x + 1, cell.y + 1));
  EXPECT_EQ(t.c.grid_row, 2u);
  EXPECT_EQ(t.c.grid_col, 3u);
  size_t lit = 0;
  bool caption = false;
  for (const auto& o : t.paint()) {
    lit += o.name == "rect" && o.s[0] == "#d3e3fd";
    caption |= o.name == "text" && o.s[0] == "4 × 3";
  }
  // Every cell from the corner to the hovered one lights up: 3 rows × 4 columns = 12. The caption
  // names the columns first.
  EXPECT_EQ(lit, 12u);
  EXPECT_TRUE(caption);
}

}  // namespace
}  // namespace chrome_test

namespace chrome_test {
namespace {

TEST(ChromePickers, OutOfRangeStoredValuesShowClampedAndStayStored) {
  editor::Format f;
  f.marks.size = 5000;
  f.line_height = 40;
  f.marks.font = std::string(300, 'F');
  auto chosen = [](const std::vector<docui::PickerRow>& rows) {
    std::vector<std::string> out;
    for (auto& r : rows)
      if (r.chosen) out.push_back(r.label);
    return out;
  };
  EXPECT_EQ(docui::num(docui::shown_size(f)), "400");
  EXPECT_FLOAT_EQ(docui::shown_line_height(f), 5);
  f.line_height = std::numeric_limits<float>::quiet_NaN();
  // NaN is unequal to every number, so a plain comparison would mark no row; the default 1.15 is
  // expected instead.
  EXPECT_EQ(chosen(docui::picker_rows(docui::kSpacingPicker, {}, f, 1)), std::vector<std::string>{"1.15"});
  EXPECT_EQ(docui::shown_family(f).size(), 120u);
  Chrome t;
  model::Marks m;
  m.size = 5000;
  t.ed.doc.blocks[0] = model::Block(para("big", m));
  t.ed.doc.touch();
  t.paint();
  bool box = false;
  for (const auto& o : t.canvas.ops) box |= o.name == "text" && o.s[0] == "400";
  EXPECT_TRUE(box);
  // The limit applies to what is shown: the box reads 400 while the run keeps its 5000.
  EXPECT_EQ(t.ed.doc.para(0)->runs[0].marks.size, 5000.0f);
}

}  // namespace
}  // namespace chrome_test

namespace chrome_test {
namespace {

TEST(ChromePickers, AFamilyListLongerThanTheViewScrollsBelowItsOpener) {
  Chrome t;
  for (int i = 0; i < 200; ++i) t.c.families.push_back("Family " + std::to_string(i));
  t.c.picker = docui::kFontPicker;
  t.c.picker_x = 160;
  t.c.picker_y = 80;
  t.paint();
  ASSERT_TRUE(t.c.picker_scrolls);
  const docui::Rect p = panel(t.c);
  // A list too long for the view keeps its place at the opener and is cut off at least 4 px above
  // the bottom, rather than moving above as the table grid does.
  EXPECT_EQ(p.y, 80);
  EXPECT_LE(p.y + p.h, 860 - 4);
  // One wheel step moves the list by three rows, and the rows get their new regions in the paint
  // that follows.
  EXPECT_TRUE(t.c.wheel(1));
  t.paint();
  // The first row shown is now element 3, and a press on it picks that family.
  const docui::Rect row = t.rect_of({ActKind::Item, 3, {}});
  // The first visible row starts 4 px below the panel's top at 80.
  EXPECT_FLOAT_EQ(row.y, 84);
  t.c.pointer_down(1, t.ed, row.x + 5, row.y + 5);
  EXPECT_EQ(t.ed.format().marks.font, "Family 3");  // the caret's typing format
  EXPECT_EQ(t.c.picker, docui::kNoPicker);
  // The eight standard families fit and never scroll.
  Chrome small;
  small.c.picker = docui::kFontPicker;
  small.paint();
  EXPECT_FALSE(small.c.picker_scrolls);
  // A list that does not scroll leaves the wheel unhandled.
  EXPECT_FALSE(small.c.wheel(1));
}

}  // namespace
}  // namespace chrome_test
