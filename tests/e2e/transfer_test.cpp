// Files in and out of the real window: a Word file dropped on it becomes a document, and the
// export writes a Word file that LibreOffice reads with the same text; an HTML page the export
// wrote, dropped on it, becomes the document again with its picture.
#include <fstream>
#include <sstream>

#include "doc-core/docx.h"
#include "doc-core/html_page.h"
#include "doc-core/html_read.h"
#include "harness.h"
#include "tests/support/doc_text.h"
#include "xdnd_drop.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

using test_util::slurp;

// The words of a document's paragraphs and cells.
std::vector<std::string> words_of(const model::Doc& d) {
  std::vector<std::string> out;
  std::istringstream in(test_util::plain_text(d));
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class TransferE2e : public E2eTest {
 protected:
  // The program's own windows before any dialog.
  size_t alone = 0;

  // The file dropped on the window's content area.
  ::testing::AssertionResult drop(const std::string& win, const fs::path& file) {
    xdo("windowfocus --sync " + win);
    const int top = content_top(win);
    std::string why;
    if (xdnd_drop(display, std::stoul(win), 700, top + 400, {"file://" + file.string()}, why))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }
  // The names of every window, for failure messages.
  std::string names() {
    std::string all;
    for (const std::string& w : windows(".*")) all += "[" + xdo("getwindowname " + w) + "]";
    return all;
  }
  // Ctrl+Shift+S asks where to write the open item; the dialog's name field takes a full path.
  // Without a window manager no window is "active", so a dialog shows as one more window. A
  // dialog that was just answered may take a moment to go away, so each export waits for the
  // count to come back first. Gives the number of windows while the dialog showed, 0 when none
  // came.
  size_t save_as(const std::string& win, const fs::path& path) {
    wait_for([&] { return windows(".*").size() <= alone; }, 10s);
    const size_t before = windows(".*").size();
    xdo("windowfocus --sync " + win);
    xdo("key --clearmodifiers ctrl+shift+s");
    if (!wait_for([&] { return windows(".*").size() > before; }, 10s)) return size_t{0};
    // A busy machine gets time to show the dialog's name field and to take each step.
    std::this_thread::sleep_for(1s);
    const size_t with_dialog = windows(".*").size();
    xdo("key --clearmodifiers ctrl+a");
    std::this_thread::sleep_for(300ms);
    xdo("type --delay 20 '" + path.string() + "'");
    std::this_thread::sleep_for(500ms);
    xdo("key Return");
    return with_dialog;
  }
};

}  // namespace

TEST_F(TransferE2e, ADroppedWordFileBecomesADocumentThatExportsBackToWord) {
  const fs::path corpus = fs::path(VORNIC_SOURCE_DIR) / "tests/doc-core/docx/corpus/libreoffice.docx";
  const fs::path dropped = fs::path(root) / "Quarterly.docx";
  fs::copy_file(corpus, dropped);
  auto want = docx::read(slurp(corpus));
  ASSERT_TRUE(want);
  ASSERT_FALSE(want->doc.title.empty());

  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win);
  ASSERT_TRUE(drop(*win, dropped));

  // The document is made, shown (its title and page count in the window title) and stored.
  const std::string title = want->doc.title;
  ASSERT_TRUE(window_named("^" + title + " — Page 1/"));
  const std::string sql = "SELECT source FROM item WHERE kind = 'doc' AND title = '" + title + "'";
  ASSERT_TRUE(wait_for([&] { return !query(sql).empty(); }, 3s));
  const std::string source = query(sql);
  EXPECT_NE(source.find("<table"), std::string::npos) << source;
  EXPECT_EQ(words_of(html::parse_source(source)), words_of(want->doc));

  const fs::path out = fs::path(root) / "exported.docx";
  alone = windows(".*").size();
  ASSERT_NE(save_as(*win, out), 0u) << "no save dialog";
  ASSERT_TRUE(wait_for([&] { return fs::exists(out); }, 10s)) << "nothing written";
  auto back = docx::read(slurp(out));
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(words_of(back->doc), words_of(want->doc));

  // Choosing the same file again asks before replacing it: until answered it stays as it was.
  std::ofstream(out, std::ios::binary) << "marker";
  const size_t with_dialog = save_as(*win, out);
  ASSERT_NE(with_dialog, 0u) << "no save dialog";
  EXPECT_TRUE(wait_for([&] { return windows(".*").size() > with_dialog; }, 3s)) << "no question: " << names();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(slurp(out), "marker");
  // Answering "Replace" writes it.
  xdo("key --clearmodifiers alt+r");
  ASSERT_TRUE(wait_for([&] { return slurp(out) != "marker"; }, 5s)) << "not replaced after the answer: " << names();
  ASSERT_TRUE(docx::read(slurp(out)));
  if (std::system("command -v pandoc >/dev/null 2>&1") == 0) {
    const std::string plain = output_of("pandoc -f docx -t plain --wrap=none '" + out.string() + "' 2>/dev/null");
    for (const std::string& w : words_of(want->doc)) EXPECT_NE(plain.find(w), std::string::npos) << "pandoc lost " << w;
  }
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string cmd = "cd '" + root + "' && HOME='" + root +
                          "' timeout 120 soffice --headless --convert-to txt:Text exported.docx >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(fs::exists(fs::path(root) / "exported.txt"));
  const std::string text = slurp(fs::path(root) / "exported.txt");
  for (const std::string& w : words_of(want->doc))
    EXPECT_NE(text.find(w), std::string::npos) << "LibreOffice lost " << w;
}

// A page the HTML export wrote, with its picture in the page, dropped on the window: the document
// comes back with the picture as a file of its own, and exported again it writes the same page.
TEST_F(TransferE2e, ADroppedHtmlPageBringsItsPictureAndExportsTheSamePage) {
  const fs::path corpus = fs::path(VORNIC_SOURCE_DIR) / "tests/doc-core/docx/corpus/python-docx.docx";
  const std::string png = docx::read(slurp(corpus))->media.at(0).second;
  const model::Doc doc = html::parse_source(
      "<!--vorn:doc {\"title\":\"Picture page\",\"size\":\"a4\"}-->\n"
      "<h1>Picture page</h1><p>A dot: <img src=\"docx-media:dot.png\" alt=\"dot\"></p>");
  const std::string page = html::to_page(doc, {{"docx-media:dot.png", png}});
  const fs::path dropped = fs::path(root) / "Dot.html";
  std::ofstream(dropped, std::ios::binary) << page;

  launch();
  auto win = window_named("^Welcome to Vornic");
  ASSERT_TRUE(win);
  ASSERT_TRUE(drop(*win, dropped));
  ASSERT_TRUE(window_named("^Picture page — Page 1/"));

  // The picture is stored with the new item under the name its image refers to.
  std::string hex;
  for (unsigned char c : png) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  const std::string item = "(SELECT id FROM item WHERE kind = 'doc' AND title = 'Picture page')";
  const std::string stored = "SELECT count(*) FROM item_image WHERE item_id = " + item +
                             " AND src = 'docx-media:image1.png' AND bytes = x'" + hex + "'";
  EXPECT_TRUE(wait_for([&] { return query(stored) == "1"; }, 5s)) << query("SELECT src FROM item_image");
  EXPECT_TRUE(wait_for(
      [&] {
        return query("SELECT source FROM item WHERE id = " + item)
                   .find("<img src=\"docx-media:image1.png\" alt=\"dot\">") != std::string::npos;
      },
      5s))
      << query("SELECT source FROM item WHERE id = " + item);

  const fs::path out = fs::path(root) / "again.html";
  alone = windows(".*").size();
  ASSERT_NE(save_as(*win, out), 0u) << "no save dialog";
  EXPECT_TRUE(wait_for([&] { return fs::exists(out) && slurp(out) == page; }, 10s)) << slurp(out);
}
