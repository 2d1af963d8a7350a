// The Linux text-editing keys in the real program, on a page and on a document, and where the
// data folder lands on a first start.
#include <sys/stat.h>

#include "harness.h"

using namespace e2e;

namespace {

class TextKeysTest : public E2eTest {
 protected:
  // The open item's text: a page's source, or a document's paragraphs one per line.
  std::string open_text(bool doc) {
    std::string src = query("SELECT source FROM item WHERE id = (SELECT v FROM meta WHERE k = 'last')");
    if (!doc) return src;
    std::string body = src.substr(src.find('\n') == std::string::npos ? src.size() : src.find('\n') + 1);
    std::string out;
    for (size_t i = 0; i < body.size();) {
      if (body.compare(i, 4, "</p>") == 0) {
        out += '\n';
        i += 4;
      } else if (body.compare(i, 3, "<p>") == 0 || body.compare(i, 4, "<br>") == 0) {
        i += body[i + 1] == 'p' ? 3 : 4;  // an empty paragraph holds one <br>
      } else if (body[i] == '\n') {
        ++i;  // the line breaks between paragraphs
      } else {
        out += body[i++];
      }
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Waits until the open item holds `want`; false (with what it holds) when it does not.
  ::testing::AssertionResult holds(bool doc, const std::string& want) {
    if (wait_for([&] { return open_text(doc) == want; }, 4s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds [" << open_text(doc) << "], want [" << want << "]";
  }
  void keys(const std::string& names) {
    xdo("key --delay 40 " + names);
    std::this_thread::sleep_for(100ms);
  }

  // Types into a new page or document and walks every row of the key table.
  void walk(bool doc) {
    launch();
    auto win = window_named("^Welcome to Vornic");
    ASSERT_TRUE(win);
    xdo("windowfocus --sync " + *win);
    keys(doc ? "ctrl+shift+n" : "ctrl+n");
    ASSERT_TRUE(wait_for([&] { return query("SELECT count(*) FROM item") == "3"; }, 4s));
    type(*win, "one two three");
    ASSERT_TRUE(holds(doc, "one two three"));
    keys("ctrl+BackSpace");
    EXPECT_TRUE(holds(doc, "one two "));
    keys("ctrl+Left ctrl+Left");
    type(*win, "X");
    EXPECT_TRUE(holds(doc, "Xone two "));
    keys("End");
    type(*win, "E");
    keys("Home");
    type(*win, "H");
    EXPECT_TRUE(holds(doc, "HXone two E"));
    // Ctrl+Right goes one word on; Ctrl+Delete removes the next word.
    keys("Home ctrl+Right ctrl+Delete");
    EXPECT_TRUE(holds(doc, "HXone E"));
    // A second line: Ctrl+Home and Ctrl+End reach the ends of the whole text.
    keys("End Return");
    type(*win, "last line");
    keys("ctrl+Home");
    type(*win, "T");
    keys("ctrl+End");
    type(*win, "Z");
    EXPECT_TRUE(holds(doc, "THXone E\nlast lineZ"));
    // Shift extends: Shift+Home takes the line back to its start, Ctrl+Shift+Left one word.
    keys("shift+Home");
    type(*win, "only");
    EXPECT_TRUE(holds(doc, "THXone E\nonly"));
    keys("ctrl+shift+Left");
    type(*win, "word");
    EXPECT_TRUE(holds(doc, "THXone E\nword"));
    // Copy with Ctrl+Insert, paste with Shift+Insert, cut with Shift+Delete.
    keys("ctrl+shift+Left ctrl+Insert End shift+Insert");
    EXPECT_TRUE(holds(doc, "THXone E\nwordword"));
    keys("ctrl+Home shift+End shift+Delete");
    EXPECT_TRUE(holds(doc, "\nwordword"));
    keys("ctrl+End shift+Insert");
    EXPECT_TRUE(holds(doc, "\nwordwordTHXone E"));
    // Ctrl+Y redoes what Ctrl+Z undid.
    keys("ctrl+z");
    EXPECT_TRUE(holds(doc, "\nwordword"));
    keys("ctrl+y");
    EXPECT_TRUE(holds(doc, "\nwordwordTHXone E"));
    // Ctrl+Down goes on by a paragraph, not to the end of the text.
    keys("ctrl+Home ctrl+Down");
    type(*win, "D");
    EXPECT_TRUE(holds(doc, "\nDwordwordTHXone E"));
  }
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace

TEST_F(TextKeysTest, OnAPage) { walk(false); }

TEST_F(TextKeysTest, OnADocument) { walk(true); }

TEST_F(E2eTest, AFirstStartKeepsItsDataUnderTheHomesSharedDataFolder) {
  const std::string home = root + "/home";
  std::filesystem::create_directories(home);
  // "NAME" without a value removes the variable from the program's environment.
  app = Child({std::string(VORNIC_BINARY_DIR) + "/vornic"},
              {"DISPLAY=" + display, "HOME=" + home, "VORNIC_DATA", "XDG_DATA_HOME", "VORNIC_LANG=en", "NO_AT_BRIDGE=1",
               "FONTCONFIG_FILE=" + std::string(VORNIC_SOURCE_DIR) + "/tests/fonts.conf"});
  ASSERT_TRUE(window_named("^Welcome to Vornic"));
  const std::string folder = home + "/.local/share/Vornic";
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/vornic.db"));
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_FALSE(std::filesystem::exists(home + "/Library"));
  data = folder;
  EXPECT_EQ(query("SELECT count(*) FROM item"), "2");
}
