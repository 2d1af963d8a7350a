#pragma once
// The local store: one SQLite connection to the workspace file and every operation on it.
// Lists read what they can (unreadable rows are skipped), single reads yield nothing on failure,
// updates and deletes ignore failures; inserts and content saves say whether they wrote.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/records.h"

struct sqlite3;

namespace store {

// The bytes of an uploaded file with its name and MIME type.
struct Blob {
  std::string name;
  std::string mime;
  std::vector<uint8_t> data;
  bool operator==(const Blob&) const = default;
};

// The file bytes of an image placed in an item (a document's picture), under the source text
// the item's content refers to it by.
struct ItemImage {
  std::string src;
  std::vector<uint8_t> bytes;
  bool operator==(const ItemImage&) const = default;
};

// The outcome of Store::save_item: the title derived from the source, in every case, and whether
// the item row was written.
struct Saved {
  std::string title;
  bool written = false;
};

// An item-data read that tells a missing record from one that could not be read.
struct DataRead {
  std::optional<std::string> text;  // the record's text when found, its bytes as stored (unchecked)
  bool failed = false;              // true when the read failed or the value is not text
};

// Which end of the sibling positions Store::bound gives.
enum class Bound { Min, Max };

// Whether a write that meets another connection's lock waits for it (up to the busy timeout) or
// gives up at once.
enum class Wait { Busy, No };

// What Store::keep_file found: the file opened, a file that had vanished or moved and is now
// written back at its path, or one that could not be written back.
enum class FileCheck { Same, Restored, Lost };

// How long a statement that meets another connection's lock keeps trying.
inline constexpr int kBusyTimeoutMs = 5000;

// The data folder: "VORNIC_DATA" exactly as set, else "Vornic" in "XDG_DATA_HOME" (when it is an
// absolute path), else ".local/share/Vornic" under "HOME", else "USERPROFILE", else the working
// folder.
std::string data_folder();

// Creates the folder and every missing parent, each new one for its owner only (mode 0700).
// Empty text on success, else the system's error text.
std::string make_folders(const std::string& folder);

}  // namespace store

class Store {
 public:
  // Opens (creating when missing) "vornic.db" in the data folder. On failure gives nothing and
  // sets error to the reason; an existing file is never overwritten.
  static std::optional<Store> open(std::string& error);
  // The same in a given folder (created with its parents, mode 0700, when missing).
  static std::optional<Store> open_in(const std::string& folder, std::string& error);
  // A second connection to the existing "vornic.db" in `folder` that only reads, for work done on
  // another thread while the first connection is busy; none when the file cannot be opened. It
  // makes and changes nothing, so only reading calls may be made on it.
  static std::optional<Store> open_reader(const std::string& folder);

  Store(Store&& other) noexcept
      : conn(std::exchange(other.conn, nullptr)),
        listed_items_(other.listed_items_),
        copied_changes_(other.copied_changes_) {}
  Store& operator=(Store&& other) noexcept;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Spaces.
  std::vector<Space> spaces();
  std::optional<Space> current_space();  // none only when a first space could not be made
  std::optional<Space> create_space(const std::string& name);
  void rename_space(const std::string& id, const std::string& name);
  void open_space(const std::string& id);

  // Folders.
  std::vector<Folder> folders(const std::string& space_id);
  std::optional<std::string> create_folder(const std::string& space_id, const std::optional<std::string>& parent_id,
                                           const std::string& name);
  void rename_folder(const std::string& id, const std::string& name);
  std::optional<std::string> drafts_folder(const std::string& space_id);
  // The smallest or largest position among the live siblings under a parent; 0 when none.
  double bound(const std::string& space_id, const std::optional<std::string>& parent_id, store::Bound which);

  // Items.
  std::vector<store::Item> items(const std::string& space_id);
  std::optional<std::pair<store::Item, std::string>> item(const std::string& id);
  std::optional<std::string> latest_item(const std::string& space_id);
  std::optional<std::string> create_item(const std::string& space_id, const std::optional<std::string>& folder_id,
                                         const std::string& kind, const std::string& source);
  store::Saved save_item(const std::string& id, const std::string& source, store::Wait wait = store::Wait::Busy);
  std::optional<std::string> rename_item(const std::string& id, const std::string& title);
  // Item id to the first 20000 characters of its source (documents without their tags), for
  // every item of the space that is not itself in the trash.
  std::unordered_map<std::string, std::string> texts(const std::string& space_id);
  // Removes the item when its source is empty and it was never synchronised; whether it went.
  bool delete_if_empty_unsynced(const std::string& id);

  // The trash.
  void trash(const std::string& id, bool is_folder);
  void restore(const std::string& id, bool is_folder);
  std::vector<Trashed> trashed(const std::string& space_id);
  void purge(const std::string& id, bool is_folder);
  // Purges the entries in order in one transaction: all of them, or none when one fails (false).
  bool purge_all(const std::vector<Trashed>& entries);

  // Item data, blobs and settings.
  std::optional<std::string> data(const std::string& item_id);
  store::DataRead read_data(const std::string& item_id);
  bool set_data(const std::string& item_id, const std::string& text);
  std::optional<store::Blob> blob(const std::string& item_id);
  // False when the engine refused it (last_error says why).
  bool put_blob(const std::string& item_id, const std::string& name, const std::string& mime,
                const std::vector<uint8_t>& bytes);
  // The largest file a blob can hold: the engine's length limit less room for the name and type.
  uint64_t blob_limit() const;
  std::optional<std::string> meta(const std::string& key);
  // Sets a setting, replacing its value; false when it could not be written.
  bool set_meta(const std::string& key, const std::string& value);

  // Images kept with an item, in the order of their sources; an entry under the same source is
  // replaced. Purging the item drops them; `copy_images` gives a duplicate its own copies.
  std::vector<store::ItemImage> images(const std::string& item_id);
  void put_image(const std::string& item_id, const std::string& src, const std::vector<uint8_t>& bytes);
  void copy_images(const std::string& from_id, const std::string& to_id);

  // Copies the changes held in the write-ahead log into the database file, without waiting for
  // other connections. No write does this itself (it made some of them slow), so the shell calls
  // it when idle, a while after the last write. When it is never called, the write that takes the
  // log past 64 MB copies it. True when the whole log was copied (also when it was empty).
  bool checkpoint();
  // How many rows the writes on this connection changed since the last checkpoint(): item saves,
  // item data, settings and every other insert, update or delete, the shell's own statements
  // included. Above 0, the log holds changes that the database file may still lack.
  uint64_t uncopied_changes() const;

  // Checks that the database file at its path is still the one this connection opened. When it
  // was deleted or moved, the whole database as the connection sees it is written to the path
  // again and the connection moves to that file; until then writes would go to the lost file.
  store::FileCheck keep_file();

  // The engine's message for the last failed operation on this connection.
  std::string last_error() const;

 private:
  explicit Store(sqlite3* db) : conn(db) {}
  // One purge inside the caller's transaction; false when a statement failed.
  bool purge_one(const std::string& id, bool is_folder);
  // Deletes the folders that the statement piece `cte` (bound to `arg`) names as "sub", with
  // their items, files and data; false when a statement failed.
  bool purge_folders(const char* cte, const std::string& arg);
  // Tests and benchmarks reach the connection through this alone (tests/support/store_access.h).
  friend sqlite3* test_connection(Store& store);

  // The one open connection.
  sqlite3* conn = nullptr;

  // How many rows the last item listing gave. The next listing reserves that room up front: a
  // list grown step by step moves every item several times and touches fresh memory each time,
  // which for thousands of items cost more than reading them.
  size_t listed_items_ = 0;

  // The connection's count of changed rows when the log was last copied.
  int64_t copied_changes_ = 0;
};
