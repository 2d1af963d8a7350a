// The table view at scale: one cell commit end to end on 100,000 records × 10 columns with two
// filters and two sort keys (set, JSON, store, re-order), with a value of the same length and of
// another length, beside SQLite's own UPDATE of one cell
// of the same records with its file synced; a sort chosen from a column's menu, write and frame
// included (the shell's idle copy of the store's log runs between them, untimed, and is timed on
// its own); a block paste of 1,000 × 5 cells and its undo, the memory of 100 whole-table undo
// steps, and one painted frame in the middle of 1,000 and of 100,000 records with an open
// drop-down of 500 options.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "render/fonts.h"
#include "render/image.h"
#include "render/sk_painter.h"
#include "store/store.h"
#include "views/table/table_view.h"

using namespace views::table;
using model::Row;

namespace {

Fonts& fonts() {
  static Fonts f;
  return f;
}

// A store in a fresh temporary folder with one table item.
struct Bench {
  std::string dir, id;
  std::optional<Store> store;
  Bench() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-bench-table-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::string err;
    store = Store::open_in(dir, err);
    id = *store->create_item(store->current_space()->id, std::nullopt, "db", "Bench");
  }
  ~Bench() {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  ViewCtx ctx() { return ViewCtx{fonts(), *store, id}; }
};

// Records of ten columns: title, number, select (opts options), date, checkbox and five texts.
Table make_table(size_t rows, size_t opts) {
  std::mt19937 rng(7);
  Table t;
  t.properties.push_back(Prop::make("t", "Name", "title"));
  t.properties.push_back(Prop::make("n", "Qty", "number"));
  Prop s = Prop::make("s", "Status", "select");
  for (size_t i = 0; i < opts; ++i)
    s.options.push_back({"o" + std::to_string(i), "Option " + std::to_string(i), "blue"});
  t.properties.push_back(s);
  t.properties.push_back(Prop::make("d", "Due", "date"));
  t.properties.push_back(Prop::make("c", "Ok", "checkbox"));
  for (int k = 0; k < 5; ++k) t.properties.push_back(Prop::make("x" + std::to_string(k), "Note", "text"));
  const char* words[] = {"Đà Nẵng", "alpha", "Beta", "gamma ray", "Huế", "delta", "Tiếng Việt", "omega"};
  t.rows.reserve(rows);
  for (size_t i = 0; i < rows; ++i) {
    Row r;
    r.id = "r" + std::to_string(i);
    r.position = static_cast<double>(i);
    r.v["t"] = std::string(words[rng() % 8]) + " " + std::to_string(rng() % 1000);
    r.v["n"] = static_cast<int64_t>(rng() % 10000);
    r.v["s"] = "o" + std::to_string(rng() % opts);
    char d[16];
    std::snprintf(d, sizeof d, "2024-%02u-%02u", static_cast<unsigned>(1 + rng() % 12),
                  static_cast<unsigned>(1 + rng() % 28));
    r.v["d"] = d;
    r.v["c"] = rng() % 2 == 0;
    for (int k = 0; k < 5; ++k) r.v["x" + std::to_string(k)] = std::string(words[rng() % 8]);
    t.rows.push_back(std::move(r));
  }
  model::ViewDef v;
  v.id = "v";
  v.extra["filters"] = model::Json::array(
      {{{"pid", "n"}, {"op", "gt"}, {"value", 1000}}, {{"pid", "t"}, {"op", "contains"}, {"value", "a"}}});
  v.sort = {{"s", false}, {"t", true}};
  t.views.push_back(v);
  return t;
}

// The large table as the shell opens it: written to the item's data record, then read back.
TableView& big_view(Bench& b) {
  static std::unique_ptr<TableView> v = [&] {
    b.store->set_data(b.id, make_table(100000, 5).to_json());
    ViewCtx c = b.ctx();
    std::unique_ptr<View> opened = open_table("Bench", c);
    auto view = std::unique_ptr<TableView>(static_cast<TableView*>(opened.release()));
    view->resize(1280, 860);
    return view;
  }();
  return *v;
}

long rss_kb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The shell's idle step, a while after a write: the store's log copied into the database file.
// The benchmarks of single changes run it between their runs, outside the timing, as the shell
// runs it between the user's actions.
void idle_log_copy(benchmark::State& st, Store& store) {
  st.PauseTiming();
  store.checkpoint();
  st.ResumeTiming();
}

// Commits the value `value(i)` into one cell of the big table, i counting the commits from 1.
template <class Value>
void cell_commits(benchmark::State& st, Value value) {
  Bench b;
  TableView& v = big_view(b);
  ViewCtx c = b.ctx();
  int i = 0;
  for (auto _ : st) {
    v.sel = std::pair<size_t, size_t>{10, 1};
    v.type_text(c, value(++i));
    v.key(c, "Enter", {});
    idle_log_copy(st, *b.store);
  }
  st.counters["visible"] = static_cast<double>(v.vis_rows.size());
}

void BM_CellCommit(benchmark::State& st) {
  cell_commits(st, [](int i) { return std::to_string(2000 + i % 5000); });
}
BENCHMARK(BM_CellCommit)->Unit(benchmark::kMillisecond)->Iterations(50);

// The same with values of changing length (7, then 12345, ...), as typing a longer or shorter
// text makes them: every byte after the cell moves, and the engine writes the whole record again
// instead of only its changed pages.
void BM_CellCommitNewLength(benchmark::State& st) {
  cell_commits(st, [](int i) { return std::string(i % 2 ? "7" : "12345"); });
}
BENCHMARK(BM_CellCommitNewLength)->Unit(benchmark::kMillisecond)->Iterations(50);

// Opening the stored 100,000-record table to its first painted frame, as the shell does it: the
// data record read from the store, the table read from it, the order, one frame; with the heap
// that the open view holds.
void BM_OpenToFirstFrame(benchmark::State& st) {
  Bench b;
  Table t = make_table(100000, 5);
  t.views[0].extra["filters"] = model::Json::array();
  t.views[0].sort.clear();
  b.store->set_data(b.id, t.to_json());
  render::Image frame(1280, 860);
  render::ImageMap images;
  double heap_mb = 0;
  for (auto _ : st) {
    const double before = static_cast<double>(mallinfo2().uordblks);
    ViewCtx c = b.ctx();
    std::unique_ptr<View> v = open_table("Bench", c);
    v->resize(1016, 800);
    SkPainter p(frame, fonts(), images, 1);
    v->paint(c, p, true);
    fonts().end_frame();
    heap_mb = (static_cast<double>(mallinfo2().uordblks) - before) / (1024.0 * 1024.0);
    st.PauseTiming();
    v.reset();
    st.ResumeTiming();
  }
  st.counters["view_heap_MB"] = heap_mb;
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The peer of a cell commit: one UPDATE of one cell of the same 100,000 records held as an SQL
// table, committed with the file synced, in SQLite's default rollback journal and in the
// write-ahead log our store uses (both with synchronous FULL).
void BM_PeerUpdateWithFsync(benchmark::State& st) {
  Bench b;
  const Table t = make_table(100000, 5);
  const std::string path = b.dir + "/peer.db";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, st.range(0) ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL" : "PRAGMA synchronous = FULL",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT, qty INTEGER, status TEXT, due TEXT, ok INTEGER,"
               " x0 TEXT, x1 TEXT, x2 TEXT, x3 TEXT, x4 TEXT); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  for (const Row& r : t.rows) {
    sqlite3_bind_text(ins, 1, r.id.c_str(), -1, SQLITE_TRANSIENT);
    int k = 2;
    for (const char* c : {"t", "n", "s", "d", "c", "x0", "x1", "x2", "x3", "x4"}) {
      const Json v = r.get(c);
      if (v.is_string()) sqlite3_bind_text(ins, k, v.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
      else if (v.is_boolean()) sqlite3_bind_int(ins, k, v.get<bool>());
      else sqlite3_bind_int64(ins, k, v.get<int64_t>());
      ++k;
    }
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v2(db, "UPDATE t SET qty = ? WHERE id = ?", -1, &up, nullptr);
  int i = 0;
  for (auto _ : st) {
    sqlite3_bind_int(up, 1, 2000 + (++i % 5000));
    sqlite3_bind_text(up, 2, "r10", -1, SQLITE_STATIC);
    if (sqlite3_step(up) != SQLITE_DONE) st.SkipWithError("update failed");
    sqlite3_reset(up);
  }
  sqlite3_finalize(up);
  sqlite3_close(db);
}
BENCHMARK(BM_PeerUpdateWithFsync)->ArgName("wal")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

// A sort chosen from a column's menu, as the pointer does it: a press on the header opens the
// menu, a press on its sort entry sorts (undo step, JSON text, store, order), then one frame.
bool menu_sort(TableView& v, ViewCtx& c, size_t col, bool desc) {
  const float hx = v.col_x(col).first + v.col_w(col) / 2;
  v.pointer_down(c, hx, 65, false, 1);
  v.pointer_up(c, hx, 65);
  if (!v.menu) return false;
  size_t k = 0;
  while (k < v.menu->entries.size() &&
         !(v.menu->entries[k].action.kind == Act::SortBy && v.menu->entries[k].action.desc == desc))
    ++k;
  const float y = v.menu->y + 4 + kEntryH * (static_cast<float>(k) + 0.5f);
  v.pointer_down(c, v.menu->x + 20, y, false, 1);
  v.pointer_up(c, v.menu->x + 20, y);
  static render::Image frame(1280, 860);
  static render::ImageMap images;
  SkPainter p(frame, fonts(), images, 1);
  v.paint(c, p, true);
  fonts().end_frame();
  return true;
}

// The direction alternates, so every run changes the view; the records stay as they are, so
// the order works out only what the new sort needs.
void BM_MenuSort(benchmark::State& st) {
  Bench b;
  TableView& v = big_view(b);
  ViewCtx c = b.ctx();
  const size_t col = static_cast<size_t>(st.range(0));  // 0: the title (text), 1: a number column
  bool desc = false;
  for (auto _ : st) {
    if (!menu_sort(v, c, col, desc)) {
      st.SkipWithError("no column menu");
      return;
    }
    desc = !desc;
    idle_log_copy(st, *b.store);
  }
  st.counters["undo"] = static_cast<double>(v.undo.size());
}
BENCHMARK(BM_MenuSort)->ArgName("col")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same sort right after a title changed (untimed, as a commit before it): the view filters by
// the title, so nothing the order kept holds any more, and every record is filtered and keyed
// again.
void BM_MenuSortAfterEdit(benchmark::State& st) {
  Bench b;
  TableView& v = big_view(b);
  ViewCtx c = b.ctx();
  const size_t col = static_cast<size_t>(st.range(0));
  bool desc = false;
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    v.sel = std::pair<size_t, size_t>{10, 0};
    v.type_text(c, "Tiếng Việt " + std::to_string(++i % 1000));
    v.key(c, "Enter", {});
    b.store->checkpoint();
    st.ResumeTiming();
    if (!menu_sort(v, c, col, desc)) {
      st.SkipWithError("no column menu");
      return;
    }
    desc = !desc;
    idle_log_copy(st, *b.store);
  }
}
BENCHMARK(BM_MenuSortAfterEdit)->ArgName("col")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first commit of a freshly opened view, before anything is kept from earlier writes.
void BM_FirstCellCommit(benchmark::State& st) {
  Bench b;
  ViewCtx c = b.ctx();
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto v = std::make_unique<TableView>(make_table(100000, 5), "Bench");
    v->refresh(false);
    v->resize(1280, 860);
    v->sel = std::pair<size_t, size_t>{10, 1};
    st.ResumeTiming();
    v->type_text(c, std::to_string(2000 + (++i % 5000)));
    v->key(c, "Enter", {});
    st.PauseTiming();
    v.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_FirstCellCommit)->Unit(benchmark::kMillisecond)->Iterations(5);

// The parts of a commit: the JSON text, the store's write and the re-order.
void BM_CommitJson(benchmark::State& st) {
  Bench b;
  TableView& v = big_view(b);
  size_t bytes = 0;
  for (auto _ : st) bytes = v.table.to_json().size();
  st.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
void BM_CommitStore(benchmark::State& st) {
  Bench b;
  const std::string text = big_view(b).table.to_json();
  for (auto _ : st) {
    b.store->set_data(b.id, text);
    idle_log_copy(st, *b.store);
  }
}
// The store's write alone of the whole table when its length changed (a cell's value of another
// length): the engine writes every page of the value again and syncs the log.
void BM_CommitStoreNewLength(benchmark::State& st) {
  Bench b;
  std::string text = big_view(b).table.to_json();
  const std::string longer = text + " ";
  int i = 0;
  for (auto _ : st) {
    b.store->set_data(b.id, (++i % 2) ? longer : text);
    idle_log_copy(st, *b.store);
  }
}
// The idle step's copy of the log after one write of the whole table: how long it holds the loop.
void BM_IdleLogCopy(benchmark::State& st) {
  Bench b;
  const std::string text = big_view(b).table.to_json();
  for (auto _ : st) {
    st.PauseTiming();
    b.store->set_data(b.id, text);
    st.ResumeTiming();
    b.store->checkpoint();
  }
}
void BM_CommitOrder(benchmark::State& st) {
  Bench b;
  TableView& v = big_view(b);
  for (auto _ : st) v.refresh(true);
}
BENCHMARK(BM_CommitJson)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_CommitStore)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CommitStoreNewLength)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_IdleLogCopy)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CommitOrder)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BlockPasteAndUndo(benchmark::State& st) {
  Bench b;
  TableView& v = big_view(b);
  ViewCtx c = b.ctx();
  std::string block;
  for (int r = 0; r < 1000; ++r) {
    for (int k = 0; k < 5; ++k) block += (k ? "\t" : "") + std::to_string(r * 5 + k + 1001);
    block += "\n";
  }
  for (auto _ : st) {
    v.sel = std::pair<size_t, size_t>{0, 0};
    v.paste_cells(c, block);
    v.command(c, "undo");
  }
}
BENCHMARK(BM_BlockPasteAndUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

// Memory held by 100 whole-table steps (sort changes) of the 100,000-record table.
void BM_HundredWholeSteps(benchmark::State& st) {
  Bench b;
  for (auto _ : st) {
    st.PauseTiming();
    auto v = std::make_unique<TableView>(make_table(100000, 5), "Bench");
    v->refresh(false);
    ViewCtx c = b.ctx();
    c.id.clear();  // measure the steps, not the store
    const long before = rss_kb();
    st.ResumeTiming();
    for (int k = 0; k < 100; ++k) v->act(c, Act::of(Act::SortBy, "n", "", k % 2 == 1));
    st.PauseTiming();
    st.counters["steps_MB"] = static_cast<double>(rss_kb() - before) / 1024;
    st.counters["undo"] = static_cast<double>(v->undo.size());
    v.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_HundredWholeSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame scrolled to the middle with the drop-down of a 500-option cell open.
void BM_Frame(benchmark::State& st) {
  Bench b;
  const size_t rows = static_cast<size_t>(st.range(0));
  TableView v(make_table(rows, 500), "Bench");
  v.table.views[0].extra["filters"] = model::Json::array();
  v.refresh(false);
  v.resize(1280, 860);
  ViewCtx c = b.ctx();
  v.scroll_by(0, 34.0f * static_cast<float>(rows / 2));
  v.sel = std::pair<size_t, size_t>{rows / 2 + 3, 2};
  v.key(c, "Enter", {});
  render::Image frame(1280, 860);
  render::ImageMap images;
  for (auto _ : st) {
    SkPainter p(frame, fonts(), images, 1);
    v.paint(c, p, true);
    fonts().end_frame();
  }
  st.counters["drop_items"] = static_cast<double>(v.drop_items().size());
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
