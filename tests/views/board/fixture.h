/*
 * Holds what the board tests share: one font set and one store for the whole process, builders for
 * board source text, and a wrapper that drives a view with keys, commands and typed text. Each
 * Board owns its view and clipboard, while the fonts and the store live on from one test to the
 * next.
 */
#pragma once
// A board view with the pinned fonts, a store in a temporary folder and a fake clipboard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/fake_clipboard.h"
#include "render/fonts.h"
#include "store/store.h"
#include "tests/support/recording_canvas.h"
#include "views/board/board_view.h"

namespace board_test {

using namespace views::board;

inline Fonts& fonts() {
  static Fonts f;
  return f;
}

// Removed with the folder when the test program ends.
struct TempStore {
  std::string dir;
  std::optional<Store> store;
  TempStore() {
    // The process id keeps test programs that run side by side in separate folders.
    dir = (std::filesystem::temp_directory_path() / ("vornic-board-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string err;
    store = Store::open_in(dir, err);
  }
  ~TempStore() {
    // The store goes first: as a member it would otherwise be destroyed after this body, when its
    // folder is already gone.
    store.reset();
    // With an error_code a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

inline Store& store() {
  static TempStore s;
  return *s.store;
}

// A board file with one node per line.
inline std::string board_src(const std::vector<std::string>& nodes) {
  std::string s = "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"B\",\n  \"nodes\": [";
  // The comma goes before each node but the first; an empty list closes at once as [].
  for (size_t i = 0; i < nodes.size(); ++i) s += (i ? ",\n    " : "\n    ") + nodes[i];
  if (!nodes.empty()) s += "\n  ";
  s += "]\n}\n";
  return s;
}

// The id doubles as the text; extra must bring its own leading comma.
inline std::string sticky(const std::string& id, int x, int y, const std::string& extra = "") {
  return "{\"id\":\"" + id + "\",\"type\":\"sticky\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"w\":160,\"h\":160" + extra + ",\"color\":\"yellow\",\"text\":\"" + id + "\"}";
}

struct Board {
  explicit Board(std::string_view src = "") : view(src, false) { view.resize(800, 600); }
  ViewCtx ctx() { return ViewCtx{fonts(), store(), "item", false, &clip, nullptr, nullptr}; }
  bool key(std::string_view name, Mods m = {}) {
    ViewCtx c = ctx();
    return view.key(c, name, m);
  }
  bool cmd(std::string_view name) {
    ViewCtx c = ctx();
    return view.command(c, name);
  }
  void type(std::string_view text) {
    ViewCtx c = ctx();
    view.type_text(c, text);
  }
  const Node* n(const std::string& id) const { return view.node(id); }
  BoardView view;
  platform::FakeClipboard clip;
};

}  // namespace board_test
