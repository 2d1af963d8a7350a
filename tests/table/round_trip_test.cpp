/*
 * Builds pseudo-random tables from one fixed seed, writes each as JSON, reads it back and compares
 * table, text and row order. Cells and extra members come from a recursive value generator, which
 * the table builder calls while it fills columns, views and rows. Both draw from the same random
 * sequence, so adding or moving one draw changes the tables that follow it.
 */
#include <gtest/gtest.h>

#include <random>

#include "ids.h"
#include "views/table/row_order.h"
#include "views/table/table_doc.h"

using namespace views::table::model;

namespace {

const char* kTypes[] = {"text", "number", "select", "multi",    "date", "checkbox",
                        "url",  "files",  "person", "relation", "odd"};
const char* kWords[] = {"", "a", "Đà Nẵng", "x\"y", "tab\tnl\n", "\\", "émoji 😀", "zz"};

// Containers are possible only at depths 0 to 2; a value at depth 3 draws from the five scalar
// cases, which ends the recursion.
Json random_value(std::mt19937& rng, int depth = 0) {
  switch (rng() % (depth > 2 ? 5 : 7)) {
    case 0: return static_cast<int64_t>(rng() % 2000) - 1000;
    // Dividing by 64 gives an exact binary fraction with at most six decimals, so equality after
    // reading is a fair demand.
    case 1: return (rng() % 100000) / 64.0;
    case 2: return kWords[rng() % 8];
    case 3: return rng() % 2 == 0;
    // Gives 2^64 - 1 down to 2^64 - 3, beyond int64_t, so the unsigned type has to survive.
    case 4: return 18446744073709551615ull - rng() % 3;
    case 5: {
      Json a = Json::array();
      for (unsigned i = rng() % 4; i > 0; --i) a.push_back(random_value(rng, depth + 1));
      return a;
    }
    default: {
      Json o = Json::object();
      // A repeated key overwrites the earlier value, so the object may end up smaller than drawn.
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
    // Runs one past the last column, so rows may also hold a value for an undeclared property.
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
    // View 0 exists in each table, since at least one view is drawn.
    EXPECT_EQ(order(*back, 0), order(t, 0));
  }
}
