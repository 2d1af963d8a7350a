/*
 * Builds one table from awkward strings and JSON values and checks that its to_json() text equals
 * what dump_json() gives for a Json object assembled from the same records. by_library is the
 * reference side: it goes through the to_json() of the single properties, views and rows. The
 * random draws come from a fixed seed, so a mismatch shows up again on the next run.
 */
#include <gtest/gtest.h>

#include <random>

#include "views/table/json_text.h"

using namespace views::table::model;

namespace {
// The document as the library writes it from its records.
std::string by_library(const Table& t) {
  Json o = Json::object();
  Json props = Json::array(), views = Json::array(), rows = Json::array();
  for (const auto& p : t.properties) props.push_back(p.to_json());
  for (const auto& v : t.views) views.push_back(v.to_json());
  for (const auto& r : t.rows) rows.push_back(r.to_json());
  o["properties"] = props;
  o["views"] = views;
  o["rows"] = rows;
  // emplace leaves a key that is already there alone, so an extra entry named "rows" would not
  // replace the array set above.
  for (const auto& [k, v] : t.extra) o.get_ref<JsonMap&>().emplace(k, v);
  return dump_json(o);
}
}  // namespace

TEST(TableJsonText, WritesWhatTheLibraryWrites) {
  const std::string texts[] = {"plain",
                               "Tiếng Việt",
                               "quote \" back \\ slash",
                               "tab\tnl\ncr\r\x01\x1f\x7f",
                               "bad \xff byte",
                               "cut \xe1\xba",
                               "surrogate \xed\xa0\x80",
                               "emoji 😀",
                               "",
                               "overlong \xc0\xaf",
                               "max \xf4\x8f\xbf\xbf",
                               "past \xf4\x90\x80\x80"};
  const Json values[] = {Json(),
                         true,
                         false,
                         0,
                         -7,
                         18446744073709551615ull,
                         2.5,
                         1e16,
                         -0.0,
                         0.1,
                         Json::array({1, "a", Json::array()}),
                         Json::object({{"z", 1}, {"a", {{"b", nullptr}}}})};
  Table t;
  t.properties.push_back(Prop::make("t", "Name", "title"));
  t.extra["zz"] = "kept";
  t.extra["aa"] = Json::array({"x"});
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) {
    Row r;
    r.id = texts[rng() % std::size(texts)];
    r.body = texts[rng() % std::size(texts)];
    // Mixes fractional, huge and whole positions. 7 is tested first, so i = 77 gives 38.5 while i
    // = 11 gives 1e17.
    r.position = i % 7 == 0 ? 0.5 * i : i % 11 == 0 ? 1e17 : i;
    for (int k = 0; k < 4; ++k) r.v[texts[rng() % std::size(texts)]] = values[rng() % std::size(values)];
    if (i % 5 == 0) r.v["s"] = texts[rng() % std::size(texts)];
    if (i % 13 == 0) r.extra["values"] = 1;
    t.rows.push_back(r);
  }
  // JSON has no NaN, so both sides have to agree on what they write in its place.
  t.rows.push_back(Row{"nan", {}, "", std::nan(""), {}});
  EXPECT_EQ(t.to_json(), by_library(t));
}
