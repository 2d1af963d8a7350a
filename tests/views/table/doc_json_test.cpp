/*
 * Checks how a table document is read from JSON text and written back. Reading is forgiving:
 * missing or odd values get defaults and entries without a usable id are dropped, but a text with
 * no usable columns, or one nested too deeply, is refused as a whole. Writing gives sorted keys
 * and keeps what the reader did not understand in several places, such as unknown top-level keys,
 * cells of absent columns and odd filters. Most tests read a literal through must_read, then
 * compare fields or the exact output.
 */
#include <gtest/gtest.h>

#include "ids.h"
#include "views/table/table_doc.h"

using namespace views::table::model;

namespace {

std::optional<Table> read(std::string_view text, bool vi = false) { return Table::from_json(text, counting_ids(), vi); }

// For texts that are expected to be valid. A refusal is reported together with the text, and an
// empty table is returned so the calling test can go on to its own checks.
Table must_read(std::string_view text) {
  auto t = read(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(Table{});
}

}  // namespace

TEST(TableJson, TextsThatAreNotTableDocuments) {
  // Among these are a root that is not an object, properties that are not an array, an array in
  // which no entry has a text id, and a text cut off before its last brace.
  for (const char* s : {"", "[]", "{}", R"({"rows":[]})", R"({"properties":3})",
                        R"({"properties":[{"name":"x"},{"id":4},7]})", "not json", R"({"properties":[{"id":"a"}])"})
    EXPECT_FALSE(read(s).has_value()) << s;
}

TEST(TableJson, PropsOnlyGetsTitleColumnAndDefaultView) {
  // "props" is accepted as another name for the columns when "properties" is absent, and is
  // written back as "properties". With no title among them, one is put in front with a fresh
  // four-character id, and the language flag names both it and the default view.
  for (bool vi : {false, true}) {
    auto t = read(R"({"props":[{"id":"c1","name":"Notes","type":"text"}]})", vi);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->properties.size(), 2u);
    EXPECT_EQ(t->properties[0].type, "title");
    EXPECT_EQ(t->properties[0].name, vi ? "Tên" : "Name");
    EXPECT_EQ(t->properties[0].id.size(), 4u);
    EXPECT_EQ(t->properties[1].id, "c1");
    ASSERT_EQ(t->views.size(), 1u);
    EXPECT_EQ(t->views[0].name, vi ? "Bảng" : "Table");
    EXPECT_EQ(t->views[0].type, "table");
    std::string out = t->to_json();
    EXPECT_NE(out.find("\"properties\":"), std::string::npos);
    EXPECT_EQ(out.find("\"props\""), std::string::npos);
  }
}

// When both keys are present, "props" is treated like any unknown key: it adds no columns but is
// written back as it came.
TEST(TableJson, PropertiesWinOverPropsWhichIsKept) {
  Table t = must_read(R"({"properties":[{"id":"a","type":"title"}],"props":[{"id":"b"}]})");
  ASSERT_EQ(t.properties.size(), 1u);
  EXPECT_EQ(t.properties[0].id, "a");
  EXPECT_NE(t.to_json().find(R"("props":[{"id":"b"}])"), std::string::npos);
}

// A table has exactly one title column and it comes first. Of two titles the earlier one stays and
// the later becomes text. A title found further back moves to the front, and the others keep their
// order: a, b, c becomes c, a, b.
TEST(TableJson, TitleColumnsNormalised) {
  Table t =
      must_read(R"({"properties":[{"id":"a","type":"title"},{"id":"b","type":"text"},{"id":"c","type":"title"}]})");
  ASSERT_EQ(t.properties.size(), 3u);
  EXPECT_EQ(t.properties[0].type, "title");
  EXPECT_EQ(t.properties[1].type, "text");
  EXPECT_EQ(t.properties[2].type, "text");

  Table u = must_read(R"({"properties":[{"id":"a"},{"id":"b","type":"number"},{"id":"c","type":"title"}]})");
  ASSERT_EQ(u.properties.size(), 3u);
  EXPECT_EQ(u.properties[0].id, "c");
  EXPECT_EQ(u.properties[1].id, "a");
  EXPECT_EQ(u.properties[2].id, "b");
}

TEST(TableJson, ColumnTypesAndEditability) {
  Table t = must_read(
      R"({"properties":[{"id":"t","type":"title"},{"id":"e","type":"email"},{"id":"p","type":"phone"},{"id":"x","type":"rating"},{"id":"n"},{"id":"f","type":"files"}]})");
  // Email, phone and a missing type all read as text and can be edited. An unknown type such as
  // rating keeps its name, so it is not lost on writing, but its cells are not editable.
  EXPECT_EQ(t.prop("e")->type, "text");
  EXPECT_EQ(t.prop("p")->type, "text");
  EXPECT_EQ(t.prop("x")->type, "rating");
  EXPECT_EQ(t.prop("n")->type, "text");
  EXPECT_FALSE(t.prop("x")->editable());
  EXPECT_FALSE(t.prop("f")->editable());
  EXPECT_TRUE(t.prop("e")->editable());
}

TEST(TableJson, OptionsReadForgivingly) {
  Table t = must_read(
      R"({"properties":[{"id":"t","type":"title"},{"id":"s","type":"select","options":[{"id":"1","name":"A","color":"Blue"},{"id":"2","color":"teal"},{"id":"3"},{"name":"no id"},{"id":"4","color":"pink","extra":1}]}]})");
  const Prop* s = t.prop("s");
  ASSERT_EQ(s->options.size(), 4u);
  // Colours must match exactly: "Blue" with a capital falls back to gray, as do teal and a missing
  // colour, while pink is known and stays. The option without an id is dropped, which leaves four
  // of five.
  EXPECT_EQ(s->options[0], (Opt{"1", "A", "gray"}));
  EXPECT_EQ(s->options[1], (Opt{"2", "", "gray"}));
  EXPECT_EQ(s->options[2], (Opt{"3", "", "gray"}));
  EXPECT_EQ(s->options[3], (Opt{"4", "", "pink"}));
  // Unlike columns and rows, options do not carry unknown keys along: "extra" of option 4 is gone.
  EXPECT_EQ(
      s->to_json().dump(),
      R"({"id":"s","name":"","options":[{"color":"gray","id":"1","name":"A"},{"color":"gray","id":"2","name":""},{"color":"gray","id":"3","name":""},{"color":"pink","id":"4","name":""}],"type":"select"})");
}

// Select types write an empty list, while a text column leaves the key out. Options that a text
// column does hold are still written.
TEST(TableJson, OptionsWrittenForSelectTypesEvenWhenEmpty) {
  EXPECT_EQ(Prop::make("a", "A", "multi").to_json().dump(), R"({"id":"a","name":"A","options":[],"type":"multi"})");
  EXPECT_EQ(Prop::make("a", "A", "text").to_json().dump(), R"({"id":"a","name":"A","type":"text"})");
  Prop p = Prop::make("a", "A", "text");
  p.options.push_back({"o", "O", "red"});
  EXPECT_NE(p.to_json().dump().find("options"), std::string::npos);
}

// Casting a float beyond the integer range is undefined in C++, so 1e30 must be capped at the
// largest 64-bit integer before the conversion and -1e30 at the smallest. Halves move away from
// zero: 120.5 gives 121 and -2.5 gives -3.
TEST(TableJson, WidthsRoundHalfAwayAndSaturate) {
  struct Case {
    float w;
    const char* out;
  } cases[] = {
      {120.5f, "121"}, {99.4f, "99"}, {-2.5f, "-3"}, {1e30f, "9223372036854775807"}, {-1e30f, "-9223372036854775808"}};
  for (const auto& c : cases) {
    Prop p = Prop::make("a", "", "text");
    p.width = c.w;
    EXPECT_EQ(p.to_json()["width"].dump(), c.out) << c.w;
  }
  Prop p = Prop::make("a", "", "text");
  // NaN compares false with every limit, so capping alone would not catch it; it is written as 0.
  p.width = std::nanf("");
  EXPECT_EQ(p.to_json()["width"].dump(), "0");
  // A width that is not a number counts as unset. Rounding happens only on writing, so 150.25
  // keeps its fraction in memory.
  Table t = must_read(R"({"properties":[{"id":"a","type":"title","width":"wide"},{"id":"b","width":150.25}]})");
  EXPECT_FALSE(t.properties[0].width.has_value());
  EXPECT_FLOAT_EQ(*t.properties[1].width, 150.25f);
}

// A stored width outside what the grid allows is limited when drawn, never rewritten.
TEST(TableJson, StoredWidthClampedWhereUsedButWrittenBackUnchanged) {
  const char* doc =
      R"({"properties":[{"id":"a","type":"title","width":5000},{"id":"b","width":3},{"id":"c","type":"checkbox"},{"id":"d","width":200}],"rows":[],"views":[{"filters":[],"hidden":[],"id":"v","name":"","sort":[],"type":"table"}]})";
  Table t = must_read(doc);
  // Widths are held between 60 and 800: 5000 gives 800 and 3 gives 60. Without a stored width the
  // type decides, for instance 90 for a checkbox and 240 for a title.
  EXPECT_EQ(col_width(t.properties[0]), 800.0f);
  EXPECT_EQ(col_width(t.properties[1]), 60.0f);
  EXPECT_EQ(col_width(t.properties[2]), 90.0f);
  EXPECT_EQ(col_width(t.properties[3]), 200.0f);
  EXPECT_EQ(col_width(Prop::make("x", "", "title")), 240.0f);
  EXPECT_EQ(col_width(Prop::make("x", "", "url")), 160.0f);
  std::string out = t.to_json();
  EXPECT_NE(out.find(R"("width":5000)"), std::string::npos);
  // Keys are sorted and width comes last in this column, so the closing brace shows that the
  // number is exactly 3.
  EXPECT_NE(out.find(R"("width":3})"), std::string::npos);
}

TEST(TableJson, RecordPositions) {
  Table t = must_read(
      R"({"properties":[{"id":"a","type":"title"}],"rows":[{"no":"id"},5,{"id":"r2"},{"id":"r3","position":"x"},{"id":"r4","position":-1.5}]})");
  ASSERT_EQ(t.rows.size(), 3u);
  // The default position is the index in the source array, counting the dropped entries: r2
  // follows two unusable ones and gets 2. The text "x" is no number, so r3 gets its index 3.
  EXPECT_EQ(t.rows[0].position, 2);
  EXPECT_EQ(t.rows[1].position, 3);
  EXPECT_EQ(t.rows[2].position, -1.5);

  struct Case {
    double pos;
    const char* out;
  } cases[] = {{3.0, "3"},         {2.5, "2.5"}, {1e16, "1e+16"}, {-8.9e15, "-8900000000000000"},
               {INFINITY, "null"}, {NAN, "null"}};
  for (const auto& c : cases) {
    Row r;
    r.id = "x";
    r.position = c.pos;
    Json j = r.to_json();
    EXPECT_EQ(j["position"].dump(), c.out) << c.pos;
    if (c.pos == 1e16) {
      EXPECT_TRUE(j["position"].is_number_float());
    }
  }
}

// "values" serves as the cells only when "v" is absent, and is then written as "v". Next to a "v"
// it stays an extra key. In r3 the 7 is not an object, so the row has no cells, and the 7 is not
// written back.
TEST(TableJson, RecordCellsFromVOrValues) {
  Table t = must_read(
      R"({"properties":[{"id":"a","type":"title"}],"rows":[{"id":"r1","values":{"a":"x"}},{"id":"r2","v":{"a":"y"},"values":{"a":"z"}},{"id":"r3","v":7,"tag":true}]})");
  EXPECT_EQ(t.rows[0].get("a"), "x");
  EXPECT_EQ(t.rows[1].get("a"), "y");
  EXPECT_EQ(t.rows[1].extra.at("values"), (Json{{"a", "z"}}));
  EXPECT_TRUE(t.rows[2].v.empty());
  EXPECT_TRUE(t.rows[2].get("a").is_null());
  EXPECT_EQ(t.rows[0].to_json().dump(), R"({"body":"","id":"r1","position":0,"v":{"a":"x"}})");
  EXPECT_EQ(t.rows[2].to_json().dump(), R"({"body":"","id":"r3","position":2,"tag":true,"v":{}})");
}

// The direction is compared exactly, so "DESC" sorts ascending. Sort entries without a pid and
// hidden entries that are not texts are dropped, as is the view without an id.
TEST(TableJson, ViewsKeys) {
  Table t = must_read(
      R"({"properties":[{"id":"a","type":"title"}],"views":[{"id":"v1","sort":[{"pid":"a","dir":"DESC"},{"pid":"b","dir":"desc","x":1},{"dir":"asc"},"s"],"hidden":[3,"a",null],"groupBy":"a"},{"id":"v2","type":"board","filters":"junk"},{"name":"no id"}]})");
  ASSERT_EQ(t.views.size(), 2u);
  const ViewDef& v = t.views[0];
  EXPECT_EQ(v.type, "table");
  ASSERT_EQ(v.sort.size(), 2u);
  EXPECT_EQ(v.sort[0], (Sort{"a", false}));
  EXPECT_EQ(v.sort[1], (Sort{"b", true}));
  EXPECT_EQ(v.hidden, std::vector<std::string>{"a"});
  EXPECT_EQ(
      v.to_json().dump(),
      R"({"filters":[],"groupBy":"a","hidden":["a"],"id":"v1","name":"","sort":[{"dir":"asc","pid":"a"},{"dir":"desc","pid":"b"}],"type":"table"})");
  // filters() finds nothing usable in a text, yet the text itself is written back unchanged.
  EXPECT_TRUE(t.views[1].filters().empty());
  EXPECT_EQ(t.views[1].to_json()["filters"], "junk");
  EXPECT_EQ(t.views[1].type, "board");
}

// An entry needs both pid and op to count as a filter, and a missing value reads as null. That
// gives three of six, but the stored array keeps all six, so saving loses nothing.
TEST(TableJson, FiltersReadAsTriplesAndKeptWhole) {
  Table t = must_read(
      R"({"properties":[{"id":"a","type":"title"}],"views":[{"id":"v","filters":[{"pid":"a","op":"is","value":"x"},{"pid":"a","op":"empty"},{"pid":"a"},{"op":"is"},4,{"pid":"a","op":"gt","value":[1]}]}]})");
  auto f = t.views[0].filters();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], (Filter{"a", "is", "x"}));
  EXPECT_EQ(f[1], (Filter{"a", "empty", nullptr}));
  EXPECT_EQ(f[2].value, Json::array({1}));
  EXPECT_EQ(t.views[0].to_json()["filters"].size(), 6u);
}

TEST(TableJson, TopLevelKeysKeptInByteOrder) {
  Table t =
      must_read(R"({"aaa":1,"properties":[{"id":"a","type":"title","zz":[1]}],"zzz":{"k":null},"rows":[],"views":[]})");
  std::string out = t.to_json();
  // rfind with position 0 tests for a prefix. It ends at the opening bracket of views so that the
  // test does not depend on what the views hold.
  EXPECT_EQ(out.rfind(R"({"aaa":1,"properties":[{"id":"a","name":"","type":"title","zz":[1]}],"rows":[],"views":[)", 0),
            0u)
      << out;
  // The expected ending is 18 characters long, including the brace that closes the document.
  EXPECT_EQ(out.substr(out.size() - 18), R"(,"zzz":{"k":null}})");
}

TEST(TableJson, CellsNamingNoColumnKept) {
  Table t = must_read(
      R"({"properties":[{"id":"a","type":"title"}],"rows":[{"id":"r","v":{"a":"x","gone":{"deep":[1,2]}}}]})");
  EXPECT_NE(t.to_json().find(R"("gone":{"deep":[1,2]})"), std::string::npos);
}

// Both languages must give the same structure and colours and differ only in names. Widths and
// extra keys start out empty, so nothing is stored for them until they are set.
TEST(TableJson, DefaultTable) {
  for (bool vi : {false, true}) {
    Table t = Table::new_default(counting_ids(), vi);
    ASSERT_EQ(t.properties.size(), 3u);
    EXPECT_EQ(t.properties[0].type, "title");
    EXPECT_EQ(t.properties[0].name, vi ? "Tên" : "Name");
    const Prop& s = t.properties[1];
    EXPECT_EQ(s.type, "select");
    EXPECT_EQ(s.name, vi ? "Trạng thái" : "Status");
    ASSERT_EQ(s.options.size(), 3u);
    EXPECT_EQ(s.options[0].name, vi ? "Chưa làm" : "Not started");
    EXPECT_EQ(s.options[1].name, vi ? "Đang làm" : "In progress");
    EXPECT_EQ(s.options[2].name, vi ? "Xong" : "Done");
    EXPECT_EQ(s.options[0].color, "gray");
    EXPECT_EQ(s.options[1].color, "blue");
    EXPECT_EQ(s.options[2].color, "green");
    EXPECT_EQ(t.properties[2].type, "date");
    EXPECT_EQ(t.properties[2].name, vi ? "Ngày" : "Date");
    ASSERT_EQ(t.views.size(), 1u);
    EXPECT_EQ(t.views[0].name, vi ? "Bảng" : "Table");
    EXPECT_EQ(t.views[0].extra.at("filters"), Json::array());
    EXPECT_TRUE(t.rows.empty());
    for (const auto& p : t.properties) {
      EXPECT_EQ(p.id.size(), 4u);
      EXPECT_FALSE(p.width);
      EXPECT_TRUE(p.extra.empty());
    }
  }
}

// Ids drawn again while they collide: a generator that repeats its first ids still gives unique ones.
TEST(TableJson, DefaultTableIdsRedrawnOnCollision) {
  int n = 0;
  // Calls one to three give "abcd"; after that "cafe" and "beef" take turns, starting with "cafe"
  // because n is already 4 when its parity is read.
  NewId ids = [&n] { return std::string(n++ < 3 ? "abcd" : (n % 2 ? "beef" : "cafe")) + "00000000"; };
  Table t = Table::new_default(ids, false);
  EXPECT_EQ(t.properties[0].id, "abcd");
  EXPECT_NE(t.properties[1].id, "abcd");
  EXPECT_NE(t.properties[2].id, t.properties[1].id);
  EXPECT_NE(t.properties[1].options[0].id, t.properties[1].options[1].id);
}

// Deeply nested JSON is refused when read instead of being walked recursively later.
TEST(TableJson, NestingDepthIsBounded) {
  std::string deep = R"({"properties":[{"id":"a","type":"title"}],"rows":[{"id":"r","v":{"a":)";
  std::string tail;
  for (int i = 0; i < 100000; ++i) deep += '[', tail += ']';
  deep += tail + "}}]}";
  EXPECT_FALSE(read(deep).has_value());

  // The document adds four levels of its own (root, rows, row, v), so these 200 brackets reach
  // depth 204 and must still be accepted.
  std::string ok = R"({"properties":[{"id":"a","type":"title"}],"rows":[{"id":"r","v":{"a":)";
  std::string okt;
  for (int i = 0; i < 200; ++i) ok += '[', okt += ']';
  ok += okt + "}}]}";
  EXPECT_TRUE(read(ok).has_value());
  // Brackets inside texts do not count.
  EXPECT_TRUE(
      read(R"({"properties":[{"id":"a","type":"title","name":")" + std::string(1000, '[') + "\"}]}").has_value());
  // Balanced and otherwise valid, so depth is the only reason to refuse it. With the case above,
  // the limit lies somewhere from 204 to 299 levels.
  EXPECT_FALSE(parse_json(std::string(300, '[') + std::string(300, ']')).has_value());
}

TEST(TableJson, InvalidUtf8InTextsIsWrittenNotThrown) {
  Table t = must_read(R"({"properties":[{"id":"a","type":"title"}]})");
  // The byte 0xff never occurs in UTF-8, and a JSON dump in its default strict mode throws on it.
  // Such a name must not stop the table from being written.
  t.properties[0].name = "bad\xff";
  EXPECT_NO_THROW(t.to_json());
}
