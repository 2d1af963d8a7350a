// A 100,000-row table with two filters and two sort keys: one cell change, the re-order, both
// together, and the JSON write, beside SQLite ordering the same rows in memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <random>
#include "views/table/cells.h"
#include "views/table/row_order.h"

using namespace views::table::model;

// Seeding the generator with a constant gives the same rows on each run of the same build, so
// timings can be compared between runs.
static Table make_table() {
  std::mt19937 rng(5);
  Table t;
  t.properties.push_back(Prop::make("t", "Name", "title"));
  t.properties.push_back(Prop::make("n", "Num", "number"));
  Prop s = Prop::make("s", "Status", "select");
  // Option ids run from "o0" to "o4". A row's "s" cell holds such an id, not the "Opt" name, and
  // BM_Sqlite reads the digit back out of it.
  for (int i = 0; i < 5; ++i) s.options.push_back({"o" + std::to_string(i), "Opt " + std::to_string(i), "gray"});
  t.properties.push_back(s);
  t.properties.push_back(Prop::make("d", "Date", "date"));
  const char* words[] = {"Đà Nẵng", "alpha", "Beta", "gamma ray", "Huế", "delta", "Tiếng Việt", "omega"};
  for (int i = 0; i < 100000; ++i) {
    Row r;
    r.id = "r" + std::to_string(i);
    r.position = i;
    r.v["t"] = std::string(words[rng() % 8]) + " " + std::to_string(rng() % 1000);
    // Values run from 0 to 9999, so the filter "gt 1000" passes 1001 to 9999, about nine rows in
    // ten.
    r.v["n"] = static_cast<int64_t>(rng() % 10000);
    r.v["s"] = "o" + std::to_string(rng() % 5);
    char d[16];
    // Days stop at 28, so each date exists in any month, February included.
    snprintf(d, sizeof d, "2024-%02u-%02u", static_cast<unsigned>(1 + rng() % 12),
             static_cast<unsigned>(1 + rng() % 28));
    r.v["d"] = d;
    t.rows.push_back(r);
  }
  ViewDef v;
  v.id = "v";
  v.extra["filters"] =
      Json::array({{{"pid", "n"}, {"op", "gt"}, {"value", 1000}}, {{"pid", "t"}, {"op", "contains"}, {"value", "a"}}});
  // The flag marks a descending key: "s" ascends and "t" descends, matching the ORDER BY in
  // BM_Sqlite.
  v.sort = {{"s", false}, {"t", true}};
  t.views.push_back(v);
  return t;
}

// Built on the first call and then shared by reference, so a cell written by one benchmark stays
// written for the next. Benchmarks that alter the view work on a copy.
static Table& table() {
  static Table t = make_table();
  return t;
}

static void BM_SetCell(benchmark::State& st) {
  Table& t = table();
  int i = 0;
  for (auto _ : st) {
    ++i;
    set_v(t.rows[static_cast<size_t>(i % 100000)].v, "n", Json(int64_t(i)));
  }
}
static void BM_Order(benchmark::State& st) {
  Table& t = table();
  for (auto _ : st) benchmark::DoNotOptimize(order(t, 0));
}
// One cell change followed by the re-order: a record's title (a filtered and sorted column) flips
// between its own text and another, so every run changes one cell and the table stays the same.
static void BM_ChangeAndOrder(benchmark::State& st) {
  Table& t = table();
  Row& r = t.rows[4242];
  // A copy rather than a reference, because the loop overwrites this very cell.
  const Json own = r.v.at("t");
  bool flip = false;
  for (auto _ : st) {
    flip = !flip;
    set_v(r.v, "t", flip ? Json("Đà Nẵng 7") : own);
    benchmark::DoNotOptimize(order(t, 0));
  }
  // After an odd number of iterations the cell holds the other text, so the row's own title is put
  // back for the benchmarks that follow.
  set_v(r.v, "t", own);
}
static void BM_ToJson(benchmark::State& st) {
  Table& t = table();
  for (auto _ : st) benchmark::DoNotOptimize(t.to_json());
}
// Loading the rows happens before the loop, so only stepping the query and collecting the row
// indexes is timed.
static void BM_Sqlite(benchmark::State& st) {
  Table& t = table();
  sqlite3* db;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE r(i INTEGER, pos REAL, t TEXT, n REAL, s INTEGER, d TEXT)", 0, 0, 0);
  sqlite3_exec(db, "BEGIN", 0, 0, 0);
  sqlite3_stmt* ins;
  sqlite3_prepare_v2(db, "INSERT INTO r VALUES(?,?,?,?,?,?)", -1, &ins, 0);
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const Row& r = t.rows[i];
    sqlite3_bind_int64(ins, 1, i);
    sqlite3_bind_double(ins, 2, r.position);
    // Text is folded once at load time, so the query filters and sorts on ready keys.
    std::string f = fold(r.v.at("t").get<std::string>());
    sqlite3_bind_text(ins, 3, f.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 4, r.v.at("n").get<double>());
    // Takes the digit of the option id as the sort key: "o3" gives 3. This holds only while ids
    // have a single digit.
    sqlite3_bind_int(ins, 5, r.v.at("s").get<std::string>()[1] - '0');
    // The string is a temporary that dies with this statement, so SQLite must take its own copy.
    sqlite3_bind_text(ins, 6, r.v.at("d").get<std::string>().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", 0, 0, 0);
  sqlite3_stmt* q;
  // Ties on both keys fall back to pos, the row's place in the table, which makes the order fully
  // determined.
  sqlite3_prepare_v2(db, "SELECT i FROM r WHERE n > 1000 AND instr(t, 'a') > 0 ORDER BY s ASC, t DESC, pos", -1, &q, 0);
  for (auto _ : st) {
    std::vector<int64_t> out;
    while (sqlite3_step(q) == SQLITE_ROW) out.push_back(sqlite3_column_int64(q, 0));
    // Rewinds the statement so that the next iteration runs the whole query again.
    sqlite3_reset(q);
    benchmark::DoNotOptimize(out);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
}
BENCHMARK(BM_SetCell);
BENCHMARK(BM_Order)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeAndOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite)->Unit(benchmark::kMillisecond);
static void BM_FilterOnly(benchmark::State& st) {
  // A copy, since clearing the sort keys on the shared table would change what later benchmarks
  // measure.
  Table t = table();
  t.views[0].sort.clear();
  for (auto _ : st) benchmark::DoNotOptimize(order(t, 0));
}
static void BM_SortOnly(benchmark::State& st) {
  Table t = table();
  t.views[0].extra["filters"] = Json::array();
  for (auto _ : st) benchmark::DoNotOptimize(order(t, 0));
}
static void BM_SortSelectOnly(benchmark::State& st) {
  Table t = table();
  t.views[0].extra["filters"] = Json::array();
  // Drops the "t" key and leaves "s", whose five values put roughly 20,000 rows in each tie.
  t.views[0].sort.pop_back();
  for (auto _ : st) benchmark::DoNotOptimize(order(t, 0));
}
BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSelectOnly)->Unit(benchmark::kMillisecond);
static void BM_OrderParsed(benchmark::State& st) {
  // The round trip through JSON runs once, untimed; the loop then orders the parsed table, for
  // comparison with BM_Order on the table built in place.
  Table t = *Table::from_json(
      table().to_json(), [] { return std::string("abcdef012345"); }, false);
  for (auto _ : st) benchmark::DoNotOptimize(order(t, 0));
}
BENCHMARK(BM_OrderParsed)->Unit(benchmark::kMillisecond);
