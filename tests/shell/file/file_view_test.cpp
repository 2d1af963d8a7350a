// The file page: names, kinds and sizes; opening a stored blob into its body; zoom and pan of a
// picture; its commands; and what it paints.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "platform/fake_dialogs.h"
#include "platform/pixbuf_decode.h"
#include "render/fonts.h"
#include "render/sk_painter.h"
#include "shell/system_decoder.h"
#include "store/store.h"
#include "tests/support/fake_view_host.h"
#include "tests/support/recording_canvas.h"
#include "views/file/file_kinds.h"
#include "views/file/file_view.h"

namespace {

using views::file::BodyKind;
using views::file::FileView;
namespace fs = std::filesystem;

TEST(FileKinds, MimeTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"notes.md", "text/markdown"},
      {"A.TXT", "text/plain"},
      {"photo.JPEG", "image/jpeg"},
      {"x.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"clip.webm", "video/webm"},
      {"a.jsx", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (auto [name, mime] : cases) EXPECT_EQ(views::file::mime_of(name), mime) << name;
}

TEST(FileKinds, SafeNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"../a:b?.txt", "_a_b_.txt"},     {"...", "file"},     {"", "file"},
      {"  report.pdf  ", "report.pdf"}, {"a\tb|c", "a_b_c"}, {"Bảng kê.xlsx", "Bảng kê.xlsx"},
      {"x\x7f\xc2\x85y", "x__y"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(views::file::safe_name(in), out) << in;
}

TEST(FileKinds, SizeLabels) {
  const std::tuple<uint64_t, bool, const char*> cases[] = {
      {0, false, "0 B"},        {1023, false, "1023 B"},   {1024, false, "1 KB"},
      {1536, false, "1.5 KB"},  {1536, true, "1,5 KB"},    {2048, false, "2 KB"},
      {1048576, false, "1 MB"}, {12595, false, "12.3 KB"}, {3ull << 30, false, "3 GB"},
  };
  for (auto [n, vi, text] : cases) EXPECT_EQ(views::file::size_label(n, vi), text) << n;
}

TEST(FileKinds, BodyByExtensionThenType) {
  const std::tuple<const char*, const char*, BodyKind> cases[] = {
      {"photo.png", "", BodyKind::Image},
      {"notes.TXT", "text/plain", BodyKind::Text},
      {"picture.svg", "image/svg+xml", BodyKind::Text},
      {"scan", "image/svg+xml", BodyKind::Other},
      {"scan", "image/heic", BodyKind::Other},
      {"scan", "image/avif", BodyKind::Other},
      {"scan", "image/png", BodyKind::Image},
      {"data.bin", "text/plain", BodyKind::Text},
      {"data.bin", "application/json", BodyKind::Text},
      {"report.pdf", "application/pdf", BodyKind::Other},
  };
  for (auto [name, mime, kind] : cases) EXPECT_EQ(views::file::body_kind(name, mime), kind) << name << " " << mime;
  EXPECT_EQ(views::file::folder_of("ab/c d"), "abcd");
  EXPECT_EQ(views::file::folder_of("/ ."), "x");
}

TEST(FileKinds, ProgramsByNameOrByTheirFirstBytes) {
  const std::tuple<const char*, std::string_view, bool> cases[] = {
      {"tool",
       "\x7F"
       "ELF\x02\x01\x01",
       true},
      {"a.desktop.", "", true},
      {"a.desktop . .", "", true},
      {"setup.EXE", "", true},
      {"script", "#!/bin/sh\necho hi\n", true},
      {"launcher", "[Desktop Entry]\nExec=sh\n", true},
      {"launcher", "\xEF\xBB\xBF# made by hand\r\n\r\n  [Desktop Entry]\r\n", true},
      {"game", "MZ\x90\x00", true},
      {"notes.txt", "plain words", false},
      {"notes.txt.", "plain words", false},
      {"notes", "# Heading\n[Desktop Entry] quoted later\n", false},
      {"", "", false},
  };
  for (auto [name, data, program] : cases)
    EXPECT_EQ(views::file::runs_code(name, views::file::mime_of(name), data), program) << name << " " << data;
}

// A 1 × 1 PNG, then one of 600 × 400 made by scaling up through the decoder's own path is not
// needed: pictures are built from these bytes.
const std::vector<uint8_t> kPng1 = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                    0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                                    0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

using Host = view_test::FakeHost;

class FilePage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vornic-file-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::string error;
    store.emplace(*Store::open_in(dir, error));
    space = store->current_space()->id;
  }
  void TearDown() override {
    store.reset();
    fs::remove_all(dir);
  }
  std::string add(const std::string& name, const std::string& mime, const std::vector<uint8_t>& bytes) {
    std::string id = *store->create_item(space, std::nullopt, "file", name + "\n");
    store->put_blob(id, name, mime, bytes);
    return id;
  }
  ViewCtx ctx(const std::string& id) {
    return ViewCtx{fonts, *store, id, false, nullptr, &dialogs, &host, {}, false, &decoder};
  }

  std::string dir, space;
  std::optional<Store> store;
  Fonts fonts;
  platform::FakeDialogs dialogs;
  Host host;
  render::ImageDecoder decoder = shell::system_image_decoder();
};

TEST_F(FilePage, OpensEachBodyFromTheStoredBlob) {
  std::string png = add("dot.png", "image/png", kPng1);
  std::string bad = add("photo.png", "image/png", {1, 2, 3});
  std::string pdf = add("r.pdf", "", std::vector<uint8_t>(1536, 0));
  ViewCtx a = ctx(png), b = ctx(bad), c = ctx(pdf), d = ctx("nope");
  FileView img("dot.png\n", a), broken("photo.png\n", b), other("r.pdf\n", c), missing("gone.zip\n", d);
  EXPECT_EQ(img.body(), BodyKind::Image);
  EXPECT_EQ(img.status(), " — 1×1 · 100%");
  EXPECT_EQ(broken.body(), BodyKind::Other);
  EXPECT_EQ(other.body(), BodyKind::Other);
  EXPECT_EQ(other.mime(), "application/pdf");  // an empty stored type falls back to the name's
  EXPECT_EQ(other.status(), " — 1.5 KB");
  EXPECT_EQ(missing.body(), BodyKind::Missing);
  EXPECT_EQ(missing.status(), "");
  EXPECT_EQ(missing.source(), "gone.zip\n");

  // A blank first line takes the blob's stored name.
  ViewCtx e = ctx(pdf);
  FileView unnamed("  \nrest", e);
  EXPECT_EQ(unnamed.name(), "r.pdf");
  EXPECT_FALSE(unnamed.take_dirty());
}

TEST_F(FilePage, PictureZoomAndPanFollowTheirLimits) {
  // 1 × 1 picture: fit scale is 1 (never enlarged); zoom commands clamp at 32 and 0.02.
  std::string png = add("dot.png", "image/png", kPng1);
  ViewCtx c = ctx(png);
  FileView v("dot.png\n", c);
  v.resize(400, 336);
  EXPECT_FLOAT_EQ(v.fit_scale(), 1);
  for (int i = 0; i < 40; ++i) v.command(c, "zoomIn");
  EXPECT_FLOAT_EQ(*v.zoom(), 32);
  for (int i = 0; i < 80; ++i) v.command(c, "zoomOut");
  EXPECT_FLOAT_EQ(*v.zoom(), 0.02f);
  v.command(c, "zoomFit");
  EXPECT_FALSE(v.zoom());

  // At scale 1 the picture fits: no pan by keys, wheel or drag.
  v.key(c, "ArrowLeft", {});
  v.scroll_by(30, 30);
  v.pointer_down(c, 200, 200, false, 1);
  EXPECT_FALSE(v.dragging());
  EXPECT_EQ(v.pan(), (std::pair<float, float>{0, 0}));
  EXPECT_EQ(v.hover(c, 200, 200), Cursor::Arrow);

  // 500× zoom of 1 px = 500 px across 400: limit (500 − 400) / 2 + 24 = 74 each way.
  v.set_scale(std::nullopt, 500);  // held at 32
  EXPECT_FLOAT_EQ(*v.zoom(), 32);
  v.resize(8, 336);
  for (int i = 0; i < 5; ++i) v.key(c, "ArrowLeft", {});
  EXPECT_FLOAT_EQ(v.pan().first, (32.0f - 8) / 2 + 24);
  v.scroll_by(-1000, 0);
  EXPECT_FLOAT_EQ(v.pan().first, 36);
  v.scroll_by(1000, 0);
  EXPECT_FLOAT_EQ(v.pan().first, -36);
}

TEST_F(FilePage, DoubleClickTogglesActualSizeAboutThePoint) {
  // A picture four times the area opens at its fit scale.
  std::string png = add("dot.png", "image/png", kPng1);
  ViewCtx c = ctx(png);
  FileView v("dot.png\n", c);
  v.resize(24 + 48, 36 + 48 + 24);  // content 72 × 72, room 24 × 24 for a 1 px picture → fit 1
  v.set_scale(std::nullopt, 4);
  v.pointer_down(c, 40, 80, false, 2);
  EXPECT_FLOAT_EQ(*v.zoom(), 1);
  v.pointer_down(c, 40, 80, false, 2);
  EXPECT_FALSE(v.zoom());
  EXPECT_EQ(v.pan(), (std::pair<float, float>{0, 0}));
}

TEST_F(FilePage, OpenCopiesIntoThePrivateFolderAndSaveAsReplacesBeside) {
  std::string id = add("Báo cáo.pdf", "application/pdf", {'%', 'P', 'D', 'F'});
  ViewCtx c = ctx(id);
  FileView v("Báo cáo.pdf\n", c);
  ASSERT_TRUE(v.command(c, "open"));
  ASSERT_TRUE(v.command(c, "open"));  // a second time replaces the first copy
  ASSERT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.opened[0], host.opened[1]);
  EXPECT_TRUE(shell::is_private_path(host.opened[0]));
  EXPECT_EQ(fs::path(host.opened[0]).filename().string(), "Báo cáo.pdf");
  struct stat st;
  ASSERT_EQ(::stat(fs::path(host.opened[0]).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(v.notice());

  // Save as: the dialog proposes the safe name and one filter of the extension; the old file at
  // the path is replaced whole.
  const std::string target = dir + "/out.pdf";
  std::ofstream(target) << "old contents that are longer";
  dialogs.path_answers.push_back(target);
  ASSERT_TRUE(v.command(c, "saveAs"));
  ASSERT_EQ(dialogs.calls.back().kind, "save_file");
  EXPECT_EQ(dialogs.calls.back().name, "Báo cáo.pdf");
  ASSERT_EQ(dialogs.calls.back().filters.size(), 1u);
  EXPECT_EQ(dialogs.calls.back().filters[0].name, "PDF");
  std::ifstream in(target);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, "%PDF");

  // A folder that cannot be written: the notice, and a press anywhere clears it.
  dialogs.path_answers.push_back(dir + "/no/such/folder/out.pdf");
  v.command(c, "saveAs");
  ASSERT_TRUE(v.notice());
  EXPECT_EQ(v.notice()->rfind("Couldn't save: ", 0), 0u);
  v.pointer_down(c, 5, 200, false, 1);
  EXPECT_FALSE(v.notice());
}

TEST_F(FilePage, ProgramsAskBeforeTheyAreOpened) {
  std::string id = add("setup.sh", "application/x-sh", {'#', '!'});
  ViewCtx c = ctx(id);
  FileView v("setup.sh\n", c);
  v.command(c, "open");  // the confirmation answers No
  EXPECT_TRUE(host.opened.empty());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, "confirm");
  dialogs.confirm_answers.push_back(true);
  v.command(c, "open");
  EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(FilePage, PaintsTheCardAndTheHeaderButtons) {
  std::string id = add("r.pdf", "application/pdf", std::vector<uint8_t>(2048, 0));
  ViewCtx c = ctx(id);
  FileView v("r.pdf\n", c);
  v.resize(800, 600);
  view_test::RecordingCanvas p;
  v.paint(c, p, true);
  // The page shape, then the fold.
  auto paths = p.named("fill_path");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].s[0], "#e5484d");
  EXPECT_EQ(paths[0].s[1], "MLLLQLQLQZ");
  const float y0 = 36 + (564 - 298) / 2.0f;
  EXPECT_FLOAT_EQ(paths[0].f[0], 400 - 60 + 10);
  EXPECT_FLOAT_EQ(paths[0].f[1], y0);
  EXPECT_EQ(paths[1].s[0], "rgba(255,255,255,0.35)");
  // Card buttons then header buttons, as hit areas.
  std::vector<std::string> cmds;
  for (const auto& b : v.buttons()) cmds.push_back(b.command);
  EXPECT_EQ(cmds, (std::vector<std::string>{"saveAs", "open", "saveAs", "open"}));
  EXPECT_FLOAT_EQ(v.buttons()[0].y, y0 + 230);
  EXPECT_FLOAT_EQ(v.buttons()[2].x + v.buttons()[2].w, 800 - 12);
  bool badge = false, second = false;
  for (const auto& t : p.named("text")) {
    badge |= t.s[0] == "PDF" && t.s[1] == "bold 22px sans-serif";
    second |= t.s[0] == "2 KB · application/pdf";
  }
  EXPECT_TRUE(badge);
  EXPECT_TRUE(second);
  // A press on the header's "open" runs it.
  const auto& open = v.buttons()[3];
  v.pointer_down(c, open.x + 2, open.y + 2, false, 1);
  EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(FilePage, MissingPageHasNoButtons) {
  ViewCtx c = ctx("gone");
  FileView v("gone.zip\n", c);
  view_test::RecordingCanvas p;
  v.paint(c, p, true);
  EXPECT_TRUE(v.buttons().empty());
  EXPECT_FALSE(v.command(c, "zoomIn"));
  EXPECT_TRUE(v.command(c, "saveAs"));  // handled, and nothing shown
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FilePage, LargePictureDrawsFromOneDownscaledCopy) {
  // A 400 × 400 picture in a small window draws at a fit scale far below one half.
  std::string id = add("dot.png", "image/png", kPng1);
  ViewCtx c = ctx(id);
  FileView v("dot.png\n", c);
  v.resize(100, 136);  // fit of 1 px stays 1: zoom it to mimic a large picture below one half
  v.set_scale(std::nullopt, 0.3f);
  view_test::RecordingCanvas p;
  v.paint(c, p, true);
  ASSERT_NE(v.scaled_copy(), nullptr);
  const render::Image* first = v.scaled_copy();
  v.paint(c, p, true);
  EXPECT_EQ(v.scaled_copy(), first);  // the same copy is kept while the size holds
  v.set_scale(std::nullopt, 1);
  v.paint(c, p, true);
  EXPECT_EQ(v.scaled_copy(), nullptr);
}

TEST_F(FilePage, DownscaledCopyShowsWhereverThePictureIsPannedOrZoomed) {
  // A flat 2400 × 1800 picture at scales below one half, larger than the window: the copy is
  // rendered only where it is shown, so every frame must still show the colour everywhere.
  decoder = [](std::string_view, std::span<const uint8_t>, uint64_t) {
    return std::optional<render::StraightImage>(
        render::StraightImage{2400, 1800, std::vector<uint32_t>(size_t(2400) * 1800, 0xFF3366CCu)});
  };
  std::string id = add("big.png", "image/png", kPng1);
  ViewCtx c = ctx(id);
  FileView v("big.png\n", c);
  v.resize(600, 436);
  const render::ImageMap none;
  auto shows_picture = [&] {
    render::Image frame(600, 436);
    SkPainter p(frame, fonts, none, 1);
    v.paint(c, p, true);
    for (int y = 36; y < 436; ++y)
      for (int x = 0; x < 600; ++x)
        if (render::pixel(frame, x, y) != render::Rgba{0x33, 0x66, 0xCC, 255})
          return testing::AssertionFailure() << "at " << x << "," << y;
    return testing::AssertionSuccess();
  };
  v.set_scale(std::nullopt, 0.4f);
  EXPECT_TRUE(shows_picture());
  v.scroll_by(150, 120);  // pans across to parts not shown before
  EXPECT_TRUE(shows_picture());
  v.scroll_by(-300, -240);
  EXPECT_TRUE(shows_picture());
  v.set_scale(std::nullopt, 0.45f);
  EXPECT_TRUE(shows_picture());
  v.set_scale(std::nullopt, 0.6f);  // drawn from the picture itself, then back to a copy
  EXPECT_TRUE(shows_picture());
  v.set_scale(std::nullopt, 0.35f);
  v.scroll_by(v.pan().first, v.pan().second);  // centred, so the picture still covers the window
  EXPECT_TRUE(shows_picture());
}

// A picture too large to keep whole at opening (over 16 million pixels) opens with its halvings
// only, decoded row by row; its fitted frame, and the frame at its own size once it is zoomed
// there (decoded then), are those of the same picture opened whole.
// A PNG of 4200 × 4001 pixels, over 16 million, with some half-transparent ones.
std::vector<uint8_t> large_png() {
  const uint32_t w = 4200, h = 4001;
  platform::RawImage pic{w, h, std::vector<uint32_t>(size_t(w) * h)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t a = (x / 7 + y / 5) % 3 == 0 ? 0x80 : 0xFF;
      pic.px[size_t(y) * w + x] = a << 24 | (x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF);
    }
  return platform::pixbuf_encode("png", pic).value_or(std::vector<uint8_t>{});
}

TEST_F(FilePage, LargePictureOpenedFromItsRowsLooksTheSameFittedAndAtFullSize) {
  const std::vector<uint8_t> png = large_png();
  ASSERT_FALSE(png.empty());
  std::string id = add("big.png", "image/png", png);
  const render::RowDecoder rows = shell::system_row_decoder();
  ViewCtx whole = ctx(id), streamed = ctx(id);
  streamed.row_decoder = &rows;
  FileView a("big.png\n", streamed), b("big.png\n", whole);
  ASSERT_EQ(a.body(), BodyKind::Image);
  EXPECT_EQ(a.picture_size(), (std::pair<int, int>{4200, 4001}));
  EXPECT_EQ(a.status(), b.status());
  const render::ImageMap none;
  auto frame_of = [&](FileView& v, ViewCtx& c) {
    render::Image frame(1016, 800);
    SkPainter p(frame, fonts, none, 1);
    v.paint(c, p, true);
    return frame.px;
  };
  for (FileView* v : {&a, &b}) v->resize(1016, 800);
  EXPECT_TRUE(frame_of(a, streamed) == frame_of(b, whole)) << "fitted";
  for (FileView* v : {&a, &b}) v->set_scale(std::pair<float, float>{300, 300}, 0.3f);
  EXPECT_TRUE(frame_of(a, streamed) == frame_of(b, whole)) << "zoomed out";
  for (FileView* v : {&a, &b}) v->set_scale(std::pair<float, float>{300, 300}, 1);
  EXPECT_TRUE(frame_of(a, streamed) == frame_of(b, whole)) << "at its own size";
  EXPECT_TRUE(a.picture().px == b.picture().px);
}

// After its first fitted frame, such a picture is decoded at its own size in idle steps, each a
// bounded number of rows, so that zooming near its size finds it ready; a zoom there before the
// steps are done decodes only the rows still missing. Either way it shows the same picture.
TEST_F(FilePage, LargePictureIsDecodedWholeInIdleStepsAfterItsFirstFrame) {
  const std::vector<uint8_t> png = large_png();
  ASSERT_FALSE(png.empty());
  std::string id = add("big.png", "image/png", png);
  const render::RowDecoder rows = shell::system_row_decoder();
  ViewCtx whole = ctx(id), streamed = ctx(id);
  streamed.row_decoder = &rows;
  const render::ImageMap none;
  auto frame_of = [&](FileView& v, ViewCtx& c) {
    render::Image frame(1016, 800);
    SkPainter p(frame, fonts, none, 1);
    v.paint(c, p, true);
    return frame.px;
  };
  FileView b("big.png\n", whole);
  b.resize(1016, 800);
  b.set_scale(std::pair<float, float>{300, 300}, 1);
  const std::vector<uint32_t> full_size = frame_of(b, whole);
  for (bool zoom_midway : {false, true}) {
    SCOPED_TRACE(zoom_midway ? "zoomed midway" : "steps to the end");
    FileView a("big.png\n", streamed);
    a.resize(1016, 800);
    // Nothing is decoded whole before the first frame, which comes from the halvings alone.
    EXPECT_FALSE(a.idle_work());
    EXPECT_FALSE(a.tick());
    EXPECT_EQ(a.whole_rows(), 0);
    frame_of(a, streamed);
    EXPECT_EQ(a.whole_rows(), 0);
    int steps = 0, most = 0;
    while (a.idle_work() && steps < 1000) {
      const int before = a.whole_rows();
      EXPECT_FALSE(a.tick());  // nothing to paint again
      ++steps;
      most = std::max(most, a.whole_rows() - before);
      if (zoom_midway && steps == 5) break;
    }
    if (zoom_midway) {
      EXPECT_TRUE(a.idle_work());
      EXPECT_GT(a.whole_rows(), 0);
      EXPECT_LT(a.whole_rows(), 4001);
    } else {
      EXPECT_FALSE(a.idle_work());
      EXPECT_EQ(a.whole_rows(), 4001);
      EXPECT_GT(steps, 10);
    }
    EXPECT_LE(most, 1 + (1 << 19) / 4200);  // the rows of one step's share of pixels
    a.set_scale(std::pair<float, float>{300, 300}, 1);
    EXPECT_TRUE(frame_of(a, streamed) == full_size);
    EXPECT_EQ(a.whole_rows(), 4001);
    EXPECT_FALSE(a.idle_work());
  }
}

}  // namespace
