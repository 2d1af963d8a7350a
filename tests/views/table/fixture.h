#pragma once
// A table view over a real store in a temporary folder, with a fake clipboard and host, and a
// small task table to drive with keys, text and the pointer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake_clipboard.h"
#include "render/fonts.h"
#include "store/store.h"
#include "tests/support/fake_view_host.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/store_access.h"
#include "views/open.h"
#include "views/table/table_view.h"

namespace table_test {

using views::table::Json;
using views::table::TableView;

// Refuses every address, as the table never opens one.
struct Host final : view_test::FakeHost {
  Host() { refuse_urls = true; }
};

// Title "t", number "n", select "s" (Todo, Done), checkbox "c", date "d"; three records.
inline const char* kTasks =
    R"({"properties":[{"id":"t","name":"Name","type":"title"},{"id":"n","name":"Qty","type":"number"},)"
    R"({"id":"s","name":"Status","type":"select","options":[{"id":"o1","name":"Todo","color":"gray"},)"
    R"({"id":"o2","name":"Done","color":"green"}]},{"id":"c","name":"Ok","type":"checkbox"},)"
    R"({"id":"d","name":"Due","type":"date"}],)"
    R"("rows":[{"id":"r1","v":{"t":"apple","n":3},"position":0},{"id":"r2","v":{"t":"pear"},"position":1},)"
    R"({"id":"r3","v":{"t":"fig"},"position":2}],"views":[{"id":"v","name":"Table","type":"table"}]})";

inline std::vector<doc_test::Op> named(const std::vector<doc_test::Op>& ops, std::string_view name) {
  std::vector<doc_test::Op> out;
  for (const auto& o : ops)
    if (o.name == name) out.push_back(o);
  return out;
}

class TableViewTest : public ::testing::Test {
 protected:
  static Fonts& fonts() {
    static Fonts f;
    return f;
  }
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-table-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
    std::string err;
    store = Store::open_in(dir, err);
    ASSERT_TRUE(store) << err;
    auto space = store->current_space();
    ASSERT_TRUE(space);
    id = store->create_item(space->id, std::nullopt, "db", "Tasks").value_or("");
    ASSERT_FALSE(id.empty());
  }
  void TearDown() override {
    view.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  ViewCtx ctx() {
    ViewCtx c{fonts(), *store, id};
    c.clipboard = &clip;
    c.host = &host;
    return c;
  }
  // Opens the item the way the shell does, with `json` as its data record unless null.
  TableView& open(const char* json = kTasks, float w = 1000, float h = 600) {
    if (json) store->set_data(id, json);
    ViewCtx c = ctx();
    std::unique_ptr<View> v = views::open("db", "Tasks", c);
    view.reset(static_cast<TableView*>(v.release()));
    view->set_read_only(false);
    view->resize(w, h);
    return *view;
  }
  Json stored() { return Json::parse(store->data(id).value_or("null")); }
  Json cell(const std::string& row, const std::string& col) {
    const Json doc = stored();
    for (const Json& r : doc["rows"])
      if (r["id"] == row) return r["v"].contains(col) ? r["v"][col] : Json();
    return Json("no such row");
  }
  bool key(std::string_view name, Mods m = {}, bool control = false) {
    ViewCtx c = ctx();
    c.control = control;
    return view->key(c, name, m);
  }
  void type(std::string_view text) {
    ViewCtx c = ctx();
    view->type_text(c, text);
  }
  // A key the way the shell sends it: unhandled keys come back as typed text.
  void press(std::string_view name) {
    if (!key(name) && name.size() == 1) type(name);
  }
  void click(float x, float y, int clicks = 1, bool shift = false) {
    ViewCtx c = ctx();
    view->pointer_down(c, x, y, shift, clicks);
    view->pointer_up(c, x, y);
  }
  void command(std::string_view name) {
    ViewCtx c = ctx();
    view->command(c, name);
  }
  // Paints once so that the boxes painting leaves behind (chips, editor box) are there.
  std::vector<doc_test::Op> paint(bool caret = true) {
    view_test::RecordingCanvas canvas;
    ViewCtx c = ctx();
    view->paint(c, canvas, caret);
    return canvas.ops;
  }
  // Number of writes of the data record so far.
  std::string updated() {
    sqlite3_stmt* st = nullptr;
    std::string out;
    sqlite3_prepare_v2(test_connection(*store), "SELECT updated_at FROM item_data WHERE id = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

  std::string dir, id;
  std::optional<Store> store;
  platform::FakeClipboard clip;
  Host host;
  std::unique_ptr<TableView> view;
};

}  // namespace table_test
