#pragma once
// The benchmarks' workspace: 500 folders (50 at the top, 450 below them) holding 5,000 notes of
// generated text, built in one transaction.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/store.h"
#include "tests/support/store_access.h"

namespace bench {

// A store in a fresh temporary folder with its first space; the folder goes with it.
struct TempStore {
  std::filesystem::path dir;
  std::optional<Store> store;
  std::string space;

  TempStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    std::string error;
    store = Store::open_in(dir.string(), error);
    if (!store) throw std::runtime_error(error);
    space = store->current_space()->id;
  }
  ~TempStore() {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;
};

constexpr int kFolders = 500;
constexpr int kItems = 5000;

// A Markdown page of exactly `bytes` bytes: a heading and words, the same for the same n.
inline std::string page_text(int n, size_t bytes) {
  std::string s = "# Page " + std::to_string(n) + "\n\n";
  static const char* words[] = {"plan", "notes", "meeting", "budget", "draft", "review", "idea"};
  std::mt19937 rng(static_cast<unsigned>(n));
  while (s.size() < bytes) {
    s += words[rng() % 7];
    s += (rng() % 12 == 0) ? ".\n" : " ";
  }
  s.resize(bytes);
  return s;
}

// Fills the space with the folders and notes of `item_bytes` each, item i in folder i % 500;
// the ids of the notes in the order they were made.
inline std::vector<std::string> fill_workspace(Store& store, const std::string& space, size_t item_bytes) {
  sqlite3_exec(test_connection(store), "BEGIN", nullptr, nullptr, nullptr);
  std::vector<std::string> folders;
  for (int f = 0; f < kFolders; ++f) {
    std::optional<std::string> parent;
    if (f >= 50) parent = folders[f % 50];
    folders.push_back(*store.create_folder(space, parent, "Folder " + std::to_string(f)));
  }
  std::vector<std::string> items;
  for (int i = 0; i < kItems; ++i)
    items.push_back(*store.create_item(space, folders[i % kFolders], "note", page_text(i, item_bytes)));
  sqlite3_exec(test_connection(store), "COMMIT", nullptr, nullptr, nullptr);
  return items;
}

}  // namespace bench
