// The local store on a workspace of 5,000 items of 20 KB in 500 folders, in a real file:
// opening, the sidebar listing, saving an item (median and p99), the searchable texts of a space
// and emptying a trash of 1,000 entries; beside them what one durable write costs on this disk.
#include "store/store.h"
#include "store/queries.h"
#include "tests/support/store_access.h"
#include "workspace.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::page_text;

constexpr size_t kItemBytes = 20 * 1024;

void exec(Store& s, const char* sql) { sqlite3_exec(test_connection(s), sql, nullptr, nullptr, nullptr); }

int page_size(Store& s) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(test_connection(s), "PRAGMA page_size", -1, &st, nullptr);
  int size = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
  sqlite3_finalize(st);
  return size;
}

// One workspace for the whole run, built once in a transaction of our own.
struct Workspace : bench::TempStore {
  std::vector<std::string> items;

  Workspace() {
    items = bench::fill_workspace(*store, space, kItemBytes);
    store->checkpoint();
    ::sync();  // the build's writes are on disk before anything is timed
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_Open(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    std::string error;
    auto s = Store::open_in(w.dir.string(), error);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_TreeListing(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    auto folders = w.store->folders(w.space);
    auto items = w.store->items(w.space);
    benchmark::DoNotOptimize(folders.data());
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["rows"] = static_cast<double>(w.store->items(w.space).size() + w.store->folders(w.space).size());
  state.counters["page_size"] = static_cast<double>(page_size(*w.store));
  state.counters["file_MB"] = static_cast<double>(fs::file_size(w.dir / "vornic.db")) / (1 << 20);
}
BENCHMARK(BM_TreeListing)->Unit(benchmark::kMillisecond);

// The engine's own share of the listing: the same two statements stepped to the end with no
// column read, the floor under BM_TreeListing.
void BM_TreeListingStatementsOnly(benchmark::State& state) {
  auto& w = workspace();
  const std::string dead = std::string(store::dead_cte) + " ";
  const std::string sqls[] = {dead +
                                  "SELECT id, space_id, parent_id, name, position FROM folder WHERE space_id = ?1 AND "
                                  "id NOT IN dead ORDER BY position, name",
                              dead +
                                  "SELECT id, space_id, folder_id, kind, title, position, updated_at FROM item WHERE "
                                  "space_id = ?1 AND deleted_at IS NULL AND (folder_id IS NULL OR folder_id NOT IN "
                                  "dead) ORDER BY position"};
  for (auto _ : state) {
    for (const auto& sql : sqls) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(test_connection(*w.store), sql.c_str(), -1, &st, nullptr);
      sqlite3_bind_text(st, 1, w.space.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_finalize(st);
    }
  }
}
BENCHMARK(BM_TreeListingStatementsOnly)->Unit(benchmark::kMillisecond);

struct Percentiles {
  std::vector<double> ms;
  void report(benchmark::State& state, const std::string& prefix) {
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "median_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters[prefix + "max_ms"] = ms.back();
  }
};

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Saves random items as the shell does: each save is followed, once idle, by a checkpoint (timed
// apart, outside the save).
void BM_SaveItem(benchmark::State& state) {
  auto& w = workspace();
  std::mt19937 rng(7);
  Percentiles save, checkpoint;
  int n = 0;
  for (auto _ : state) {
    const std::string& id = w.items[rng() % w.items.size()];
    std::string source = page_text(100000 + n++, kItemBytes);
    auto t0 = std::chrono::steady_clock::now();
    auto saved = w.store->save_item(id, source);
    save.ms.push_back(ms_since(t0));
    benchmark::DoNotOptimize(saved);
    state.PauseTiming();
    t0 = std::chrono::steady_clock::now();
    w.store->checkpoint();
    checkpoint.ms.push_back(ms_since(t0));
    state.ResumeTiming();
  }
  save.report(state, "");
  checkpoint.report(state, "ckpt_");
}
BENCHMARK(BM_SaveItem)->Unit(benchmark::kMillisecond)->Iterations(1000);

// The same when the shell never checkpoints: the log grows until its cap.
void BM_SaveItemNoCheckpoint(benchmark::State& state) {
  auto& w = workspace();
  std::mt19937 rng(8);
  Percentiles save;
  int n = 0;
  for (auto _ : state) {
    const std::string& id = w.items[rng() % w.items.size()];
    std::string source = page_text(200000 + n++, kItemBytes);
    auto t0 = std::chrono::steady_clock::now();
    auto saved = w.store->save_item(id, source);
    save.ms.push_back(ms_since(t0));
    benchmark::DoNotOptimize(saved);
  }
  save.report(state, "");
  w.store->checkpoint();
}
BENCHMARK(BM_SaveItemNoCheckpoint)->Unit(benchmark::kMillisecond)->Iterations(1000);

// What the disk itself gives: writing 32 KB in place and waiting for it to be on disk, the
// least that a durable save can cost.
void BM_DiskSync(benchmark::State& state) {
  auto& w = workspace();
  std::string path = (w.dir / "sync-probe").string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  std::string block(32768, 'x');
  for (int i = 0; i < 64; ++i)
    if (::pwrite(fd, block.data(), block.size(), i * 32768) < 0) break;
  ::fsync(fd);
  Percentiles sync;
  int n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool ok = ::pwrite(fd, block.data(), block.size(), (n++ % 64) * 32768) >= 0;
    ok = ::fdatasync(fd) == 0 && ok;
    sync.ms.push_back(ms_since(t0));
    benchmark::DoNotOptimize(ok);
  }
  ::close(fd);
  ::unlink(path.c_str());
  sync.report(state, "");
}
BENCHMARK(BM_DiskSync)->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_Texts(benchmark::State& state) {
  auto& w = workspace();
  size_t hits = 0;
  for (auto _ : state) {
    auto texts = w.store->texts(w.space);
    hits = 0;
    for (const auto& [id, text] : texts) hits += text.find("budget review idea") != std::string::npos;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["items"] = static_cast<double>(w.store->texts(w.space).size());
}
BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);

// Fills the trash with 900 items and 100 folders (each holding one more item); the entries in
// the order the shell purges them: items first, then folders.
std::vector<Trashed> fill_trash(Workspace& w) {
  exec(*w.store, "BEGIN");
  for (int i = 0; i < 900; ++i) {
    auto id = w.store->create_item(w.space, std::nullopt, "note", page_text(i, kItemBytes));
    w.store->trash(*id, false);
  }
  for (int f = 0; f < 100; ++f) {
    auto folder = w.store->create_folder(w.space, std::nullopt, "Gone");
    w.store->create_item(w.space, folder, "note", page_text(f, kItemBytes));
    w.store->trash(*folder, true);
  }
  exec(*w.store, "COMMIT");
  auto entries = w.store->trashed(w.space);
  std::stable_partition(entries.begin(), entries.end(), [](const Trashed& t) { return !t.is_folder; });
  return entries;
}

// Emptying that trash with one purge (and one commit) per entry.
void BM_EmptyTrash(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    state.PauseTiming();
    auto entries = fill_trash(w);
    state.ResumeTiming();
    for (const auto& e : entries) w.store->purge(e.id, e.is_folder);
    benchmark::DoNotOptimize(entries.size());
  }
}
BENCHMARK(BM_EmptyTrash)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same in one transaction, as the shell empties the trash.
void BM_EmptyTrashAtOnce(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    state.PauseTiming();
    auto entries = fill_trash(w);
    state.ResumeTiming();
    benchmark::DoNotOptimize(w.store->purge_all(entries));
  }
}
BENCHMARK(BM_EmptyTrashAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
