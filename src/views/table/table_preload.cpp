/*
 * Starts reading and parsing one table on a worker thread, then hands it to the first view opened
 * if that is the same item. A future is the only link between the threads, and open empties it
 * whichever item is asked for, so later calls go straight to views::open.
 */
#include "views/table/table_preload.h"

#include <exception>
#include <utility>

#include "views/open.h"

namespace views::table {

TablePreload::TablePreload(std::string folder, std::string id, bool vi) : id_(std::move(id)) {
  // The lambda copies id_ because the parameter was already moved from, and it holds no pointer to
  // this, so the object can be moved while the thread runs.
  read_ = std::async(std::launch::async, [folder = std::move(folder), id = id_, vi]() -> std::optional<TableRead> {
    std::optional<Store> reader = Store::open_reader(folder);
    if (!reader) return std::nullopt;
    store::DataRead data = reader->read_data(id);
    reader.reset();
    if (data.failed) return std::nullopt;
    return read_table(std::move(data), vi);
  });
}

TablePreload TablePreload::last_of(Store& store, const std::string& folder, bool vi) {
  std::optional<std::string> last = store.meta("last");
  if (!last) return {};
  auto found = store.item(*last);
  if (!found || found->first.kind != "db") return {};
  return TablePreload(folder, *last, vi);
}

std::unique_ptr<View> TablePreload::open(std::string_view kind, std::string_view source, ViewCtx& ctx) {
  if (read_.valid()) {
    std::optional<TableRead> read;
    try {
      // get() waits for the thread, rethrows what it threw and leaves read_ invalid.
      read = read_.get();
    } catch (const std::exception&) {
      read.reset();  // read again below, where a failure is the view's to show
    }
    if (read && kind == "db" && ctx.id == id_) return open_table(std::move(*read), source, ctx);
  }
  return views::open(kind, source, ctx);
}

}  // namespace views::table
