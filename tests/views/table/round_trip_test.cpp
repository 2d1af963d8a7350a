#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ids.h"
#include "views/table/cells.h"
#include "views/table/row_order.h"
#include "views/table/table_doc.h"

using namespace views::table::model;

namespace {

const char* kTypes[] = {"text", "number", "select", "multi",    "date", "checkbox",
                        "url",  "files",  "person", "relation", "odd"};
const char* kWords[] = {"", "a", "Đà Nẵng", "x\"y", "tab\tnl\n", "\\", "émoji 😀", "zz"};

Json random_value(std::mt19937& rng, int depth = 0) {
  switch (rng() % (depth > 2 ? 5 : 7)) {
    case 0: return static_cast<int64_t>(rng() % 2000) - 1000;
    case 1: return (rng() % 100000) / 64.0;
    case 2: return kWords[rng() % 8];
    case 3: return rng() % 2 == 0;
    case 4: return 18446744073709551615ull - rng() % 3;
    case 5: {
      Json a = Json::array();
      for (unsigned i = rng() % 4; i > 0; --i) a.push_back(random_value(rng, depth + 1));
      return a;
    }
    default: {
      Json o = Json::object();
      for (unsigned i = rng() % 3; i > 0; --i) o[kWords[rng() % 8]] = random_value(rng, depth + 1);
      return o;
    }
  }
}

Table random_table(std::mt19937& rng) {
  Table t;
  size_t ncols = 1 + rng() % 6;
  for (size_t c = 0; c < ncols; ++c) {
    Prop p = Prop::make("p" + std::to_string(c), kWords[rng() % 8], c == 0 ? "title" : kTypes[rng() % 11]);
    for (unsigned i = rng() % 3; i > 0; --i)
      p.options.push_back({"o" + std::to_string(i), kWords[rng() % 8], "purple"});
    if (rng() % 2) p.width = static_cast<float>(rng() % 900);
    if (rng() % 3 == 0) p.extra["fmt"] = "usd";
    if (rng() % 4 == 0) p.extra["zz_custom"] = random_value(rng);
    t.properties.push_back(std::move(p));
  }
  for (unsigned v = 1 + rng() % 2; v > 0; --v) {
    ViewDef d;
    d.id = "v" + std::to_string(v);
    d.name = kWords[rng() % 8];
    if (rng() % 2) d.sort.push_back({"p0", rng() % 2 == 0});
    if (rng() % 2) d.hidden.push_back("p" + std::to_string(rng() % ncols));
    d.extra["filters"] = rng() % 4 ? Json::array({{{"pid", "p0"}, {"op", "is"}, {"value", "a"}}}) : Json("junk");
    if (rng() % 3 == 0) d.extra["groupBy"] = "p1";
    t.views.push_back(std::move(d));
  }
  for (unsigned r = rng() % 30; r > 0; --r) {
    Row row;
    row.id = "r" + std::to_string(r);
    row.body = kWords[rng() % 8];
    row.position = rng() % 3 == 0 ? (rng() % 1000) / 8.0 : static_cast<double>(rng() % 50);
    for (size_t c = 0; c < ncols + 1; ++c)
      if (rng() % 3) row.v["p" + std::to_string(c)] = random_value(rng);
    if (rng() % 5 == 0) row.extra["created"] = "2024";
    t.rows.push_back(std::move(row));
  }
  if (rng() % 2) t.extra["aaa"] = random_value(rng);
  if (rng() % 2) t.extra["zzz"] = random_value(rng);
  return t;
}

}  // namespace

TEST(TableRoundTrip, GeneratedTablesReadBackEqualAndWriteTheSameText) {
  std::mt19937 rng(1234);
  for (int i = 0; i < 300; ++i) {
    Table t = random_table(rng);
    std::string text = t.to_json();
    auto back = Table::from_json(text, counting_ids(), false);
    ASSERT_TRUE(back) << text;
    EXPECT_TRUE(*back == t) << text << "\n" << back->to_json();
    EXPECT_EQ(back->to_json(), text);
    EXPECT_EQ(order(*back, 0), order(t, 0));
  }
}

namespace {

// Both readers on one text: the same table, or none from either.
void expect_readers_agree(std::string_view text) {
  auto streamed = Table::from_json(text, counting_ids(), false);
  auto tree = Table::from_json_tree(text, counting_ids(), false);
  ASSERT_EQ(streamed.has_value(), tree.has_value()) << text;
  if (!streamed) return;
  ASSERT_TRUE(*streamed == *tree) << text << "\n" << streamed->to_json() << "\n" << tree->to_json();
  // Cells the streaming reader keeps as their text are written back byte for byte as the tree's.
  ASSERT_EQ(streamed->to_json(), tree->to_json()) << text;
}

}  // namespace

TEST(TableRoundTrip, StreamingReaderAgreesWithTheTreeOnOddTexts) {
  const char* head = R"({"properties":[{"id":"p0","name":"N","type":"title"}],"rows":[)";
  const std::string cases[] = {
      // Repeated keys at the top, in a record and in a cell value; "rows" twice.
      R"({"properties":[{"id":"a"}],"properties":[{"id":"b"}]})",
      std::string(head) + R"({"id":"r","id":"s"}]})",
      std::string(head) + R"({"id":"r","v":{"p0":1,"p0":2}}]})",
      std::string(head) + R"({"id":"r"}],"rows":[{"id":"s"}]})",
      // Records that are not objects, a "rows" that is not an array, a missing or odd position.
      std::string(head) + R"(1,"x",null,{"id":"r"},[],{"id":7},{"id":"s","position":"9"}]})",
      R"({"properties":[{"id":"p0"}],"rows":{"id":"r"}})",
      // Numbers at the edges of their kinds, and malformed ones.
      std::string(head) +
          R"({"id":"r","v":{"a":18446744073709551615,"b":18446744073709551616,"c":-9223372036854775808,)"
          R"("d":-9223372036854775809,"e":1e400,"f":-0,"g":0.1,"h":1E5,"i":-1.5e-3,"j":-0.0}}]})",
      std::string(head) + R"({"id":"r","v":{"a":01}}]})",
      std::string(head) + R"({"id":"r","v":{"a":1.}}]})",
      std::string(head) + R"({"id":"r","v":{"a":+1}}]})",
      std::string(head) + R"({"id":"r","v":{"a":.5}}]})",
      // Escapes: decoded, paired surrogates, lone ones, unknown ones; a raw control byte; bad UTF-8.
      std::string(head) + R"({"id":"\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t\u0000x"}]})",
      std::string(head) + R"({"id":"\ud800"}]})",
      std::string(head) + R"({"id":"\udc00x"}]})",
      std::string(head) + R"({"id":"\ud800\u0041"}]})",
      std::string(head) + R"({"id":"\x"}]})",
      std::string(head) + R"({"id":"\u00G0"}]})",
      std::string(head) + "{\"id\":\"a\tb\"}]}",
      std::string(head) + "{\"id\":\"caf\xC3\"}]}",
      std::string(head) + "{\"id\":\"\xED\xA0\x80\"}]}",
      std::string(head) + "{\"id\":\"\xC3\xA9\xF0\x9F\x98\x80\"}]}",
      // A byte order mark, white space, trailing text and commas, literals.
      "\xEF\xBB\xBF" + std::string(head) + "]}",
      std::string(" \t\r\n") + head + " ] } \n",
      std::string(head) + "]} x",
      std::string(head) + "{\"id\":\"r\"},]}",
      std::string(head) + "{\"id\":\"r\",}]}",
      std::string(head) + R"({"id":"r","v":{"a":true,"b":false,"c":null,"d":[],"e":{},"f":[[{"g":[1]}]]}}]})",
      std::string(head) + R"({"id":"r","v":{"a":tru}}]})",
      std::string(head) + R"({"id":"r","values":{"a":1},"body":5,"extra":[1,2]}]})",
      "",
      "   ",
      "[]",
      "{}",
  };
  for (const std::string& text : cases) {
    expect_readers_agree(text);
    if (HasFatalFailure()) return;
  }
}

// A record's cells read from text that the writer would write the same way are kept as that text;
// any other form (white space, key order, escapes the writer does not use, number forms) is read
// into values. Either way every cell reads, changes and writes back as the tree's reading does.
TEST(TableRoundTrip, CellsKeptAsTheirTextReadChangeAndWriteAsValues) {
  const std::vector<std::string> kept = {
      R"({})",
      R"({"a":"x","b":1,"c":-2,"d":2.5,"e":true,"f":null,"g":["o1","o2"],"h":{"k":[1,{"z":"q\n"}]}})",
      R"({"a":"tab\t\u0001\u001f\"\\","b":"Đà Nẵng 😀","c":18446744073709551615,"d":-9223372036854775808})",
      R"({"a":1e+16,"b":0.1,"c":-0.0,"d":[],"e":{},"x0":"1","x1":"2"})",
      R"({"a":"x","b":-12,"c":true,"d":false,"e":null,"f":"Đà Nẵng","g":123456789012345678,"h":0})",
  };
  const std::vector<std::string> read_as_values = {
      R"({ "a":1})",
      R"({"a" :1})",
      R"({"a":[1, 2]})",
      R"({"b":1,"a":2})",
      R"({"a":"\/"})",
      R"({"a":"\u00e9"})",
      R"({"a":"\u000a"})",
      R"({"a":"\u001F"})",
      R"({"a":"\ud83d\ude00"})",
      R"({"\u0061":1})",
      R"({"a":-0})",
      R"({"a":1.0E2})",
      R"({"a":1e5})",
      R"({"a":10.50})",
      R"({"a":18446744073709551616})",
      R"({"a":{"z":1,"y":2}})",
      R"({"a":1,"b":-0})",
      R"({"a":"x","b":1,"a0":2})",
      R"({"a":1,"b":"y\u00e9"})",
      R"({"a":1,"b":1234567890123456789012})",
      R"({"a":1,"b":true ,"c":2})",
  };
  auto doc = [](const std::string& cells) {
    return R"({"properties":[{"id":"a","type":"title"},{"id":"b","type":"text"}],"rows":[{"body":"","id":"r","position":0,"v":)" +
           cells + R"(}],"views":[]})";
  };
  for (const std::vector<std::string>* list : {&kept, &read_as_values})
    for (const std::string& cells : *list) {
      const std::string text = doc(cells);
      expect_readers_agree(text);
      if (HasFatalFailure()) return;
      auto streamed = Table::from_json(text, counting_ids(), false);
      auto tree = Table::from_json_tree(text, counting_ids(), false);
      if (list == &kept) {
        EXPECT_NE(streamed->to_json().find("\"v\":" + cells + "}"), std::string::npos) << cells;
      }
      // Every cell reads as the tree's value, and a change on either side writes the same text.
      for (const auto& [k, v] : tree->rows[0].v.map()) EXPECT_EQ(streamed->rows[0].get(k), v) << cells << " " << k;
      EXPECT_EQ(streamed->rows[0].v.size(), tree->rows[0].v.size()) << cells;
      EXPECT_EQ(streamed->rows[0].get("absent"), Json()) << cells;
      set_v(streamed->rows[0].v, "b", Json("new"));
      set_v(tree->rows[0].v, "b", Json("new"));
      streamed->rows[0].v.erase("a");
      tree->rows[0].v.erase("a");
      EXPECT_EQ(streamed->to_json(), tree->to_json()) << cells;
    }
}

// Copies of a record share its cells, kept as text or made a map, and stay equal to it; a change
// to one copy is that copy's own.
TEST(TableRoundTrip, CopiedRecordsShareTheirCellsUntilOneChanges) {
  auto t = Table::from_json(R"({"properties":[{"id":"a","type":"title"}],"rows":[{"id":"r","v":{"a":"x","b":1}}]})",
                            counting_ids(), false);
  ASSERT_TRUE(t);
  for (int owned = 0; owned < 2; ++owned) {
    Row original = t->rows[0];
    if (owned) set_v(original.v, "c", Json(true));  // made a map
    Row copy = original;
    EXPECT_TRUE(copy == original);
    set_v(copy.v, "a", Json("changed"));
    copy.v.erase("b");
    EXPECT_EQ(original.get("a"), Json("x")) << owned;
    EXPECT_EQ(original.get("b"), Json(1)) << owned;
    EXPECT_EQ(copy.get("a"), Json("changed")) << owned;
    EXPECT_EQ(copy.v.count("b"), 0u) << owned;
    EXPECT_FALSE(copy == original);
    Row again = original;
    again.v["b"] = 1;  // the same value written again: equal, though no longer shared
    EXPECT_TRUE(again == original) << owned;
  }
}

// Nesting up to the limit reads, one level more does not, by either reader.
TEST(TableRoundTrip, NestingAtTheLimitReadsByBothReaders) {
  for (int extra : {-1, 0, 1}) {
    // The document object, "rows", the record and "v" are four levels; the cell brings the rest.
    const int levels = kMaxJsonDepth - 4 + extra;
    std::string cell(static_cast<size_t>(levels), '['), close(static_cast<size_t>(levels), ']');
    const std::string text =
        R"({"properties":[{"id":"a","type":"title"}],"rows":[{"id":"r","v":{"a":)" + cell + close + "}}]}";
    expect_readers_agree(text);
    EXPECT_EQ(Table::from_json(text, counting_ids(), false).has_value(), extra <= 0) << extra;
  }
}

// Generated documents cut short, with a byte changed, or with a byte inserted: wherever the text
// breaks, the streaming reader gives what the tree gives.
TEST(TableRoundTrip, StreamingReaderAgreesWithTheTreeOnDamagedTexts) {
  std::mt19937 rng(99);
  const char kBytes[] = {'"', '\\', ',', ':', '{', '}', '[', ']', '0', '-', '.', 'e', ' ', 'u', '\x80', '\x01'};
  for (int i = 0; i < 60; ++i) {
    const std::string text = random_table(rng).to_json();
    for (int k = 0; k < 20; ++k) {
      std::string bad = text;
      const std::size_t at = rng() % bad.size();
      switch (rng() % 3) {
        case 0: bad.resize(at); break;
        case 1: bad[at] = kBytes[rng() % sizeof kBytes]; break;
        default: bad.insert(bad.begin() + static_cast<std::ptrdiff_t>(at), kBytes[rng() % sizeof kBytes]); break;
      }
      expect_readers_agree(bad);
      if (HasFatalFailure()) return;
    }
  }
}
