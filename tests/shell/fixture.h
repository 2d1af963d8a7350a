#pragma once
// A running application over a store in a temporary folder, a fake loop and a fake window, on a
// clock the test moves.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/fake_clipboard.h"
#include "platform/fake_clock.h"
#include "platform/fake_dialogs.h"
#include "platform/fake_loop.h"
#include "platform/fake_menu_host.h"
#include "shell/app.h"
#include "tests/support/app_probe.h"
#include "tests/support/store_access.h"
#include "views/doc_view.h"
#include "views/open.h"
#include "views/page_view.h"

namespace shell_test {

inline std::string temp_folder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vornic-shell-XXXXXX").string();
  char* d = mkdtemp(tmpl.data());
  return d ? std::string(d) : std::string();
}

inline void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
}

// A small view that records what reaches it.
struct FakeView final : View {
  std::string text = "fake";
  bool dirty = false, drag = false, preview = false, read_only = false, focused = true, dark = false;
  bool commit_on_flush = false;
  ModeRequest mode = ModeRequest::None;
  std::vector<std::string> keys, typed, commands;
  std::string known_command;  // the one command id the view answers it handled
  std::vector<std::pair<float, float>> scrolls, downs;
  std::vector<float> zooms;
  int clicks = 0;
  int paints = 0, ticks = 0;
  int idle_steps = 0;  // pieces of idle work left: each tick does one

  void paint(ViewCtx&, render::Canvas&, bool) override { ++paints; }
  void resize(float, float) override {}
  bool key(ViewCtx&, std::string_view name, Mods) override {
    keys.emplace_back(name);
    return name == "Enter";
  }
  void type_text(ViewCtx&, std::string_view t) override { typed.emplace_back(t); }
  void pointer_down(ViewCtx&, float x, float y, bool, int c) override {
    downs.emplace_back(x, y);
    clicks = c;
  }
  void pointer_move(ViewCtx&, float, float) override {}
  void pointer_up(ViewCtx&, float, float) override {}
  bool dragging() const override { return drag; }
  Cursor hover(ViewCtx&, float, float) override { return Cursor::Hand; }
  void scroll_by(float dx, float dy) override { scrolls.emplace_back(dx, dy); }
  void zoom_at(float, float, float f) override { zooms.push_back(f); }
  bool take_dirty() override { return std::exchange(dirty, false); }
  std::string source() const override { return text; }
  void set_read_only(bool r) override { read_only = r; }
  void set_dark(bool d) override { dark = d; }
  void set_focused(bool f) override { focused = f; }
  std::optional<CaretView> caret_view(ViewCtx&) override { return std::nullopt; }
  bool command(ViewCtx&, std::string_view id) override {
    commands.emplace_back(id);
    return !known_command.empty() && id == known_command;
  }
  std::string status() const override { return " — fake"; }
  void flush(ViewCtx&) override {
    if (commit_on_flush) {
      text += " committed";
      dirty = true;
    }
  }
  bool has_preview() const override { return preview; }
  bool tick() override {
    ++ticks;
    if (idle_steps > 0) --idle_steps;
    return false;
  }
  bool idle_work() const override { return idle_steps > 0; }
  ModeRequest take_mode_request() override { return std::exchange(mode, ModeRequest::None); }
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = temp_folder(); }
  void TearDown() override {
    app.reset();
    loop.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  Store open_store() {
    std::string err;
    auto s = Store::open_in(folder, err);
    EXPECT_TRUE(s) << err;
    return std::move(*s);
  }

  // Starts the application and lets the loop resume and draw its first frame.
  shell::App& start() {
    app.reset();
    loop = std::make_unique<platform::FakeLoop>(clock);
    shell::Services sv;
    sv.dialogs = &dialogs;
    sv.clipboard = &clipboard;
    sv.make_menu = [this](platform::Window&) {
      auto host = std::make_unique<platform::FakeMenuHost>();
      menu_host = host.get();
      return host;
    };
    sv.make_view = [this](std::string_view kind, std::string_view source, ViewCtx& ctx) -> std::unique_ptr<View> {
      if (fake_for.empty() || ctx.id != fake_for) return views::open(kind, source, ctx);
      auto v = std::make_unique<FakeView>();
      fake = v.get();
      return v;
    };
    app = std::make_unique<shell::App>(open_store(), clock, std::move(sv));
    loop->attach(*app);
    settle();
    return *app;
  }

  // Runs loop turns until nothing is waiting (the idle step runs once more at the end).
  void settle() {
    for (int i = 0; i < 50; ++i)
      if (!loop->turn().ready) break;
  }
  // Moves the clock and lets the loop run its idle step.
  void wait(int ms) {
    clock.advance(std::chrono::milliseconds(ms));
    settle();
  }
  void emit(platform::WindowEvent e) {
    loop->window()->emit(std::move(e));
    settle();
  }
  void press(float x, float y, platform::ev::Button b = platform::ev::Button::Primary) {
    emit(platform::ev::PointerButton{b, true, x, y});
    emit(platform::ev::PointerButton{b, false, x, y});
  }
  void type(const std::string& text) {
    for (char c : text) emit(platform::ev::Key{std::string(1, c), std::string(1, c), {}, false});
  }
  std::string source_of(const std::string& id) {
    Store s = open_store();
    auto it = s.item(id);
    return it ? it->second : std::string("<missing>");
  }
  // Opens the item again with a FakeView in place of its own view, made by the application's view
  // factory as it makes every view; the application owns it.
  FakeView& open_fake(const std::string& id) {
    fake_for = id;
    app->open_item(id);
    fake_for.clear();
    EXPECT_NE(fake, nullptr);
    return *fake;
  }
  shell::AppProbe state() { return shell::AppProbe(*app); }
  views::PageView* page() { return dynamic_cast<views::PageView*>(state().content.view()); }
  views::DocView* doc_view() { return dynamic_cast<views::DocView*>(state().content.view()); }

  std::string folder;
  platform::FakeClock clock;
  platform::FakeDialogs dialogs;
  platform::FakeClipboard clipboard;
  platform::FakeMenuHost* menu_host = nullptr;  // owned by the application
  std::string fake_for;                         // the item open_fake is opening
  FakeView* fake = nullptr;                     // the last FakeView made, owned by the application
  std::unique_ptr<platform::FakeLoop> loop;
  std::unique_ptr<shell::App> app;
};

}  // namespace shell_test
