/*
 * Checks which records a view's filters keep and how position and sort keys arrange them, given as
 * indices into the table's rows. Small tables from table_of pass through filtered or sorted into
 * order(), and their expected indices are written out by hand. Generated tables are compared with
 * reference_order instead, which calls condition_holds, key_of and cmp_key directly; they show
 * order() departing from those functions, while the hand-written cases pin down the rules
 * themselves. The last test hands one OrderMemo to many order() calls and has to report changed
 * cells and positions to it before the next call.
 */
#include <gtest/gtest.h>

#include <random>

#include "ids.h"
#include "views/table/cells.h"
#include "views/table/row_order.h"

using namespace views::table::model;

// Folding lowers case and drops the marks of many letters, but not of all: "ç" and the
// single-character "ñ" keep theirs, while a combining tilde after a plain "n" is dropped. A byte
// that is not valid UTF-8 passes through unchanged. The literal with \xff is split in two because
// a following "b" would otherwise be read as part of the hex escape.
TEST(TableFold, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Tiếng Việt", "tieng viet"},
      {"İ", "i"},
      {"Ç", "ç"},
      {"ñ", "ñ"},
      {"n\u0303", "n"},
      {"Đ", "d"},
      {"đ", "d"},
      {"ĐÀ NẴNG", "da nang"},
      {"Σ", "σ"},
      {"ÅÄÖ", "aao"},
      {"Ỹ", "y"},
      {"ABC xyz", "abc xyz"},
      {"a\xff"
       "b",
       "a\xff"
       "b"},
      {"", ""},
      {"Xóng", "xong"},
      {"ẞ", "ß"},
  };
  for (const auto& c : cases) EXPECT_EQ(fold(c.in), c.out) << c.in;
  // Decomposed and precomposed letters fold alike.
  EXPECT_EQ(fold("Vie\u0302\u0323t"), fold("Việt"));
}

namespace {

// A table with one column of the given type and records holding the given cells (null: no cell).
Table table_of(const char* type, std::vector<Json> cells, std::vector<Opt> opts = {}) {
  // The column under test has the id "c"; the title column "t" gets no cells here. The cells' own
  // order becomes the position order, so a result can be read directly as indices into the `cells`
  // argument.
  Table t;
  t.properties.push_back(Prop::make("t", "Name", "title"));
  Prop c = Prop::make("c", "C", type);
  c.options = std::move(opts);
  t.properties.push_back(c);
  for (size_t i = 0; i < cells.size(); ++i) {
    Row r;
    r.id = std::to_string(i);
    r.position = static_cast<double>(i);
    // Null leaves the key out of the record altogether, so these tests cover a missing cell and
    // not a stored null.
    if (!cells[i].is_null()) r.v["c"] = cells[i];
    t.rows.push_back(r);
  }
  // order() is asked for view 0, so the table needs one, here without filters or sort keys until a
  // test adds them.
  t.views.push_back(ViewDef::make("V", counting_ids()));
  return t;
}

// With a filter and no sort keys the kept records stay in position order, so expected lists are
// ascending indices.
std::vector<size_t> filtered(const char* type, std::vector<Json> cells, Json filter, std::vector<Opt> opts = {}) {
  Table t = table_of(type, std::move(cells), std::move(opts));
  t.views[0].extra["filters"] = Json::array({filter});
  return order(t, 0);
}

// Sorts on "c" alone; records with equal keys fall back to position, which is their index in
// `cells`.
std::vector<size_t> sorted(const char* type, std::vector<Json> cells, bool desc, std::vector<Opt> opts = {}) {
  Table t = table_of(type, std::move(cells), std::move(opts));
  t.views[0].sort.push_back({"c", desc});
  return order(t, 0);
}

using Idx = std::vector<size_t>;

}  // namespace

// Positions 5, 1, 5, -2 give record 3, then 1, then the tied records 0 and 2 in the order the
// table holds them.
TEST(TableOrder, PositionOrderIsStable) {
  Table t = table_of("text", {"a", "b", "c", "d"});
  t.rows[0].position = 5;
  t.rows[1].position = 1;
  t.rows[2].position = 5;
  t.rows[3].position = -2;
  EXPECT_EQ(order(t, 0), (Idx{3, 1, 0, 2}));
  EXPECT_EQ(order(t, 7), (Idx{3, 1, 0, 2}));  // no such view: every record by position
}

// A filter or sort key naming a column that does not exist is skipped, not failed: the "nope"
// filter drops nothing and the "nope" key leaves the decision to "c". Of 3, 1, 2 the condition
// above 1 keeps records 0 and 2, and ascending order puts the 2 before the 3.
TEST(TableOrder, UnknownColumnsIgnored) {
  Table t = table_of("number", {3, 1, 2});
  t.views[0].extra["filters"] =
      Json::array({{{"pid", "nope"}, {"op", "empty"}}, {{"pid", "c"}, {"op", "gt"}, {"value", 1}}});
  t.views[0].sort = {{"nope", true}, {"c", false}};
  EXPECT_EQ(order(t, 0), (Idx{2, 0}));
}

TEST(TableOrder, OperandsThatHoldForEveryRecord) {
  // An operand that is null, a boolean, an array, an object or empty text makes the condition hold
  // for each record, even one with no cell or with a number.
  for (Json v : {Json(nullptr), Json(true), Json::array({1}), Json::object(), Json("")})
    EXPECT_EQ(filtered("text", {"a", nullptr, 3}, {{"pid", "c"}, {"op", "is"}, {"value", v}}), (Idx{0, 1, 2}))
        << v.dump();
  // A condition with no "value" at all behaves the same way.
  EXPECT_EQ(filtered("text", {"a", nullptr}, {{"pid", "c"}, {"op", "contains"}}), (Idx{0, 1}));
}

TEST(TableOrder, EmptinessAndCheckOperators) {
  // One list serves both column types. A check box counts as checked just for the boolean true, so
  // the text "true" and the number 1 are unchecked. Emptiness covers a missing cell, "" and an
  // empty array, while false is a value.
  std::vector<Json> cells = {true, false, nullptr, "true", "", Json::array(), 1};
  EXPECT_EQ(filtered("checkbox", cells, {{"pid", "c"}, {"op", "checked"}}), (Idx{0}));
  EXPECT_EQ(filtered("checkbox", cells, {{"pid", "c"}, {"op", "unchecked"}}), (Idx{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(filtered("text", cells, {{"pid", "c"}, {"op", "empty"}}), (Idx{2, 4, 5}));
  EXPECT_EQ(filtered("text", cells, {{"pid", "c"}, {"op", "notempty"}}), (Idx{0, 1, 3, 6}));
}

TEST(TableOrder, NumberComparisons) {
  // The operand "1.000" is read as 1000, the dot grouping digits: read as 1 it would also let 999
  // and 1000 through. An operand that is no number, such as "abc", matches nothing.
  std::vector<Json> cells = {999, 1000, 1001, "5", nullptr, 1000.5};
  EXPECT_EQ(filtered("number", cells, {{"pid", "c"}, {"op", "gt"}, {"value", "1.000"}}), (Idx{2, 5}));
  EXPECT_EQ(filtered("number", cells, {{"pid", "c"}, {"op", "lt"}, {"value", 1000}}), (Idx{0}));
  EXPECT_EQ(filtered("number", cells, {{"pid", "c"}, {"op", "eq"}, {"value", 1000}}), (Idx{1}));
  EXPECT_EQ(filtered("number", cells, {{"pid", "c"}, {"op", "gt"}, {"value", "abc"}}), (Idx{}));
  // A cell holding the text "5" is not converted as an operand is, so it fails a comparison that
  // the number 5 would pass.
  EXPECT_EQ(filtered("number", {"5", 6}, {{"pid", "c"}, {"op", "gt"}, {"value", 1}}), (Idx{1}));
}

TEST(TableOrder, DateComparisons) {
  // Dates compare as text: "2024-03-07T09" is longer than "2024-03-07" and so greater than it, and
  // not equal to it. The number 20240309 and the missing cell satisfy neither comparison.
  std::vector<Json> cells = {"2024-03-08", "2024-03-07", nullptr, "2024-03-06", "2024-03-07T09", 20240309};
  EXPECT_EQ(filtered("date", cells, {{"pid", "c"}, {"op", "gt"}, {"value", "2024-03-07"}}), (Idx{0, 4}));
  EXPECT_EQ(filtered("date", cells, {{"pid", "c"}, {"op", "lt"}, {"value", "2024-03-07"}}), (Idx{3}));
  EXPECT_EQ(filtered("date", cells, {{"pid", "c"}, {"op", "is"}, {"value", "2024-03-07"}}), (Idx{1}));
}

TEST(TableOrder, SelectAndMultiMembership) {
  std::vector<Opt> opts = {{"a1f3", "A", "gray"}, {"09bc", "B", "red"}};
  // A missing cell passes "not", since it does not hold the option.
  EXPECT_EQ(filtered("select", {"a1f3", "09bc", nullptr}, {{"pid", "c"}, {"op", "not"}, {"value", "a1f3"}}, opts),
            (Idx{1, 2}));
  EXPECT_EQ(filtered("select", {"a1f3", "09bc", nullptr}, {{"pid", "c"}, {"op", "is"}, {"value", "a1f3"}}, opts),
            (Idx{0}));
  // For list-valued columns the operator makes no difference here, so even "not" asks for
  // membership. The plain text "a1f3" in record 2 is no list and does not match, although it
  // equals the operand.
  std::vector<Json> multi = {Json::array({"09bc", "a1f3"}), Json::array({"09bc"}), "a1f3", nullptr};
  for (const char* op : {"is", "not", "whatever"})
    EXPECT_EQ(filtered("multi", multi, {{"pid", "c"}, {"op", op}, {"value", "a1f3"}}, opts), (Idx{0})) << op;
  EXPECT_EQ(filtered("person", multi, {{"pid", "c"}, {"op", "has"}, {"value", "09bc"}}), (Idx{0, 1}));
}

TEST(TableOrder, TextMatchingIsFolded) {
  // Both the cell and the operand are folded, so "dang" finds "Đang làm". Under "is" the whole
  // folded text must agree, which leaves out "Xong rồi".
  std::vector<Json> cells = {"Đang làm", "Xong", "Xong rồi", "xong", nullptr};
  EXPECT_EQ(filtered("text", cells, {{"pid", "c"}, {"op", "contains"}, {"value", "dang"}}), (Idx{0}));
  EXPECT_EQ(filtered("text", cells, {{"pid", "c"}, {"op", "is"}, {"value", "xong"}}), (Idx{1, 3}));
  // A number in a text-like column is matched through its text: 12 contains "2".
  EXPECT_EQ(filtered("title", {"abc", 12}, {{"pid", "c"}, {"op", "has"}, {"value", 2}}), (Idx{1}));
  // A checked box is compared as a word that folds like "có".
  EXPECT_EQ(filtered("checkbox", {true, false}, {{"pid", "c"}, {"op", "is"}, {"value", "có"}}), (Idx{0}));
}

TEST(TableOrder, ConditionsAllMustHold) {
  // Above 2 drops the 1 and below 15 drops the 20, which leaves records 1 and 2.
  Table t = table_of("number", {1, 5, 10, 20});
  t.views[0].extra["filters"] =
      Json::array({{{"pid", "c"}, {"op", "gt"}, {"value", 2}}, {{"pid", "c"}, {"op", "lt"}, {"value", 15}}});
  EXPECT_EQ(order(t, 0), (Idx{1, 2}));
}

TEST(TableOrder, EmptyKeysLastInBothDirections) {
  // The text "x" gives a number column an empty key, just as a missing cell does. Empty keys stay
  // at the end when the direction is reversed, and keep position order among themselves.
  std::vector<Json> cells = {10, nullptr, 2, "x"};
  EXPECT_EQ(sorted("number", cells, false), (Idx{2, 0, 1, 3}));
  EXPECT_EQ(sorted("number", cells, true), (Idx{0, 2, 1, 3}));
  // "b" and "B" fold alike, as do "a" and "á", so the unfolded text breaks the tie: "B" comes
  // before "b" and "a" before "á". Descending order reverses that tie-break too.
  std::vector<Json> texts = {"b", "", "B", "a", nullptr, "á"};
  EXPECT_EQ(sorted("text", texts, false), (Idx{3, 5, 2, 0, 1, 4}));
  EXPECT_EQ(sorted("text", texts, true), (Idx{0, 2, 5, 3, 1, 4}));
}

TEST(TableOrder, CheckboxAndSelectKeys) {
  // Ascending order puts checked boxes first. The text "x" still has a key, so it stays ahead of
  // the missing cell in record 1.
  EXPECT_EQ(sorted("checkbox", {false, nullptr, true, "x", true}, false), (Idx{2, 4, 0, 3, 1}));
  // Options rank by their place in this list, not by id or name, so "z" comes before "a". Cells
  // naming no listed option come ahead of the listed ones when ascending and behind them when
  // descending, but in both cases before a missing cell.
  std::vector<Opt> opts = {{"z", "Zed", "gray"}, {"a", "Ay", "red"}};
  EXPECT_EQ(sorted("select", {"a", "z", "gone", nullptr, 4}, false, opts), (Idx{2, 4, 1, 0, 3}));
  EXPECT_EQ(sorted("select", {"a", "z", "gone", nullptr}, true, opts), (Idx{0, 1, 2, 3}));
}

TEST(TableOrder, NumberKeysCompareByValue) {
  // -0 equals 0, so position decides between them; integers and fractions interleave by value.
  EXPECT_EQ(sorted("number", {0.0, -0.0, 0.0, -0.0}, false), (Idx{0, 1, 2, 3}));
  EXPECT_EQ(sorted("number", {0.0, -0.0, 0.0, -0.0}, true), (Idx{0, 1, 2, 3}));
  // The largest unsigned 64-bit value must stay positive: read as a signed number it would be -1
  // and land between -1.5 and 1.5.
  EXPECT_EQ(sorted("number", {2, -1.5, 1.5, -2, 18446744073709551615ull, 1e300, -1e300}, false),
            (Idx{6, 3, 1, 2, 0, 4, 5}));
}

TEST(TableOrder, DatesSortByStoredText) {
  // The number 5 is not sorted by its digits, which would put it after the "2024" texts. It comes
  // before the dates, yet it has a key, so it does not join the missing cell at the end.
  EXPECT_EQ(sorted("date", {"2024-03-07", "2023-12-31", 5, nullptr, "2024-01-01"}, false), (Idx{2, 1, 4, 0, 3}));
}

TEST(TableOrder, TwoKeysThenPosition) {
  Table t = table_of("number", {2, 1, 2, 1, 2});
  t.properties.push_back(Prop::make("d", "D", "text"));
  const char* d[] = {"b", "x", "a", "x", "b"};
  for (size_t i = 0; i < t.rows.size(); ++i) t.rows[i].v["d"] = d[i];
  t.rows[0].position = 9;  // equal on both keys with row 4: position decides
  // Descending "c" puts the 2s (records 0, 2, 4) first. Within them ascending "d" takes record 2
  // with "a", then 4 and 0, both "b", at positions 4 and 9. Records 1 and 3 tie on both keys.
  t.views[0].sort = {{"c", true}, {"d", false}};
  EXPECT_EQ(order(t, 0), (Idx{2, 4, 0, 1, 3}));
}

TEST(TableOrder, CmpKeyKinds) {
  // A default Key is the empty one. The third member of a text key is compared first and the
  // fourth only breaks ties, as "A" against "a" shows below.
  Key e, n1{Key::Number, 1, "", ""}, t1{Key::Text, 0, "a", "A"};
  EXPECT_EQ(cmp_key(e, e), 0);
  EXPECT_GT(cmp_key(e, n1), 0);
  EXPECT_LT(cmp_key(n1, e), 0);
  // Keys of different non-empty kinds compare as equal, leaving the decision to the next key or to
  // position.
  EXPECT_EQ(cmp_key(n1, t1), 0);
  EXPECT_LT(cmp_key(t1, Key{Key::Text, 0, "a", "a"}), 0);
  EXPECT_LT(cmp_key(Key{Key::Text, 0, "a", ""}, Key{Key::Text, 0, "ab", ""}), 0);
}

namespace {

// The row order as the rules state it, straight from key_of and cmp_key.
std::vector<size_t> reference_order(const Table& t, size_t view) {
  // Indexes the view without a check, so unlike order() this needs a view that exists.
  const ViewDef& vd = t.views[view];
  std::vector<size_t> idx;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    bool keep = true;
    // A filter whose column is not found leaves `keep` as it was; once a condition fails, later
    // ones are not evaluated.
    for (const auto& f : vd.filters())
      if (const Prop* p = t.prop(f.pid); p && keep) keep = condition_holds(*p, f, t.rows[i].get(f.pid));
    if (keep) idx.push_back(i);
  }
  // Position has to be sorted first: the second sort is stable, so records that tie on all sort
  // keys keep the order made here.
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return t.rows[a].position < t.rows[b].position; });
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
    for (const auto& s : vd.sort) {
      const Prop* p = t.prop(s.pid);
      if (!p) continue;
      Key ka = key_of(*p, t.rows[a].get(s.pid)), kb = key_of(*p, t.rows[b].get(s.pid));
      int c = cmp_key(ka, kb);
      if (c == 0) continue;
      // Negating the result when one key is empty would move empty cells to the front in
      // descending order.
      if (s.desc && ka.kind != Key::Empty && kb.kind != Key::Empty) c = -c;
      return c < 0;
    }
    // Ties must answer false, as a strict ordering requires; true would break std::stable_sort's
    // precondition.
    return false;
  });
  return idx;
}

}  // namespace

// Generated tables with every column type, ties, empty cells and values of unexpected kinds.
TEST(TableOrder, MatchesTheRulesOnGeneratedTables) {
  // The fixed seed repeats the same sequence of tables, so a failing round can be reproduced.
  std::mt19937 rng(42);
  const char* types[] = {"text", "number", "select", "multi", "date", "checkbox", "url", "relation"};
  // The two long texts share their first sixteen bytes and differ in the last one, so comparing a
  // short prefix is not enough to order them.
  const char* texts[] = {"",
                         "a",
                         "A",
                         "á",
                         "b",
                         "Đà Nẵng",
                         "da nang",
                         "a very long text that passes sixteen bytes",
                         "a very long text that passes sixteen bytez",
                         "2024-03-07",
                         "2023-01-01",
                         "o1",
                         "o2"};
  for (int round = 0; round < 200; ++round) {
    Table t;
    t.properties.push_back(Prop::make("t", "T", "title"));
    for (int c = 0; c < 3; ++c) {
      Prop p = Prop::make(std::string(1, 'c').append(std::to_string(c)), "", types[rng() % 8]);
      // "o2" is listed before "o1", so sorting by option id or name would give a different order
      // from sorting by place in the list.
      p.options = {{"o2", "Two", "gray"}, {"o1", "One", "red"}};
      t.properties.push_back(p);
    }
    for (int i = 0; i < 60; ++i) {
      Row r;
      r.id = std::to_string(i);
      // Sixty records share ten positions, which guarantees ties that the table's own order must
      // settle.
      r.position = static_cast<double>(rng() % 10);
      for (int c = -1; c < 3; ++c) {
        std::string id = c < 0 ? "t" : std::string(1, 'c').append(std::to_string(c));
        switch (rng() % 7) {
          case 0: break;
          case 1: r.v[id] = static_cast<int64_t>(rng() % 5) - 2; break;
          case 2: r.v[id] = rng() % 2 == 0; break;
          case 3: r.v[id] = Json::array({texts[rng() % 13]}); break;
          default: r.v[id] = texts[rng() % 13];
        }
      }
      t.rows.push_back(r);
    }
    ViewDef v = ViewDef::make("V", counting_ids());
    for (int k = rng() % 4; k > 0; --k)
      v.sort.push_back({rng() % 5 == 0 ? "t" : "c" + std::to_string(rng() % 3), rng() % 2 == 0});
    if (rng() % 2)
      v.extra["filters"] =
          Json::array({{{"pid", "c0"}, {"op", rng() % 2 ? "notempty" : "is"}, {"value", texts[rng() % 13]}}});
    t.views.push_back(v);
    ASSERT_EQ(order(t, 0), reference_order(t, 0)) << t.to_json();
  }
}

// Wider generated tables: every operator, filters and sort keys on the same columns, long texts
// that differ late, texts with NUL bytes, fractions and negative zero, many options with repeated
// ids, tables large enough for the bulk sorting paths, and more sort keys than one integer holds.
TEST(TableOrder, MatchesTheRulesOnWiderGeneratedTables) {
  std::mt19937 rng(7);
  const char* types[] = {"title",    "text", "number", "select", "multi", "date",
                         "checkbox", "url",  "person", "files",  "odd"};
  // These are std::string, not char pointers, because two of them contain NUL bytes and need an
  // explicit length.
  const std::string texts[] = {"",
                               "a",
                               "A",
                               "á",
                               "b",
                               "B",
                               "Đà Nẵng",
                               "da nang",
                               "DA NANG",
                               "a very long text that passes sixteen bytes",
                               "a very long text that passes sixteen bytez",
                               "A VERY LONG TEXT THAT PASSES SIXTEEN BYTES",
                               "sixteen bytes ok",
                               "sixteen bytes ok!",
                               "sixteen bytes oK",
                               std::string("a\0b", 3),
                               std::string("a\0", 2),
                               "2024-03-07",
                               "2024-03-08",
                               "2023-01-01",
                               "o1",
                               "o2",
                               "o7",
                               "1.000",
                               "12",
                               "Xong",
                               "xong rồi",
                               "İ",
                               "Σ"};
  const size_t ntexts = std::size(texts);
  auto value = [&]() -> Json {
    switch (rng() % 12) {
      case 0: return static_cast<int64_t>(rng() % 7) - 3;
      case 1: return static_cast<double>(static_cast<int>(rng() % 17) - 8) / 4.0;
      case 2: return rng() % 2 ? -0.0 : 0.0;
      case 3: return rng() % 2 == 0;
      case 4: return Json::array({texts[rng() % ntexts], texts[rng() % ntexts]});
      case 5: return Json::array();
      case 6: return Json::object({{"k", texts[rng() % ntexts]}});
      // The two possible values differ as integers but round to the same double.
      case 7: return static_cast<uint64_t>(18446744073709551615ull - rng() % 2);
      default: return texts[rng() % ntexts];
    }
  };
  const char* ops[] = {"is", "not", "gt", "lt", "contains", "empty", "notempty", "checked", "unchecked", "has"};
  for (int round = 0; round < 150; ++round) {
    Table t;
    const size_t ncols = 2 + rng() % 4;
    for (size_t c = 0; c < ncols; ++c) {
      Prop p = Prop::make("c" + std::to_string(c), "", c == 0 ? "title" : types[rng() % std::size(types)]);
      for (unsigned i = rng() % 13; i > 0; --i)
        p.options.push_back({"o" + std::to_string(rng() % 9), texts[rng() % ntexts], "gray"});
      t.properties.push_back(p);
    }
    // Filters and sort keys naming "c1" now have two candidate columns, and order() must choose
    // the one t.prop() gives the reference.
    if (rng() % 4 == 0) t.properties.push_back(Prop::make("c1", "again", "number"));  // a second column with an id
    // Every tenth round has 700 to 899 records; the others have at most 79 and may have none.
    const size_t nrows = round % 10 == 9 ? 700 + rng() % 200 : rng() % 80;
    for (size_t i = 0; i < nrows; ++i) {
      Row r;
      r.id = std::to_string(i);
      r.position = rng() % 3 == 0 ? static_cast<double>(rng() % 8) - 2.5 : static_cast<double>(rng() % 12);
      // The loop runs one past the last column, so some cells sit under an id that has no column.
      // Filters and sort keys below draw from the same range and may name it.
      for (size_t c = 0; c <= ncols; ++c)
        if (rng() % 5) r.v["c" + std::to_string(c)] = value();
      t.rows.push_back(r);
    }
    ViewDef v = ViewDef::make("V", counting_ids());
    // Twelve keys over at most six ids must repeat some. A repeat cannot change the order, since
    // records reaching it already tie on that column.
    const int nkeys = round % 7 == 3 ? 12 : static_cast<int>(rng() % 4);
    for (int k = 0; k < nkeys; ++k) v.sort.push_back({"c" + std::to_string(rng() % (ncols + 1)), rng() % 2 == 0});
    Json filters = Json::array();
    for (unsigned k = rng() % 4; k > 0; --k) {
      Json value_of = rng() % 3 ? Json(texts[rng() % ntexts]) : value();
      filters.push_back({{"pid", "c" + std::to_string(rng() % (ncols + 1))},
                         {"op", ops[rng() % std::size(ops)]},
                         {"value", value_of}});
    }
    v.extra["filters"] = filters;
    t.views.push_back(v);
    ASSERT_EQ(order(t, 0), reference_order(t, 0)) << "round " << round << "\n" << t.to_json();
  }
}

// One memo kept while the view's sort keys, its filters and the columns change, and told of every
// changed record, as the view tells it: every order is the one the rules give.
TEST(TableOrder, AMemoKeptAcrossChangesGivesTheOrderOfTheRules) {
  std::mt19937 rng(11);
  const char* types[] = {"title", "text", "number", "select", "multi", "date", "checkbox"};
  const char* texts[] = {"", "a", "B", "b", "Đà Nẵng", "da nang", "2024-03-07", "2023-01-01", "o1", "o2", "o3"};
  auto value = [&]() -> Json {
    switch (rng() % 6) {
      case 0: return static_cast<int64_t>(rng() % 7) - 3;
      case 1: return rng() % 2 == 0;
      case 2: return Json::array({texts[rng() % std::size(texts)]});
      default: return texts[rng() % std::size(texts)];
    }
  };
  for (int round = 0; round < 20; ++round) {
    Table t;
    for (size_t c = 0; c < 5; ++c) {
      Prop p = Prop::make("c" + std::to_string(c), "", c == 0 ? "title" : types[1 + rng() % 6]);
      p.options = {{"o1", "One", "gray"}, {"o2", "Two", "red"}, {"o3", "Three", "blue"}};
      t.properties.push_back(p);
    }
    for (size_t i = 0; i < 300; ++i) {
      Row r;
      r.id = std::to_string(i);
      r.position = static_cast<double>(rng() % 50);
      for (size_t c = 0; c < 5; ++c)
        if (rng() % 4) r.v["c" + std::to_string(c)] = value();
      t.rows.push_back(r);
    }
    t.views.push_back(ViewDef::make("V", counting_ids()));
    // One memo lasts for all forty steps of a round, so anything it keeps from an earlier step has
    // to remain correct after each later change.
    OrderMemo memo;
    for (int step = 0; step < 40; ++step) {
      const int what = static_cast<int>(rng() % 10);
      const std::string col = "c" + std::to_string(rng() % 5);
      // Changes to sort keys, filters, options and column types are not reported to the memo, so
      // order() itself has to give the right result after them.
      if (what < 6) {
        t.views[0].sort.clear();
        for (unsigned k = 1 + rng() % 3; k > 0; --k)
          t.views[0].sort.push_back({"c" + std::to_string(rng() % 5), rng() % 2 == 0});
      } else if (what == 6) {
        t.views[0].extra["filters"] =
            rng() % 3
                ? Json::array({{{"pid", col}, {"op", rng() % 2 ? "notempty" : "is"}, {"value", texts[rng() % 6]}}})
                : Json::array();
      } else if (what == 7) {
        // The title column at index 0 is never altered. Reversing the options changes the ranks of
        // select cells, and a new type changes how the same stored cells are read.
        Prop& p = t.properties[1 + rng() % 4];
        if (rng() % 2) std::reverse(p.options.begin(), p.options.end());
        else p.type = types[1 + rng() % 6];
      } else {
        Row& r = t.rows[rng() % t.rows.size()];
        if (what == 8) {
          r.v[col] = value();
          // A changed cell is reported by column id, after the write and before the next order()
          // call.
          memo.cells_changed(col);
        } else {
          r.position = static_cast<double>(rng() % 50);
          // No column id describes a moved record, so a position change resets the whole memo.
          memo.reset();
        }
      }
      ASSERT_EQ(order(t, 0, &memo), reference_order(t, 0)) << "round " << round << " step " << step;
    }
  }
}
