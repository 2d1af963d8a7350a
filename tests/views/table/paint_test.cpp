// What the table view paints, through the recording canvas.
#include "fixture.h"

using namespace table_test;

namespace {

// Turns the ops into text, so that whole lists compare as strings and a failure prints what was
// drawn.
std::vector<std::string> strs(const std::vector<doc_test::Op>& ops) {
  std::vector<std::string> out;
  for (const auto& o : ops) out.push_back(o.str());
  return out;
}

// Goes through the same str() as the recorded ops, so numbers are written alike on both sides.
std::string op(const char* name, std::vector<std::string> s, std::vector<float> f) {
  return doc_test::Op{name, std::move(s), std::move(f)}.str();
}

// Expected positions use the measured width, so they do not depend on fixed glyph sizes.
float width(Fonts& fonts, const char* font, const char* text) { return fonts.shape(font, text).width; }

}  // namespace

// The whole list is compared, so order counts as well as content: the body comes first, then the
// gutter and the header, and the tool bar last. Their fills cover whatever the body painted
// beneath them.
TEST_F(TableViewTest, AnEmptyTablePaintsItsHeaderAndTheNewLine) {
  // The column gives no width and gets 240 px. With the 44 px gutter it ends at 284, which puts
  // its line at 283 and the add button's + at 302.
  open(R"({"properties":[{"id":"t","name":"Name","type":"title"}]})", 400, 150);
  auto canvas = paint();
  const float tw = width(fonts(), "bold 16px sans-serif", "Tasks");
  EXPECT_EQ(strs(canvas), (std::vector<std::string>{
                              op("transform", {}, {1, 0, 0}),
                              op("clip", {}, {0, 0, 400, 150}),
                              op("rect", {"#ffffff"}, {0, 0, 400, 150}),
                              op("clip", {}, {44, 82, 356, 34}),
                              op("text", {"+ New", "13px sans-serif", "#8b8b90"}, {52, 103.5f}),
                              op("clip", {}, {0, 0, 400, 150}),
                              op("clip", {}, {0, 0, 400, 150}),
                              op("rect", {"#ffffff"}, {0, 82, 44, 68}),
                              op("rect", {"#f6f6f7"}, {0, 48, 400, 34}),
                              op("clip", {}, {44, 48, 240, 34}),
                              op("text", {"Aa", "11px sans-serif", "#8b8b90"}, {51, 69}),
                              op("text", {"Name", "13px sans-serif", "#8b8b90"}, {72, 69.5f}),
                              op("clip", {}, {0, 0, 400, 150}),
                              op("rect", {"#e3e3e6"}, {283, 48, 1, 34}),
                              op("text", {"+", "16px sans-serif", "#8b8b90"}, {302, 70.5f}),
                              op("rect", {"#f6f6f7"}, {0, 48, 44, 34}),
                              op("rect", {"#e3e3e6"}, {0, 81, 400, 1}),
                              op("clip", {}, {0, 0, 400, 150}),
                              op("rect", {"#ffffff"}, {0, 0, 400, 48}),
                              op("text", {"Tasks", "bold 16px sans-serif", "#1f1f1f"}, {16, 30}),
                              op("text", {"0 rows", "12px sans-serif", "#8b8b90"}, {16 + tw + 12, 30}),
                              op("clip", {"none"}, {}),
                          }));
  // There is no sort, filter or hidden column to report, so no chip is listed.
  EXPECT_TRUE(view->bar.empty());
  // View-only: no new line and no add-column button, and the view-only chip.
  view->set_read_only(true);
  // The mode has to be painted again before the ops can show it.
  canvas = paint();
  for (const auto& o : named(canvas, "text")) {
    EXPECT_NE(o.s[0], "+ New");
    EXPECT_NE(o.s[0], "+");
  }
  ASSERT_EQ(view->bar.size(), 1u);
  EXPECT_EQ(view->bar[0].act.kind, views::table::Act::Noop);
}

TEST_F(TableViewTest, CellsPaintByTypeAndValue) {
  Json doc = Json::parse(kTasks);
  doc["properties"].push_back({{"id", "u"}, {"name", "Link"}, {"type", "url"}});
  doc["properties"].push_back({{"id", "p"}, {"name", "Who"}, {"type", "person"}});
  doc["rows"][0]["v"] =
      Json::parse(R"({"t":"apple\r\nsecond","n":1234.5,"s":"o2","c":true,"d":"2024-03-07","u":"http://x","p":"Ann"})");
  // Values that do not suit their columns: a text for a number, an option id with no option, and a
  // text for a check box.
  doc["rows"][1]["v"] = Json::parse(R"({"n":"12 kg","s":"none","c":"yes"})");
  open(doc.dump().c_str(), 1400, 600);
  auto canvas = paint();
  auto texts = named(canvas, "text");
  // Returns the first text op that draws t, or null. The pointer goes into texts, which must stay
  // unchanged while it is in use.
  auto find = [&](const std::string& t) -> const doc_test::Op* {
    for (const auto& o : texts)
      if (o.s[0] == t) return &o;
    return nullptr;
  };
  ASSERT_TRUE(find("apple"));  // the first line only, without its carriage return
  const doc_test::Op* num = find("1,234.5");
  ASSERT_TRUE(num);
  // 444 is the right edge of the number column, 44 + 240 + 160, and 8 px of padding come off it.
  EXPECT_FLOAT_EQ(num->f[0], 444 - 8 - width(fonts(), "13px sans-serif", "1,234.5"));  // right-aligned
  // The date is stored year first and shown day first: 7 March 2024.
  ASSERT_TRUE(find("07/03/2024"));
  const doc_test::Op* url = find("http://x");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->s[2], "#2f6fec");
  const doc_test::Op* who = find("Ann");
  ASSERT_TRUE(who);
  EXPECT_EQ(who->s[2], "#8b8b90");  // a column that cannot be edited is muted
  const doc_test::Op* kg = find("12 kg");
  ASSERT_TRUE(kg);
  EXPECT_EQ(kg->f[0], 284 + 8);  // a text in a number column is left-aligned
  const doc_test::Op* done = find("Done");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->s[2], "#2b593f");
  // The pill starts 8 px inside the cell, and its text 6 px inside the pill.
  EXPECT_EQ(done->f[0], 444 + 8 + 6);
  // The checked box, then the empty box for a text "yes".
  auto rr = named(canvas, "round_rect");
  ASSERT_GE(rr.size(), 2u);
  // The box is centred in its row: 82 + (34 - 16) / 2 = 91.
  EXPECT_EQ(rr[1].str(), op("round_rect", {"#2f6fec"}, {614, 91, 16, 16, 3}));
  auto boxes = named(canvas, "stroke_round_rect");
  ASSERT_EQ(boxes.size(), 4u);  // two rows, then the check-box and date icons of the header
  // The stroke runs half a pixel inside the 16 px square. Row 1 starts at 116, so y is 116 + 9 +
  // 0.5 = 125.5.
  EXPECT_EQ(boxes[0].str(), op("stroke_round_rect", {"#8b8b90"}, {614.5f, 125.5f, 15, 15, 3, 1.2f}));
  // Dark palette.
  ViewCtx c = ctx();
  c.dark = true;
  view_test::RecordingCanvas dark;
  view->paint(c, dark, true);
  // Op 2 is the background, after the transform and the first clip.
  EXPECT_EQ(dark.ops[2].str(), op("rect", {"#1b1b1d"}, {0, 0, 1400, 600}));
}

TEST_F(TableViewTest, OnlyTheRowsInViewArePainted) {
  Json doc = Json::parse(kTasks);
  doc["rows"] = Json::array();
  for (int i = 0; i < 20000; ++i)
    doc["rows"].push_back({{"id", "x" + std::to_string(i)}, {"position", i}, {"v", {{"t", "r"}}}});
  TableView& v = open(doc.dump().c_str(), 1000, 860);
  // Stops halfway through row 10,000, so that rows are cut at the top as well as at the bottom.
  v.scroll_by(0, 34 * 10000 + 17);
  auto canvas = paint();
  std::vector<std::string> numbers;
  // Row numbers use the 12 px font. The row count in the tool bar uses it too, and y > 82 keeps
  // that out.
  for (const auto& o : named(canvas, "text"))
    if (o.s[1] == "12px sans-serif" && o.f[1] > 82) numbers.push_back(o.s[0]);
  // Rows 10,000 to 10,023 reach into the 778 px below the header, and one more is painted.
  ASSERT_EQ(numbers.size(), 25u);
  // Numbers start at 1, so row index 10,000 shows 10001. The view reaches (17 + 778) / 34 = 23.4
  // rows further, into index 10,023.
  EXPECT_EQ(numbers.front(), "10001");
  EXPECT_EQ(numbers.back(), "10025");
}

TEST_F(TableViewTest, ToolBarChipsAreListedUntilOneDoesNotFit) {
  Json doc = Json::parse(kTasks);
  doc["views"][0]["sort"] = Json::parse(R"([{"pid":"n","dir":"desc"}])");
  // "gone" names no column, so the chip reports one hidden column and not two.
  doc["views"][0]["hidden"] = Json::parse(R"(["s","gone"])");
  doc["views"][0]["filters"] = Json::parse(R"([{"pid":"t","op":"contains","value":""}])");
  TableView& v = open(doc.dump().c_str(), 1000, 400);
  v.set_read_only(true);
  paint();
  ASSERT_EQ(v.bar.size(), 4u);
  auto canvas = paint();
  std::vector<std::string> labels;
  // The chips are told apart by their baseline at 29; the title and the row count sit at 30.
  for (const auto& o : named(canvas, "text"))
    if (o.f[1] == 29) labels.push_back(o.s[0] + " " + o.s[2]);
  EXPECT_EQ(labels, (std::vector<std::string>{"↓ Qty  × #1f1f1f", "1 hidden · Show #1f1f1f", "Filters: 1 #8b8b90",
                                              "View only #8b8b90"}));
  // The view is made to end 1 px after the second chip: two chips fit, and the filter chip no
  // longer does.
  const float end = v.bar[1].x + v.bar[1].w;
  v.set_read_only(false);
  v.resize(end + 1, 400);
  paint();
  EXPECT_EQ(v.bar.size(), 2u);
  // Pressing the sort chip clears the sort.
  click(v.bar[0].x + 2, 20);
  EXPECT_TRUE(stored()["views"][0]["sort"].empty());
  // The sorted column's header shows the arrow.
  v.resize(1000, 400);
  ViewCtx c = ctx();
  v.act(c, views::table::Act::of(views::table::Act::SortBy, "t", "", false));
  canvas = paint();
  bool arrow = false;
  // The arrow stands at 266, 18 px before the right edge of the title column.
  for (const auto& o : named(canvas, "text")) arrow |= o.s[0] == "↑" && o.f[0] == 44 + 240 - 18;
  EXPECT_TRUE(arrow);
}

TEST_F(TableViewTest, TheEditorWidensScrollsAndLeavesItsBoxes) {
  TableView& v = open(kTasks, 700, 400);
  v.sel = std::pair<size_t, size_t>{0, 1};
  std::string text(80, 'w');
  type(text);
  // paint(false) draws no caret, yet the boxes of the editor and of the caret are still worked
  // out.
  auto canvas = paint(false);
  EXPECT_TRUE(named(canvas, "caret").empty());
  ASSERT_TRUE(v.edit_box);
  ASSERT_TRUE(v.caret_box);
  // Wider than the cell, up to 480, but never past 2 px before the right edge.
  EXPECT_EQ(v.edit_box->x, 284);
  // This is 414, below the limit of 480, so the view's edge decides.
  EXPECT_EQ(v.edit_box->w, 700 - 284 - 2);
  const float tw = width(fonts(), "13px sans-serif", text.c_str());
  // The text has 414 - 16 = 398 px of room. The field scrolls by what does not fit, which keeps
  // the caret at the end in sight, right at the padding.
  EXPECT_FLOAT_EQ(v.edit->scroll, tw - (v.edit_box->w - 16));
  EXPECT_FLOAT_EQ(v.caret_box->x, v.edit_box->x + v.edit_box->w - 8);
  EXPECT_EQ(v.caret_box->y, 82 + 8);
  key("Home");
  canvas = paint();
  // Home has to scroll the start of the text back into view; the caret then stands at 284 + 8 =
  // 292.
  EXPECT_EQ(v.edit->scroll, 0);
  EXPECT_EQ(named(canvas, "caret")[0].str(), op("caret", {"#1f1f1f"}, {292, 90, 1.5f, 18}));
  // The pointer places the caret at the painted text.
  ViewCtx c = ctx();
  // One pixel past the second w is still nearest to boundary 2.
  v.pointer_down(c, 292 + width(fonts(), "13px sans-serif", "ww") + 1, 100, false, 1);
  EXPECT_EQ(v.edit->field.caret, 2u);
  // Moving while pressed extends the selection from its anchor at 2. The release at 0, 0 must not
  // move the caret.
  v.pointer_move(c, 292 + width(fonts(), "13px sans-serif", "wwww"), 100);
  v.pointer_up(c, 0, 0);
  EXPECT_EQ(v.edit->field.anchor, 2u);
  EXPECT_EQ(v.edit->field.caret, 4u);
  EXPECT_EQ(v.caret_view(c)->x, v.caret_box->x);
  // A refused commit strokes the frame red.
  key("Escape");
  type("abc");
  // "abc" is not a number, so the editor stays open to show the refusal.
  key("Enter");
  canvas = paint();
  bool red = false;
  for (const auto& o : named(canvas, "stroke_rect")) red |= o.s[0] == "#d93f3f";
  EXPECT_TRUE(red);
}

TEST_F(TableViewTest, MenusAndTheDropDownPaintOnTop) {
  TableView& v = open();
  v.header_menu(1);
  v.menu->hot = 1;
  auto canvas = paint();
  std::vector<std::string> tail;
  // Six labels, one highlight and the closing clip are the last eight ops, so nothing is painted
  // over the menu.
  for (size_t i = canvas.size() - 8; i < canvas.size(); ++i) tail.push_back(canvas[i].str());
  const float mx = 284, my = 84;
  EXPECT_EQ(tail[0], op("text", {"Rename", "13px sans-serif", "#1f1f1f"}, {mx + 12, my + 4 + 19.5f}));
  // The highlight is inset by 4 px on both sides, 232 - 8 = 224, and lies one 30 px entry down.
  EXPECT_EQ(tail[1], op("rect", {"#f1f1f3"}, {mx + 4, my + 4 + 30, 224, 30}));
  EXPECT_EQ(tail[tail.size() - 2],
            op("text", {"Delete column", "13px sans-serif", "#d93f3f"}, {mx + 12, my + 4 + 150 + 19.5f}));
  EXPECT_EQ(tail.back(), op("clip", {"none"}, {}));
  v.types_menu(std::string("n"), 284, 84);
  canvas = paint();
  bool icon = false, label = false, mark = false;
  for (const auto& o : canvas) {
    // A type entry has an icon at 13 px, so its label starts at 34 px instead of 12.
    icon |= o.name == "text" && o.s[0] == "#" && o.f[0] == mx + 13;
    label |= o.name == "text" && o.s[0] == "Number" && o.f[0] == mx + 34;
    // The check mark fills a 14 px square at 206 px, and its path starts 0.22 of the way across.
    mark |= o.name == "stroke_path" && o.s[0] == "#2f6fec" && o.f[1] == mx + 206 + 0.22f * 14;
  }
  EXPECT_TRUE(icon && label && mark);
  key("Escape");
  // The drop-down: its search placeholder, its entries and a check on the chosen option.
  v.table.rows[0].v["s"] = "o2";
  v.sel = std::pair<size_t, size_t>{0, 2};
  key("Enter");
  canvas = paint();
  auto r = *v.drop_rect();
  std::vector<std::string> seen;
  for (const auto& o : canvas)
    if (o.name == "text") seen.push_back(o.s[0]);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Search or create an option…"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Clear"), seen.end());
  bool checked = false;
  for (const auto& o : named(canvas, "stroke_path"))
    checked |= o.s[0] == "#2f6fec" && o.f[1] == r.x + r.w - 28 + 0.22f * 14 && o.f[2] == r.y + 40 + 60 + 8 + 0.52f * 14;
  EXPECT_TRUE(checked);
  EXPECT_EQ(v.caret_box->x, r.x + 14);
  // With the drop-down open, typing goes to its search. No option is called "new", so Create is
  // offered.
  type("new");
  canvas = paint();
  seen.clear();
  for (const auto& o : canvas)
    if (o.name == "text") seen.push_back(o.s[0]);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "+ Create “new”"), seen.end());
}

// A pill sized to its name draws the whole name, whatever the round-off of its width; a pill its
// cell narrowed cuts the name to what fits.
TEST_F(TableViewTest, OptionPillsShowTheirWholeNameUnlessTheCellNarrowsThem) {
  const std::vector<std::string> names = {"Xong",
                                          "Đang làm",
                                          "Chưa làm",
                                          "Tạm dừng",
                                          "Huỷ",
                                          "Todo",
                                          "Done",
                                          "Blocked",
                                          "Việc gấp",
                                          "Ưu tiên",
                                          "Ngày",
                                          "Đã gửi",
                                          "Cần xem lại và trả lời trước thứ sáu tuần này"};
  Json doc = Json::parse(kTasks);
  // opts refers into doc. It stays valid below because "rows" is an existing key whose value is
  // replaced, so doc gains no key.
  Json& opts = doc["properties"][2]["options"];
  opts = Json::array();
  doc["rows"] = Json::array();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string oid = "o" + std::to_string(i);
    opts.push_back({{"id", oid}, {"name", names[i]}, {"color", "green"}});
    doc["rows"].push_back({{"id", "r" + std::to_string(i)}, {"v", {{"s", oid}}}, {"position", i}});
  }
  open(doc.dump().c_str(), 1400, 800);
  auto texts = named(paint(), "text");
  // Looks at the 12 px font of the pills, so the same words in a 13 px text do not count.
  auto drawn = [&](const std::string& t) {
    for (const auto& o : texts)
      if (o.s[0] == t && o.s[1] == "12px sans-serif") return true;
    return false;
  };
  // Stops before the last name, the one too long for its column.
  for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_TRUE(drawn(names[i])) << names[i];
  // The long name is cut in its 160 px column: the pill is 144 wide, its text room 132.
  const std::string& longest = names.back();
  const doc_test::Op* cut = nullptr;
  // The ellipsis is three bytes in UTF-8. With those taken off, the text must be a beginning of
  // the long name.
  for (const auto& o : texts)
    if (o.s[1] == "12px sans-serif" && o.s[0].ends_with("…") &&
        longest.starts_with(o.s[0].substr(0, o.s[0].size() - 3)))
      cut = &o;
  ASSERT_TRUE(cut);
  // The 0.01 allows for round-off in the measured width.
  EXPECT_LE(width(fonts(), "12px sans-serif", cut->s[0].c_str()), 132 + 0.01f);
  // A lone ellipsis would pass the search above, since an empty text begins any name, so part of
  // the name has to remain.
  EXPECT_GT(cut->s[0].size(), std::string("…").size());
}
