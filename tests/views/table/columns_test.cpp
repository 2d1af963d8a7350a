/*
 * Exercises adding, deleting and retyping columns on a table held in memory, with no store behind
 * it. Each test starts from the English default table (title, select, date), puts raw cell values
 * straight into the rows, runs the edits and reads columns, cells and view settings back. In the
 * conversions checked here, a cell with no counterpart in the new type loses its key instead of
 * turning into null or empty text.
 */
#include <gtest/gtest.h>

#include "ids.h"
#include "views/table/cells.h"
#include "views/table/table_doc.h"

using namespace views::table::model;

namespace {

// Members are built in declaration order, so ids has to stand before t, whose initialiser uses it.
struct ColumnsTest : ::testing::Test {
  NewId ids = counting_ids();
  Table t = Table::new_default(ids, false);

  // Id and position both come from the row count before the push, so the first row is "r0" at
  // position 0. The returned reference holds only until another push moves the vector's storage.
  Row& add_row(JsonMap v) {
    Row r;
    r.id = "r" + std::to_string(t.rows.size());
    r.position = static_cast<double>(t.rows.size());
    r.v = std::move(v);
    t.rows.push_back(r);
    return t.rows.back();
  }
  std::string add(const char* type) { return t.add_prop(type, ids, false); }
};

}  // namespace

TEST_F(ColumnsTest, AddPropNamesAfterTheLabel) {
  std::string a = add("text");
  EXPECT_EQ(t.prop(a)->name, "Text");
  std::string b = add("text");
  EXPECT_EQ(t.prop(b)->name, "Text 2");
  std::string c = add("text");
  EXPECT_EQ(t.prop(c)->name, "Text 3");
  // With only "Text 2" left, the plain label is free again.
  t.delete_prop(a);
  t.delete_prop(c);
  EXPECT_EQ(t.prop(add("text"))->name, "Text");
  // The flag picks the Vietnamese label for this one column, although the table itself was made in
  // English.
  EXPECT_EQ(t.prop(t.add_prop("number", ids, true))->name, "Số");
}

TEST_F(ColumnsTest, AddPropExtraKeysAndIds) {
  std::string n = add("number");
  EXPECT_EQ(t.prop(n)->to_json()["fmt"], "plain");
  std::string d = add("date");
  EXPECT_TRUE(t.prop(d)->extra.empty());
  EXPECT_EQ(t.properties.back().id, d);
  EXPECT_EQ(d.size(), 4u);
  int n_calls = 0;
  // The first three draws repeat the title column's id and the fourth gives "9999". A column id is
  // the first four characters of a draw, so add_prop has to draw again until those four are
  // unused.
  NewId same = [&] { return (n_calls++ < 3 ? t.properties[0].id : std::string("9999")) + "00000000"; };
  EXPECT_EQ(t.add_prop("url", same, false), "9999");
}

// The title column and an unknown id are both refused. Comparing the whole text shows that a
// refusal leaves nothing half deleted.
TEST_F(ColumnsTest, DeletePropRefusals) {
  std::string before = t.to_json();
  EXPECT_FALSE(t.delete_prop(t.properties[0].id));
  EXPECT_FALSE(t.delete_prop("none"));
  EXPECT_EQ(t.to_json(), before);
}

TEST_F(ColumnsTest, DeletePropRemovesEveryReference) {
  std::string a = add("text"), b = add("number");
  add_row({{a, "x"}, {b, 1}});
  add_row({{a, "y"}});
  ViewDef& v = t.views[0];  // only until the next view is added
  v.sort = {{a, false}, {b, true}, {a, true}};
  v.hidden = {a, b, a};
  // Only the first of these five entries names column a. The text, the entry without a pid and the
  // one with a numeric pid are not understood as filters on a column, so they must survive, which
  // leaves four.
  v.extra["filters"] =
      Json::array({{{"pid", a}, {"op", "is"}}, {{"pid", b}, {"op", "gt"}}, "junk", {{"op", "x"}}, {{"pid", 3}}});
  v.extra["groupBy"] = a;
  ViewDef w = ViewDef::make("W", ids);
  w.extra["groupBy"] = b;
  w.extra["filters"] = "kept";
  t.views.push_back(w);

  ASSERT_TRUE(t.delete_prop(a));
  // Taken afresh, since the push_back above may have moved the views that v referred to.
  const ViewDef& v0 = t.views[0];
  EXPECT_FALSE(t.prop(a));
  for (const auto& r : t.rows) EXPECT_FALSE(r.v.count(a));
  EXPECT_EQ(t.rows[0].v.count(b), 1u);
  EXPECT_EQ(v0.sort, (std::vector<Sort>{{b, true}}));
  EXPECT_EQ(v0.hidden, std::vector<std::string>{b});
  EXPECT_EQ(v0.extra.at("filters").size(), 4u);
  EXPECT_FALSE(v0.extra.count("groupBy"));
  EXPECT_EQ(t.views[1].extra["groupBy"], b);
  EXPECT_EQ(t.views[1].extra["filters"], "kept");
}

// In order: the title column cannot change type, no column can become a second title, the present
// type is not a change, and an unknown id finds nothing.
TEST_F(ColumnsTest, RetypeRefusals) {
  std::string a = add("text");
  EXPECT_FALSE(t.retype(t.properties[0].id, "text", ids));
  EXPECT_FALSE(t.retype(a, "title", ids));
  EXPECT_FALSE(t.retype(a, "text", ids));
  EXPECT_FALSE(t.retype("none", "number", ids));
}

TEST_F(ColumnsTest, SelectToMultiAndBack) {
  std::string s = t.properties[1].id;
  std::string o0 = t.properties[1].options[0].id, o2 = t.properties[1].options[2].id;
  add_row({{s, o0}});
  add_row({{s, "gone"}});
  add_row({});
  ASSERT_TRUE(t.retype(s, "multi", ids));
  EXPECT_EQ(t.properties[1].type, "multi");
  EXPECT_EQ(t.properties[1].options.size(), 3u);
  EXPECT_EQ(t.rows[0].get(s), Json::array({o0}));
  EXPECT_FALSE(t.rows[1].v.count(s));  // unknown id shows as empty text, which parses to nothing
  EXPECT_FALSE(t.rows[2].v.count(s));

  t.rows[0].v[s] = Json::array({o2, o0});
  t.rows[1].v[s] = Json::array();
  // The first element decides alone. As 5 is not an id, the cell is dropped on the way back to
  // select, even though o0 after it is a valid option.
  t.rows[2].v[s] = Json::array({5, o0});
  ASSERT_TRUE(t.retype(s, "select", ids));
  EXPECT_EQ(t.rows[0].get(s), o2);
  EXPECT_FALSE(t.rows[1].v.count(s));
  EXPECT_FALSE(t.rows[2].v.count(s));
}

TEST_F(ColumnsTest, MultiToSelectKeepsAKnownFirstIdOnly) {
  std::string m = add("multi");
  Prop& p = *t.prop(m);
  p.options = {{"aa", "Alpha", "red"}};
  add_row({{m, Json::array({"aa"})}});
  // "zz" matches no option, and the search does not move on to "aa", so this cell is lost.
  add_row({{m, Json::array({"zz", "aa"})}});
  add_row({{m, nullptr}});
  ASSERT_TRUE(t.retype(m, "select", ids));
  EXPECT_EQ(t.rows[0].get(m), "aa");
  EXPECT_FALSE(t.rows[1].v.count(m));
  EXPECT_TRUE(t.rows[2].v.at(m).is_null());  // null cells are left alone
  EXPECT_EQ(t.prop(m)->options.size(), 1u);
}

// The text comes from the stored number: 2.5 gives "2.5" despite usd and three digits. The format
// keys go with the old type, while width and name belong to the column and stay.
TEST_F(ColumnsTest, NumberToTextIgnoresDisplaySettings) {
  std::string n = add("number");
  t.prop(n)->extra["fmt"] = "usd";
  t.prop(n)->extra["digits"] = 3;
  t.prop(n)->width = 123;
  add_row({{n, 2.5}});
  add_row({{n, 3}});
  add_row({{n, "abc"}});
  ASSERT_TRUE(t.retype(n, "text", ids));
  EXPECT_EQ(t.rows[0].get(n), "2.5");
  EXPECT_EQ(t.rows[1].get(n), "3");
  EXPECT_FALSE(t.rows[2].v.count(n));
  EXPECT_TRUE(t.prop(n)->extra.empty());
  EXPECT_EQ(t.prop(n)->width, 123.0f);
  EXPECT_EQ(t.prop(n)->name, "Number");
}

TEST_F(ColumnsTest, CheckboxToTextAndToNumber) {
  std::string c = add("checkbox"), d = add("checkbox");
  add_row({{c, true}, {d, true}});
  add_row({{c, false}, {d, "yes"}});
  ASSERT_TRUE(t.retype(c, "text", ids));
  // A ticked box becomes the Vietnamese word even in an English table. An unticked one has no
  // text, so its cell goes.
  EXPECT_EQ(t.rows[0].get(c), "có");
  EXPECT_FALSE(t.rows[1].v.count(c));
  ASSERT_TRUE(t.retype(d, "number", ids));
  EXPECT_FALSE(t.rows[0].v.count(d));  // "có" holds no digit
  EXPECT_EQ(t.prop(d)->extra.at("fmt"), "plain");
}

TEST_F(ColumnsTest, AnythingToPersonLosesCells) {
  std::string a = add("text");
  add_row({{a, "x"}});
  add_row({{a, Json::array({"p"})}});
  ASSERT_TRUE(t.retype(a, "person", ids));
  EXPECT_FALSE(t.rows[0].v.count(a));
  EXPECT_FALSE(t.rows[1].v.count(a));
}

// "dang lam" matches "Đang làm" once case and accents are ignored, so three filled cells make two
// options. The first spelling met names the option.
TEST_F(ColumnsTest, TextToSelectMakesOptionsInCellOrder) {
  std::string a = add("text");
  add_row({{a, "Đang làm"}});
  add_row({{a, "dang lam"}});
  add_row({{a, "Xong"}});
  add_row({});
  ASSERT_TRUE(t.retype(a, "select", ids));
  const Prop& p = *t.prop(a);
  ASSERT_EQ(p.options.size(), 2u);
  EXPECT_EQ(p.options[0].name, "Đang làm");
  EXPECT_EQ(p.options[0].color, "brown");
  EXPECT_EQ(p.options[1].name, "Xong");
  EXPECT_EQ(t.rows[0].get(a), p.options[0].id);
  EXPECT_EQ(t.rows[1].get(a), p.options[0].id);
  EXPECT_EQ(t.rows[2].get(a), p.options[1].id);
  EXPECT_TRUE(t.rows[3].v.empty());
}

TEST_F(ColumnsTest, FilesAndDatesConvertThroughText) {
  std::string f = add("text"), d = t.properties[2].id;
  // The type is set directly, so the column holds files without going through add_prop or retype.
  t.prop(f)->type = "files";
  add_row({{f, Json::array({"a.png", 3, "b.png"})}, {d, "2024-03-07"}});
  add_row({{f, "7/3/2024"}});
  ASSERT_TRUE(t.retype(f, "text", ids));
  // Names are joined by line breaks and the number 3 between them is skipped.
  EXPECT_EQ(t.rows[0].get(f), "a.png\nb.png");
  EXPECT_EQ(t.rows[1].get(f), "7/3/2024");
  ASSERT_TRUE(t.retype(d, "text", ids));
  // Text dates put the day first. Reading 07/03/2024 back as 7 March restores 2024-03-07; a
  // month-first reading would give 2024-07-03.
  EXPECT_EQ(t.rows[0].get(d), "07/03/2024");
  ASSERT_TRUE(t.retype(d, "date", ids));
  EXPECT_EQ(t.rows[0].get(d), "2024-03-07");
}

TEST_F(ColumnsTest, Lookups) {
  // "x" names no column, yet get still finds the cell, as it looks only at the row's keys.
  add_row({{"x", 1}});
  EXPECT_EQ(t.prop_idx(t.properties[2].id), 2u);
  EXPECT_FALSE(t.prop_idx("zz"));
  EXPECT_EQ(t.row_idx("r0"), 0u);
  EXPECT_FALSE(t.row_idx("r9"));
  EXPECT_EQ(t.rows[0].get("x"), 1);
  EXPECT_TRUE(t.rows[0].get("y").is_null());
  EXPECT_EQ(t.properties[1].opt(t.properties[1].options[1].id)->name, "In progress");
  EXPECT_EQ(t.properties[1].opt("none"), nullptr);
}
