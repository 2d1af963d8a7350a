// The records of a large document read in runs on several threads, against the one-thread reader:
// the same records, or a refusal that leaves the answer to it.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ids.h"
#include "views/table/cells.h"
#include "views/table/json_read.h"
#include "views/table/table_doc.h"

using namespace views::table::model;

namespace {

// Texts that hold the bytes the reader cuts at, and others that are hard to read.
const char* kTexts[] = {"plain", "x},{\"body\":\"y", "{\"body\":\"", "},{", "Đà Nẵng", "\\", "tab\t", ""};

// A table as the writer writes it, with `n` records whose cells and bodies hold kTexts, and where
// `nested` records hold a cell that is itself a list of objects written with those same bytes
// between them (`[{"a":1},{"body":"x"}]`).
Table generated(std::size_t n, unsigned nested_every, unsigned seed) {
  std::mt19937 rng(seed);
  Table t;
  t.properties.push_back(Prop::make("t", "Name", "title"));
  t.properties.push_back(Prop::make("n", "Qty", "number"));
  t.properties.push_back(Prop::make("x", "Note", "text"));
  t.views.push_back(ViewDef::make("Table", counting_ids()));
  for (std::size_t i = 0; i < n; ++i) {
    Row r;
    r.id = "r" + std::to_string(i);
    r.body = kTexts[rng() % 8];
    r.position = static_cast<double>(i) + (rng() % 4 == 0 ? 0.5 : 0.0);
    set_v(r.v, "t", Json(std::string(kTexts[rng() % 8]) + std::to_string(i)));
    set_v(r.v, "n", Json(static_cast<int64_t>(rng() % 1000)));
    set_v(r.v, "x", Json(kTexts[rng() % 8]));
    if (nested_every && i % nested_every == 0)
      set_v(r.v, "z", Json::array({Json{{"a", 1}}, Json{{"body", kTexts[rng() % 8]}, {"id", "q"}}}));
    t.rows.push_back(std::move(r));
  }
  return t;
}

struct Read {
  bool ok = false;
  JsonMap top;
  std::vector<RecordText> records;  // in the array's order
};

Read one_thread(std::string_view text) {
  Read r;
  r.ok = read_document(text, r.top, [&](RecordText&& rec, std::size_t i) {
    EXPECT_EQ(i, r.records.size());
    r.records.push_back(std::move(rec));
  });
  return r;
}

// The runs' records put back in the array's order; `runs_used` gets how many runs there were.
Read in_runs(std::string_view text, std::size_t runs, std::size_t* runs_used = nullptr, std::size_t threads = 3) {
  Read r;
  std::vector<std::vector<RecordText>> parts(runs);
  std::mutex m;
  std::vector<std::size_t> counts;
  r.ok = read_document_runs(
      text, r.top, runs, threads,
      [&](RecordText&& rec, std::size_t run, std::size_t i) {
        if (run >= runs || i != parts[run].size()) {
          std::lock_guard<std::mutex> lock(m);
          ADD_FAILURE() << "run " << run << " gave index " << i;
          return;
        }
        parts[run].push_back(std::move(rec));
      },
      counts);
  if (runs_used) *runs_used = counts.size();
  if (!r.ok) return r;
  EXPECT_LE(counts.size(), runs);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    EXPECT_EQ(counts[k], parts[k].size());
    for (RecordText& rec : parts[k]) r.records.push_back(std::move(rec));
  }
  return r;
}

void expect_same(const RecordText& a, const RecordText& b, std::size_t at) {
  EXPECT_EQ(a.object, b.object) << at;
  EXPECT_EQ(a.has_id, b.has_id) << at;
  EXPECT_EQ(a.id, b.id) << at;
  EXPECT_EQ(a.body, b.body) << at;
  EXPECT_EQ(a.position, b.position) << at;
  EXPECT_EQ(a.members, b.members) << at;
  for (auto [x, y] : {std::pair{&a.v, &b.v}, std::pair{&a.values, &b.values}}) {
    EXPECT_EQ(x->present, y->present) << at;
    EXPECT_EQ(x->canonical, y->canonical) << at;
    // The same bytes of the same document.
    EXPECT_EQ(x->text.data(), y->text.data()) << at;
    EXPECT_EQ(x->text.size(), y->text.size()) << at;
  }
}

// Whenever the runs read a text, the one-thread reader reads it the same way.
void expect_runs_agree(std::string_view text, std::size_t runs, std::size_t threads = 3) {
  const Read split = in_runs(text, runs, nullptr, threads);
  if (!split.ok) return;
  const Read one = one_thread(text);
  ASSERT_TRUE(one.ok) << "runs " << runs;
  EXPECT_EQ(split.top, one.top);
  ASSERT_EQ(split.records.size(), one.records.size()) << "runs " << runs;
  for (std::size_t i = 0; i < one.records.size(); ++i) {
    expect_same(split.records[i], one.records[i], i);
    if (::testing::Test::HasFailure()) return;
  }
}

// Both table readers on one text: the same table, or none from either.
void expect_tables_agree(const std::string& text) {
  auto read = Table::from_json(text, counting_ids(), false);
  auto tree = Table::from_json_tree(text, counting_ids(), false);
  ASSERT_EQ(read.has_value(), tree.has_value());
  if (!read) return;
  ASSERT_EQ(read->rows.size(), tree->rows.size());
  EXPECT_TRUE(*read == *tree);
  EXPECT_EQ(read->to_json(), tree->to_json());
}

}  // namespace

// The writer's own text is cut where asked and read exactly as one thread reads it, also where
// texts and bodies hold the bytes it is cut at.
TEST(TableRuns, WriterTextsReadInRunsAsOneThreadReadsThem) {
  const std::string text = generated(3000, 0, 1).to_json();
  // One thread reads the whole text as its share; two or three share up to sixteen runs.
  for (std::size_t threads : {1, 2, 3})
    for (std::size_t runs : {2, 3, 4, 7, 16}) {
      std::size_t used = 0;
      ASSERT_TRUE(in_runs(text, runs, &used, threads).ok) << runs;
      EXPECT_EQ(used, threads == 1 ? 1 : runs);
      expect_runs_agree(text, runs, threads);
      if (HasFailure()) return;
    }
  // Asked for more runs than records: as many as there are places to cut.
  const std::string few = generated(3, 0, 2).to_json();
  std::size_t used = 0;
  ASSERT_TRUE(in_runs(few, 50, &used).ok);
  EXPECT_EQ(used, 3u);
  expect_runs_agree(few, 50);
}

// Cuts that fall inside a record (a cell holding objects written the way records are), texts
// that are not the writer's form and damaged texts: the runs read them as one thread does, or
// refuse them.
TEST(TableRuns, CutsInsideRecordsAndDamagedTextsAreRefusedOrReadTheSame) {
  const std::string nested = generated(2000, 1, 3).to_json();
  const std::string clean = generated(2000, 0, 4).to_json();
  // One record in the middle holding a list of record-like objects that spans several cuts.
  Table spanning = generated(200, 0, 8);
  Json list = Json::array();
  for (int i = 0; i < 4000; ++i)
    list.push_back(Json{{"body", "b"}, {"id", "q" + std::to_string(i)}, {"position", i}, {"v", Json::object()}});
  set_v(spanning.rows[100].v, "z", list);
  std::vector<std::string> texts = {nested, generated(2000, 7, 5).to_json(), spanning.to_json()};
  // Damage at a quarter, the middle and near the end: a cut-off text, a stray byte, bad UTF-8,
  // a record that is not an object, a repeated key, white space the writer does not write.
  for (std::size_t at : {clean.size() / 4, clean.size() / 2, clean.size() * 9 / 10}) {
    const std::size_t record = clean.find("{\"body\"", at);
    texts.push_back(clean.substr(0, at));
    texts.push_back(clean.substr(0, at) + "x" + clean.substr(at));
    texts.push_back(clean.substr(0, at) + "\xC3" + clean.substr(at));
    texts.push_back(clean.substr(0, record) + "7," + clean.substr(record));
    texts.push_back(clean.substr(0, record) + "{\"id\":\"a\",\"id\":\"b\"}," + clean.substr(record));
    texts.push_back(clean.substr(0, record) + " \n" + clean.substr(record));
  }
  // The array somewhere else than between the columns and the views: before the columns, after
  // a large member, or no array at all.
  const std::size_t rows_at = clean.find("\"rows\":");
  const std::size_t views_at = clean.find(",\"views\":");
  const std::string rows = clean.substr(rows_at, views_at - rows_at);
  texts.push_back("{" + rows + "," + clean.substr(1, rows_at - 1) + clean.substr(views_at + 1));
  texts.push_back(clean.substr(0, rows_at) + "\"big\":" + rows.substr(7) + "," + clean.substr(rows_at));
  texts.push_back(clean.substr(0, rows_at) + "\"rowz\"" + clean.substr(rows_at + 6));
  for (const std::string& text : texts)
    for (std::size_t runs : {2, 4, 9}) {
      expect_runs_agree(text, runs);
      if (HasFailure()) return;
    }
  // Cuts inside a cell's values are refused.
  EXPECT_FALSE(in_runs(nested, 4).ok);
  EXPECT_FALSE(in_runs(texts[2], 4).ok);
}

// A table large enough to be read in runs, with records without a position in every run (they
// take their index in the whole array), damaged or not: the same table as the JSON library's.
TEST(TableRuns, LargeTablesReadAsTheTreeReadsThem) {
  std::string text = generated(30000, 0, 6).to_json();
  ASSERT_GT(text.size(), std::size_t{2} << 20);  // read in runs
  for (std::size_t at = text.size() / 10; at < text.size(); at += text.size() / 5) {
    const std::size_t p = text.find(",\"position\":", text.find("{\"body\"", at));
    text.erase(p, text.find(',', p + 1) - p);
  }
  expect_tables_agree(text);
  if (HasFailure()) return;
  const std::string damaged[] = {text.substr(0, text.size() * 3 / 4),
                                 text.substr(0, text.size() / 2) + "\x01" + text.substr(text.size() / 2)};
  for (const std::string& t : damaged) {
    expect_tables_agree(t);
    EXPECT_FALSE(Table::from_json(t, counting_ids(), false));
  }
  // Nested cells everywhere: the one-thread reader's table.
  expect_tables_agree(generated(20000, 1, 7).to_json());
}
