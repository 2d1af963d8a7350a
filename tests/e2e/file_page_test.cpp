// An uploaded picture in the real window: it opens fitted, zooms and pans from the keyboard, and
// opens again after a restart with its item untouched. An uploaded program asks before it opens.
#include <zlib.h>

#include <cmath>
#include <regex>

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
std::optional<int> percent_in(const std::string& title) {
  std::smatch m;
  if (!std::regex_search(title, m, std::regex("3000×2000 · ([0-9]+)%"))) return std::nullopt;
  return std::stoi(m[1].str());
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
