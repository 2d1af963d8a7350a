#pragma once
// The table item a start reopens, read through a connection of its own and parsed on another
// thread while the shell makes the display, the window and its fonts. Only the first view asked
// for may take it, and only when it is that item: nothing can have written the record before
// then, so the table is the one the store holds. Any other first view drops it.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/store.h"
#include "views/table/table_view.h"
#include "views/view.h"

namespace views::table {

class TablePreload {
 public:
  // Reads nothing; `open` is then views::open.
  TablePreload() = default;
  // Starts reading item `id` of the store in `folder`, in the language `vi` picks.
  TablePreload(std::string folder, std::string id, bool vi);
  // Starts reading the item `store` (in `folder`) last had open when it is a table; else nothing.
  static TablePreload last_of(Store& store, const std::string& folder, bool vi);
  TablePreload(TablePreload&&) = default;
  TablePreload& operator=(TablePreload&&) = default;
  // Waits for the thread when it is still reading.
  ~TablePreload() = default;

  // The view views::open makes for the item, from the table read ahead when it is the one.
  std::unique_ptr<View> open(std::string_view kind, std::string_view source, ViewCtx& ctx);
  // Whether a read was started and not yet taken or dropped.
  bool pending() const { return read_.valid(); }

 private:
  std::string id_;
  // None when the reader could not open the file or read the record: the view then reads it.
  std::future<std::optional<TableRead>> read_;
};

}  // namespace views::table
