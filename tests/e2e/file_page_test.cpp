// An uploaded picture in the real window: it opens fitted, zooms and pans from the keyboard, and
// opens again after a restart with its item untouched; a picture too large to keep whole opens
// fitted from its halvings and shows at its own size on a double click. An uploaded program asks
// before it opens.
#include <gdk/gdk.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "harness.h"
#include "store/store.h"

using namespace e2e;

namespace {

void put_be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& body) {
  put_be32(out, static_cast<uint32_t>(body.size()));
  std::string tb = std::string(type, 4) + body;
  out += tb;
  put_be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(tb.data()), tb.size())));
}

// A w × h RGB PNG of a gradient.
std::vector<uint8_t> png(uint32_t w, uint32_t h) {
  std::string raw;
  raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
  for (uint32_t y = 0; y < h; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < w; ++x) {
      raw += static_cast<char>(x * 255 / w);
      raw += static_cast<char>(y * 255 / h);
      raw += static_cast<char>(128);
    }
  }
  uLongf n = compressBound(raw.size());
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 1);
  z.resize(n);
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The zoom percentage in a file page's window title.
std::optional<int> percent_in(const std::string& title, const std::string& size = "3000×2000") {
  const std::string lead = size + " · ";
  for (size_t at = title.find(lead); at != std::string::npos; at = title.find(lead, at + 1)) {
    const size_t from = at + lead.size();
    size_t to = from;
    while (to < title.size() && title[to] >= '0' && title[to] <= '9') ++to;
    if (to > from && to < title.size() && title[to] == '%') return std::stoi(title.substr(from, to - from));
  }
  return std::nullopt;
}

// The colour of the display's pixel at (x, y), as red, green and blue.
std::optional<std::array<int, 3>> screen_pixel(const std::string& display, int x, int y) {
  static bool ready = gdk_init_check(nullptr, nullptr);
  if (!ready) return std::nullopt;
  GdkDisplay* d = gdk_display_open(display.c_str());
  if (!d) return std::nullopt;
  std::optional<std::array<int, 3>> out;
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(d));
  if (GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, x, y, 1, 1)) {
    const guchar* p = gdk_pixbuf_get_pixels(pb);
    out = std::array<int, 3>{p[0], p[1], p[2]};
    g_object_unref(pb);
  }
  gdk_display_close(d);
  return out;
}

}  // namespace

TEST_F(E2eTest, AnUploadedPictureOpensFittedZoomsAndPansAndOpensAgain) {
  // A first start makes the workspace; then the picture is stored as an uploaded file.
  launch();
  auto first = window_named("^Welcome to Vornic");
  ASSERT_TRUE(first);
  xdo("windowfocus --sync " + *first);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  std::string id;
  {
    std::string error;
    auto store = Store::open_in(data, error);
    ASSERT_TRUE(store) << error;
    auto space = store->current_space();
    ASSERT_TRUE(space);
    id = *store->create_item(space->id, std::nullopt, "file", "gradient.png\n");
    store->put_blob(id, "gradient.png", "image/png", png(3000, 2000));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data + "/vornic.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("UPDATE meta SET v = '" + id + "' WHERE k = 'last'").c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  launch();
  auto win = window_named("^gradient.png");
  ASSERT_TRUE(win) << "the picture's page did not open";
  std::string title = xdo("getwindowname " + *win);
  auto fit = percent_in(title);
  ASSERT_TRUE(fit) << title;
  EXPECT_LT(*fit, 100);  // a picture larger than the window opens at its fit scale
  EXPECT_GT(*fit, 0);

  xdo("windowfocus --sync " + *win);
  xdo("key plus");
  xdo("key plus");
  // Two steps of 1.25: wait for the second to land rather than the first change.
  auto zoomed_enough = [&] {
    auto z = percent_in(xdo("getwindowname " + *win));
    return z && std::abs(*z - *fit * 1.5625) <= 2;
  };
  EXPECT_TRUE(wait_for(zoomed_enough, 3s)) << xdo("getwindowname " + *win);
  xdo("key Left Left Up");  // pans, within the picture's limits
  xdo("key 0");             // back to the fit scale
  ASSERT_TRUE(wait_for([&] { return percent_in(xdo("getwindowname " + *win)) == fit; }, 3s));
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);

  // The page changes nothing; it opens again after a restart.
  EXPECT_EQ(query("SELECT source FROM item WHERE id = '" + id + "'"), "gradient.png\n");
  EXPECT_EQ(query("SELECT length(data) > 1000 FROM blob WHERE item_id = '" + id + "'"), "1");
  launch();
  auto again = window_named("^gradient.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(percent_in(xdo("getwindowname " + *again)), fit);
}

TEST_F(E2eTest, ALargePictureOpensFittedFromItsHalvingsAndShowsAtItsOwnSizeOnADoubleClick) {
  launch();
  auto first = window_named("^Welcome to Vornic");
  ASSERT_TRUE(first);
  xdo("windowfocus --sync " + *first);
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  std::string id;
  {
    std::string error;
    auto store = Store::open_in(data, error);
    ASSERT_TRUE(store) << error;
    id = *store->create_item(store->current_space()->id, std::nullopt, "file", "large.png\n");
    store->put_blob(id, "large.png", "image/png", png(5000, 4000));  // 20 million pixels
    ASSERT_TRUE(store->set_meta("last", id));
  }
  launch();
  auto win = window_named("^large.png");
  ASSERT_TRUE(win) << "the picture's page did not open";
  auto fit = percent_in(xdo("getwindowname " + *win), "5000×4000");
  ASSERT_TRUE(fit) << xdo("getwindowname " + *win);
  EXPECT_LT(*fit, 25);
  // The middle of the picture area shows the middle of the gradient: red and green about half.
  int wx = 0, wy = 0;
  const std::string geo = xdo("getwindowgeometry " + *win);
  const size_t at = geo.find("Position: ");
  if (at != std::string::npos) std::sscanf(geo.c_str() + at + 10, "%d,%d", &wx, &wy);
  const int cx = 264 + 508, cy = content_top(*win) + 430;
  auto near_middle = [&] {
    auto px = screen_pixel(display, wx + cx, wy + cy);
    return px && std::abs((*px)[0] - 127) <= 24 && std::abs((*px)[1] - 127) <= 24 && std::abs((*px)[2] - 128) <= 2;
  };
  EXPECT_TRUE(wait_for(near_middle, 3s)) << "fitted";
  // A double click there shows the picture at its own size (decoded whole now), the point kept.
  xdo("mousemove --window " + *win + " " + std::to_string(cx) + " " + std::to_string(cy));
  xdo("click --repeat 2 --delay 80 1");
  EXPECT_TRUE(wait_for([&] { return percent_in(xdo("getwindowname " + *win), "5000×4000") == 100; }, 5s))
      << xdo("getwindowname " + *win);
  EXPECT_TRUE(wait_for(near_middle, 3s)) << "at its own size";
  xdo("key 0");
  EXPECT_TRUE(wait_for([&] { return percent_in(xdo("getwindowname " + *win), "5000×4000") == fit; }, 3s));
  xdo("key ctrl+q");
  ASSERT_EQ(app.wait_exit(5s), 0);
  EXPECT_EQ(query("SELECT source FROM item WHERE id = '" + id + "'"), "large.png\n");
}

TEST_F(E2eTest, AProgramWithoutAProgramsNameAsksBeforeItIsOpened) {
  // An executable named "tool": its name says nothing, its first bytes say ELF.
  {
    std::string error;
    auto store = Store::open_in(data, error);
    ASSERT_TRUE(store) << error;
    auto space = store->current_space();
    ASSERT_TRUE(space);
    const std::string id = *store->create_item(space->id, std::nullopt, "file", "tool\n");
    store->put_blob(id, "tool", "application/octet-stream", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0});
    ASSERT_TRUE(store->set_meta("last", id));
  }
  launch();
  auto win = window_named("^tool");
  ASSERT_TRUE(win) << "the file's page did not open";
  // The header's "Open with default app", left of "Save as…" at the right end of the content,
  // below the menu bar once the window has it.
  ASSERT_TRUE(wait_for([&] { return content_top(*win) > 0; }, 5s));
  const int x = 264 + 1016 - 12 - 76 - 8 - 75, y = content_top(*win) + 18;
  xdo("mousemove --window " + *win + " " + std::to_string(x) + " " + std::to_string(y));
  std::this_thread::sleep_for(80ms);
  xdo("click 1");
  auto question = window_named("^Open this file\\?$");
  ASSERT_TRUE(question) << "the program was opened without a question";
  xdo("windowfocus --sync " + *question);
  xdo("key Escape");
  EXPECT_TRUE(wait_for([&] { return windows("^Open this file").empty(); }, 3s));
  EXPECT_TRUE(app.running());
}
