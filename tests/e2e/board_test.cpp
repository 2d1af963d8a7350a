// A whiteboard in the real program: seeded in the database, driven by keys, checked in the database.
#include <nlohmann/json.hpp>

#include "harness.h"
#include "render/fonts.h"
#include "screen_pixels.h"
#include "store/store.h"
#include "views/board/board_view.h"

using namespace e2e;

namespace {

class BoardE2e : public E2eTest {
 protected:
  // A workspace whose only item is a board with one sticky note, reopened at start.
  std::string seed(bool empty = false, const std::string& folder = "", const std::string& name = "Plans") {
    const std::string dir = folder.empty() ? data : folder;
    std::string err;
    std::filesystem::create_directories(dir);
    auto store = Store::open_in(dir, err);
    if (!store) return "";
    auto space = store->create_space("Boards");
    if (!space) return "";
    std::string src =
        empty ? std::string("{\"$vorn\": \"board\", \"v\": 1, \"name\": \"" + name + "\",\n  \"nodes\": []\n}\n")
              : std::string(
                    "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Plans\",\n  \"nodes\": [\n"
                    "    {\"id\":\"a00000000001\",\"type\":\"sticky\",\"x\":0,\"y\":0,\"w\":160,\"h\":160,"
                    "\"color\":\"yellow\",\"text\":\"Idea\"}\n  ]\n}\n");
    auto id = store->create_item(space->id, std::nullopt, "board", src);
    if (!id) return "";
    store->save_item(*id, src);
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/vornic.db").c_str(), &db);
    std::string sql = "INSERT OR REPLACE INTO meta(k, v) VALUES('last', '" + *id + "')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return *id;
  }
  // A board of `count` sticky notes `step` apart, `per_row` to a row, each saying "Note i" and
  // `words`, every third blue when `mixed`, reopened at start. Its source and id; no id when it
  // could not be stored.
  std::pair<std::string, std::string> seed_notes(int count, int per_row, int step, const std::string& words,
                                                 bool mixed) {
    std::string src = "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Plans\",\n  \"nodes\": [";
    for (int i = 0; i < count; ++i) {
      src += i ? ",\n    " : "\n    ";
      src += "{\"id\":\"n" + std::to_string(100000 + i) +
             "\",\"type\":\"sticky\",\"x\":" + std::to_string(i % per_row * step) +
             ",\"y\":" + std::to_string(i / per_row * step) + ",\"w\":160,\"h\":160,\"color\":\"" +
             (mixed && i % 3 == 0 ? "blue" : "yellow") + "\",\"text\":\"Note " + std::to_string(i) + words + "\"}";
    }
    src += "\n  ]\n}\n";
    std::string err;
    auto store = Store::open_in(data, err);
    auto space = store ? store->create_space("Boards") : std::nullopt;
    auto id = space ? store->create_item(space->id, std::nullopt, "board", src) : std::nullopt;
    if (!id || !store->set_meta("last", *id)) return {src, ""};
    return {src, *id};
  }
  // Quits, starts the program again on the same board and quits without a change: the stored
  // board keeps its bytes.
  void quit_and_reopen_unchanged(const std::string& id) {
    xdo("key ctrl+q");
    ASSERT_TRUE(app.wait_exit(10s));
    std::string saved = query("SELECT source FROM item WHERE id = '" + id + "'");
    launch();
    ASSERT_TRUE(window_named("^Plans"));
    std::this_thread::sleep_for(300ms);
    xdo("key ctrl+q");
    ASSERT_TRUE(app.wait_exit(10s));
    EXPECT_EQ(query("SELECT source FROM item WHERE id = '" + id + "'"), saved);
  }

  // Pointer actions at window coordinates.
  void click(const std::string& win, int x, int y, int clicks = 1) {
    xdo("mousemove --window " + win + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(80ms);
    xdo("click --repeat " + std::to_string(clicks) + " --delay 60 1");
    std::this_thread::sleep_for(150ms);
  }
  void drag(const std::string& win, int x0, int y0, int x1, int y1) {
    xdo("mousemove --window " + win + " " + std::to_string(x0) + " " + std::to_string(y0));
    std::this_thread::sleep_for(80ms);
    xdo("mousedown 1");
    for (int i = 1; i <= 8; ++i) {
      xdo("mousemove --window " + win + " " + std::to_string(x0 + (x1 - x0) * i / 8) + " " +
          std::to_string(y0 + (y1 - y0) * i / 8));
      std::this_thread::sleep_for(30ms);
    }
    xdo("mouseup 1");
    std::this_thread::sleep_for(150ms);
  }
  void keys(const std::string& k) {
    xdo("key " + k);
    std::this_thread::sleep_for(120ms);
  }
  // Nodes of a type in the stored board.
  std::vector<nlohmann::json> of_type(const std::string& id, const std::string& type) {
    std::vector<nlohmann::json> out;
    nlohmann::json b = board(id);
    if (b.is_object() && b["nodes"].is_array())
      for (auto& n : b["nodes"])
        if (n["type"] == type) out.push_back(n);
    return out;
  }
  nlohmann::json board(const std::string& id) {
    return nlohmann::json::parse(query("SELECT source FROM item WHERE id = '" + id + "'"), nullptr, false);
  }
  // The same query on another data folder.
  std::string query_in(const std::string& folder, const std::string& sql) {
    std::string saved = data;
    data = folder;
    std::string out = query(sql);
    data = saved;
    return out;
  }
};

TEST_F(BoardE2e, CopyAndPasteThroughTheSystemClipboardThenUndoAndReopen) {
  std::string id = seed();
  ASSERT_FALSE(id.empty());
  launch();
  auto win = window_named("^Plans");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(300ms);
  for (const char* k : {"ctrl+a", "ctrl+c", "ctrl+v"}) {
    xdo(std::string("key ") + k);
    std::this_thread::sleep_for(150ms);
  }
  ASSERT_TRUE(wait_for([&] { return board(id)["nodes"].size() == 2; }, 8s)) << board(id).dump();
  nlohmann::json nodes = board(id)["nodes"];
  EXPECT_EQ(nodes[1]["text"], "Idea");
  EXPECT_EQ(nodes[1]["x"], 24);
  EXPECT_EQ(nodes[1]["y"], 24);
  EXPECT_NE(nodes[1]["id"], "a00000000001");

  // Undo takes the pasted note away again; a nudge then moves the original.
  xdo("key ctrl+z");
  xdo("key ctrl+a");
  xdo("key shift+Right");
  ASSERT_TRUE(wait_for(
      [&] {
        nlohmann::json b = board(id);
        return b["nodes"].size() == 1 && b["nodes"][0]["x"] == 10;
      },
      4s))
      << board(id).dump();
  quit_and_reopen_unchanged(id);
}

// Two programs, each with a board of its own: a note copied in one is pasted into the other
// through the system clipboard, which the first program still holds.
TEST_F(BoardE2e, CopyFromOneBoardPasteIntoAnother) {
  std::string a = seed();
  std::string other = root + "/other";
  std::string b = seed(true, other, "Other");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  launch();
  auto wa = window_named("^Plans");
  ASSERT_TRUE(wa);
  Child second({std::string(VORNIC_BINARY_DIR) + "/vornic"},
               {"DISPLAY=" + display, "VORNIC_DATA=" + other, "VORNIC_LANG=en", "NO_AT_BRIDGE=1",
                "FONTCONFIG_FILE=" + std::string(VORNIC_SOURCE_DIR) + "/tests/fonts.conf"});
  auto wb = window_named("^Other");
  ASSERT_TRUE(wb);
  xdo("windowfocus --sync " + *wa);
  std::this_thread::sleep_for(300ms);
  keys("ctrl+a");
  keys("ctrl+c");
  xdo("windowfocus --sync " + *wb);
  std::this_thread::sleep_for(300ms);
  keys("ctrl+v");
  auto pasted = [&] {
    return nlohmann::json::parse(query_in(other, "SELECT source FROM item WHERE id = '" + b + "'"), nullptr, false);
  };
  ASSERT_TRUE(wait_for([&] { return pasted().is_object() && pasted()["nodes"].size() == 1; }, 8s))
      << query_in(other, "SELECT source FROM item WHERE id = '" + b + "'");
  nlohmann::json note = pasted()["nodes"][0];
  EXPECT_EQ(note["text"], "Idea");
  EXPECT_EQ(note["type"], "sticky");
  EXPECT_NE(note["id"], "a00000000001");
  // The other board's view is centred on the origin, where the note stood: it lands one step off.
  EXPECT_EQ(note["x"], 24);
  EXPECT_EQ(note["y"], 24);
  // The first board did not change.
  EXPECT_EQ(board(a)["nodes"].size(), 1u);
}

// Draws a rectangle, writes in it, makes a second one and drags a connector between them.
TEST_F(BoardE2e, DrawWriteAndConnectShapesWithThePointer) {
  std::string id = seed(true);
  ASSERT_FALSE(id.empty());
  launch();
  auto win = window_named("^Plans");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(400ms);
  const int x1 = 264 + 250, y1 = 300, x2 = x1 + 400;
  keys("r");
  click(*win, x1, y1);  // a click makes a 200 x 100 rectangle and opens its text
  keys("Escape");
  click(*win, x1, y1, 2);  // a double click opens the text again
  xdo("type --delay 20 'Plan'");
  std::this_thread::sleep_for(200ms);
  keys("Escape");
  keys("r");
  click(*win, x2, y1);
  keys("Escape");
  click(*win, x1, y1);                    // select the first rectangle
  drag(*win, x1 + 120, y1, x2 + 10, y1);  // from its right handle onto the second
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return of_type(id, "connector").size() == 1; }, 8s)) << board(id).dump();
  auto shapes = of_type(id, "shape");
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0]["text"], "Plan");
  EXPECT_EQ(shapes[0]["w"], 200);
  EXPECT_EQ(shapes[0]["shape"], "rect");
  auto link = of_type(id, "connector")[0];
  EXPECT_EQ(link["from"]["node"], shapes[0]["id"]);
  EXPECT_EQ(link["from"]["side"], "r");
  EXPECT_EQ(link["to"]["node"], shapes[1]["id"]);
  quit_and_reopen_unchanged(id);
}

// The sticky-note tool, typing, a connector to a shape, undo and redo, then a restart.
TEST_F(BoardE2e, StickyNoteConnectedToAShapeSurvivesUndoRedoAndRestart) {
  std::string id = seed(true);
  ASSERT_FALSE(id.empty());
  launch();
  auto win = window_named("^Plans");
  ASSERT_TRUE(win);
  xdo("windowfocus --sync " + *win);
  std::this_thread::sleep_for(400ms);
  const int px = 264 + 250, py = 300, qx = px + 400;
  keys("s");
  click(*win, px, py);
  xdo("type --delay 20 'Hi there'");
  std::this_thread::sleep_for(200ms);
  keys("Escape");
  keys("r");
  click(*win, qx, py);
  keys("Escape");
  click(*win, px, py);
  drag(*win, px + 100, py, qx, py);
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return of_type(id, "connector").size() == 1; }, 8s)) << board(id).dump();
  keys("ctrl+z");
  ASSERT_TRUE(wait_for([&] { return of_type(id, "connector").empty(); }, 8s)) << board(id).dump();
  keys("ctrl+shift+z");
  ASSERT_TRUE(wait_for([&] { return of_type(id, "connector").size() == 1; }, 8s)) << board(id).dump();
  auto notes = of_type(id, "sticky");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["text"], "Hi there");
  EXPECT_EQ(notes[0]["color"], "yellow");
  EXPECT_EQ(of_type(id, "connector")[0]["from"]["node"], notes[0]["id"]);
  EXPECT_EQ(of_type(id, "connector")[0]["to"]["node"], of_type(id, "shape")[0]["id"]);
  quit_and_reopen_unchanged(id);
}

}  // namespace

// In the narrowest window the tool bar moves left clear of the zoom group, which rises above it:
// the Rectangle tool is pressed where it is drawn, and the zoom group still answers.
TEST_F(BoardE2e, TheToolBarOfANarrowWindowIsPressedWhereItIsDrawn) {
  std::string id = seed(true);
  ASSERT_FALSE(id.empty());
  launch();
  auto win = window_named("^Plans");
  ASSERT_TRUE(win);
  const int top = content_top(*win);
  xdo("windowsize --sync " + *win + " 560 " + std::to_string(860 + top));
  std::this_thread::sleep_for(600ms);
  xdo("windowfocus --sync " + *win);
  // The content area is 560 - 264 = 296 wide: the tool bar starts 8 from its left edge.
  const int bottom = top + 860, left = 264;
  // A checked build may still be painting the narrow frame: the tool is pressed again until the
  // rectangle is made.
  bool made = false;
  for (int attempt = 0; attempt < 4 && !made; ++attempt) {
    click(*win, left + 8 + 6 + 40 * 3 + 18, bottom - 58 + 18);  // Rectangle
    click(*win, left + 150, top + 300);
    keys("Escape");
    made = wait_for([&] { return of_type(id, "shape").size() == 1; }, 4s);
  }
  ASSERT_TRUE(made) << board(id).dump();
  EXPECT_EQ(of_type(id, "shape")[0]["shape"], "rect");
  // Fit, in the zoom group above the tool bar, then the Select tool: a press on the rectangle
  // selects it and Delete removes it.
  click(*win, left + 296 - 176 + 144, bottom - 104 + 16);
  click(*win, left + 8 + 6 + 18, bottom - 58 + 18);
  click(*win, left + 296 / 2, top + 430);
  keys("Delete");
  EXPECT_TRUE(wait_for([&] { return of_type(id, "shape").empty(); }, 8s)) << board(id).dump();
}

// Typing into a note of a 10,000-note board: the note is clicked where the program shows it, its
// text is typed anew, and the database gets the board with that one note changed.
TEST_F(BoardE2e, TypingIntoANoteOfATenThousandNoteBoardSavesIt) {
  const auto [src, id] = seed_notes(10000, 100, 200, "", false);
  ASSERT_FALSE(id.empty());
  launch();
  auto win = window_named("^Plans", 15s);
  ASSERT_TRUE(win);
  // The board fits its content into the view on the first frame; the note at the view's centre.
  views::board::BoardView v(src, false);
  v.resize(1280 - 264, 860);
  Fonts fonts;
  v.fit(fonts, 1.0f);
  const float cx = (1280 - 264) / 2.0f, cy = 70 + (860 - 170) / 2.0f;
  const float bx = (cx - v.pan().x) / v.zoom(), by = (cy - v.pan().y) / v.zoom();
  const int col = static_cast<int>(bx / 200), row = static_cast<int>(by / 200);
  const std::string note = "n" + std::to_string(100000 + row * 100 + col);
  const views::board::doc::Node& n = *v.node(note);
  const int x = 264 + static_cast<int>(v.pan().x + v.zoom() * (n.x() + n.w() / 2));
  const int y = content_top(*win) + static_cast<int>(v.pan().y + v.zoom() * (n.y() + n.h() / 2));
  click(*win, x, y);
  // Letters that name a tool pick it while no edit is open: the text starts with another.
  type(*win, "quick words typed in");
  keys("BackSpace");
  keys("Escape");
  keys("ctrl+q");
  ASSERT_EQ(app.wait_exit(20s), 0);
  nlohmann::json b = board(id);
  ASSERT_TRUE(b.is_object());
  ASSERT_EQ(b["nodes"].size(), 10000u);
  int changed = 0;
  for (auto& node : b["nodes"]) {
    const std::string nid = node["id"];
    const std::string text = node["text"];
    if (nid == note) EXPECT_EQ(text, "quick words typed i");
    else changed += text != "Note " + std::to_string(std::stoi(nid.substr(1)) - 100000);
  }
  EXPECT_EQ(changed, 0);
}

// Wheel turns pan the board by moving what the window showed and painting what came into view:
// the window shows the notes moved by each turn (48 pixels a step), and after turning back what it
// showed at first; the stored board is not changed by looking around it.
TEST_F(BoardE2e, WheelTurnsMoveWhatTheWindowShows) {
  const std::string id = seed_notes(48, 8, 190, " with a few words", true).second;
  ASSERT_FALSE(id.empty());
  const std::string before = query("SELECT source FROM item WHERE id = '" + id + "'");
  launch();
  auto win = window_named("^Plans", 15s);
  ASSERT_TRUE(win);
  const int top = content_top(*win);
  int wx = 0, wy = 0;
  const std::string geo = xdo("getwindowgeometry " + *win);
  if (size_t at = geo.find("Position: "); at != std::string::npos)
    std::sscanf(geo.c_str() + at + 10, "%d,%d", &wx, &wy);
  // Turns the wheel over the board, then leaves it for the sidebar so that no hover shows, and
  // reads the screen once it stopped changing.
  auto turn = [&](const std::string& button, int times) {
    xdo("mousemove --window " + *win + " 700 400");
    std::this_thread::sleep_for(100ms);
    xdo("click --repeat " + std::to_string(times) + " --delay 80 " + button);
    xdo("mousemove --window " + *win + " 100 400");
    Screen last;
    for (int k = 0; k < 30; ++k) {
      std::this_thread::sleep_for(150ms);
      Screen now = read_screen(display);
      if (!now.rgb.empty() && now.rgb == last.rgb) break;
      last = std::move(now);
    }
    return last;
  };
  const Screen first = turn("5", 0);
  ASSERT_FALSE(first.rgb.empty());
  // The frame at (x, y) against the first one at (x + dx, y + dy), in the middle of the board,
  // away from its bars, or over all of it. Edges of notes cut by the view's border may be shaded
  // a few levels apart.
  auto moved_by = [&](const Screen& now, int dx, int dy, bool all = false) {
    int most = 0, off = 0, n = 0;
    const int x0 = wx + 264 + (all ? 0 : 200), x1 = wx + 264 + (all ? 1016 : 800);
    const int y0 = wy + top + (all ? 0 : 200), y1 = wy + top + (all ? 860 : 560);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t *a = now.at(x, y), *b = first.at(x + dx, y + dy);
        ++n;
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
        most = std::max(most, d);
        off += d > 0;
      }
    return most <= 16 && off * 200 <= n;
  };
  const Screen down = turn("5", 2);  // the notes move up by 96
  EXPECT_FALSE(moved_by(down, 0, 0));
  EXPECT_TRUE(moved_by(down, 0, 96));
  const Screen right = turn("7", 1);  // and left by 48
  EXPECT_TRUE(moved_by(right, 48, 96));
  const Screen back = turn("4", 2);
  EXPECT_TRUE(moved_by(back, 48, 0));
  const Screen home = turn("6", 1);
  EXPECT_TRUE(moved_by(home, 0, 0, true));
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(20s), 0);
  EXPECT_EQ(query("SELECT source FROM item WHERE id = '" + id + "'"), before);
}
