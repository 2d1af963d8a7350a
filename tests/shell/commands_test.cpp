// The menu bar and its commands: the installed menus, the dispatcher, and what each content
// command does to a page, a document and a view, through the fake clipboard and dialogs.
#include <fstream>

#include "doc-core/model.h"
#include "fixture.h"
#include "platform/fake_launcher.h"
#include "shell/menus.h"
#include "shell/open_url.h"
#include "store/stmt.h"
#include "views/code/code_view.h"
#include "views/file/file_view.h"

using namespace shell_test;
namespace ev = platform::ev;

namespace {

// Two different byte sequences for the image tests. Equal bytes must share one stored source and
// unequal bytes must get separate ones, so changing either table must keep the two unequal and
// both acceptable as images.
const std::vector<uint8_t> kRed = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                   0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
                                   0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
                                   0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const std::vector<uint8_t> kBlue = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                    0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
                                    0x9c, 0x63, 0x60, 0x60, 0xf8, 0x0f, 0x00, 0x01, 0x03, 0x01, 0x00, 0x08, 0x89, 0xc2,
                                    0xec, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Flattens a menu into strings that one comparison can check, order and separators included. The
// label is tested first: an item with an empty label becomes "—" whatever its id is. An item with
// a label but no id becomes its label in parentheses, as in "(Minimize)", and any other item
// becomes its id.
std::vector<std::string> ids_of(const std::vector<platform::MenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& it : items) out.push_back(it.label.empty() ? "—" : it.id.empty() ? "(" + it.label + ")" : it.id);
  return out;
}

// Searches the menus in bar order and returns the first match, or null when no item has the id.
// The pointer goes into the caller's vector, so it is good only while that bar stays alive and
// unchanged.
const platform::MenuItem* find_item(const std::vector<platform::Menu>& bar, const std::string& id) {
  for (const auto& m : bar)
    for (const auto& it : m.items)
      if (it.id == id) return &it;
  return nullptr;
}

// The image runs of a document, as (source, alternative text).
std::vector<std::pair<std::string, std::string>> image_runs(const model::Doc& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  // The loop needs no count: para(i) gives null past the last paragraph, and that ends it.
  for (std::size_t i = 0; const model::Para* p = doc.para(i); ++i)
    for (const model::Run& r : p->runs)
      if (r.img) out.emplace_back(r.img->src, r.img->alt);
  return out;
}

}  // namespace

// Drives commands the way the tests see them: open() puts an item in the store and starts the
// application, run() sends an id through the event loop, and the expectations then read the live
// view or, through count(), the database.
class CommandsTest : public AppTest {
 protected:
  // Starts on a new item of this kind and source.
  void open(const std::string& kind, const std::string& source) {
    {
      // The inner block closes the test's own store before start() runs, so the item is already in
      // the database by then.
      Store s = open_store();
      id = *s.create_item(s.current_space()->id, std::nullopt, kind, source);
    }
    start();
  }
  // The command goes in through the loop's proxy instead of a direct call, so settle() has to
  // follow. The expectations placed straight after run() rely on the command having been handled.
  void run(const std::string& command) {
    loop->proxy()->send({command});
    settle();
  }
  // Puts the fake view on the current item, or on an empty id when nothing is open.
  FakeView& use_view() { return open_fake(state().current.value_or("")); }
  // Writes the bytes under the test's folder and returns the path. The stream is a temporary, so
  // it is flushed and closed at the end of its statement, before anyone opens the path. A name
  // used twice overwrites the earlier file.
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(folder + "/files");
    std::string path = folder + "/files/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The answer is queued first because the command asks the fake dialog for a path while it runs.
  // Running "image" with no answer queued stands for a cancelled dialog.
  void insert(const std::string& path) {
    dialogs.path_answers.push_back(path);
    run("image");
  }
  // Runs the query on a freshly opened store, so it sees what was written to the database and not
  // what the application holds in memory. The first column of the first row comes back as text:
  // integers in decimal, other values through text(), and an empty string when there is no row or
  // no value. That lets count(*) and a text setting both be compared with "1".
  std::string count(const std::string& sql) {
    Store s = open_store();
    store::Stmt st(test_connection(s), sql);
    if (st.step() != SQLITE_ROW) return "";
    if (std::optional<int64_t> n = st.integer(0)) return std::to_string(*n);
    return st.text(0).value_or("");
  }
  // The item made by the latest open(). Tests that create an item themselves may assign it too, so
  // that later steps refer to the new one.
  std::string id;
};

// Compares whole menus, so an item added, removed or moved in the bar has to be changed here as
// well.
TEST_F(CommandsTest, TheMenuBarHoldsEveryMenuAndItemInOrder) {
  start();
  ASSERT_NE(menu_host, nullptr);
  EXPECT_EQ(menu_host->installs, 1);
  const auto& bar = menu_host->menus;
  std::vector<std::string> titles;
  for (const auto& m : bar) titles.push_back(m.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Vornic", "File", "Edit", "Insert", "Format", "View", "Window"}));
  // Fatal on purpose: the lines below index bar[0] to bar[6], which a shorter bar would turn into
  // reads past the end.
  ASSERT_EQ(bar.size(), 7u);
  using V = std::vector<std::string>;
  EXPECT_EQ(ids_of(bar[0].items), (V{"(About Vornic)", "—", "quit"}));
  EXPECT_EQ(ids_of(bar[1].items),
            (V{"newPage", "newDoc", "newFolder", "newMenu", "upload", "—", "search", "import", "export", "—", "rename",
               "duplicate", "trash", "trashView", "—", "run", "—", "a4", "letter"}));
  EXPECT_EQ(ids_of(bar[2].items),
            (V{"undo", "redo", "—", "cut", "copy", "paste", "pastePlain", "selectAll", "—", "find", "replace"}));
  EXPECT_EQ(ids_of(bar[3].items), (V{"table", "rule", "pageBreak", "image"}));
  EXPECT_EQ(ids_of(bar[4].items),
            (V{"bold",    "italic", "underline", "strike",    "clear",    "—",         "ty:p", "ty:h1",
               "ty:h2",   "ty:h3",  "ty:quote",  "—",         "ul",       "ol",        "todo", "indent",
               "outdent", "—",      "al:left",   "al:center", "al:right", "al:justify"}));
  EXPECT_EQ(ids_of(bar[5].items), (V{"sidebar", "mode", "—", "zoomIn", "zoomOut", "zoom100", "fit", "—", "light",
                                     "dark", "—", "(Enter Full Screen)"}));
  EXPECT_EQ(ids_of(bar[6].items), (V{"(Minimize)"}));
  // Items without an id send no command of ours. Their native kind tells the platform what to do,
  // so it is checked separately from the label.
  EXPECT_EQ(bar[0].items[0].native, platform::NativeItem::About);
  EXPECT_EQ(bar[5].items.back().native, platform::NativeItem::FullScreen);
  EXPECT_EQ(bar[6].items[0].native, platform::NativeItem::Minimize);

  // The shortcut is the text shown to the user and accel is the same keys in GTK's spelling, where
  // punctuation goes by key name: "Ctrl+]" pairs with "<Control>bracketright". Items without keys
  // have both empty.
  struct Shortcut {
    const char *id, *label, *shortcut, *accel;
  } shortcuts[] = {
      {"quit", "Quit Vornic", "Ctrl+Q", "<Control>q"},
      {"newDoc", "New Doc", "Ctrl+Shift+N", "<Control><Shift>n"},
      {"newMenu", "New…", "Ctrl+Alt+N", "<Control><Alt>n"},
      {"newFolder", "New Folder", "", ""},
      {"pastePlain", "Paste as Plain Text", "Ctrl+Shift+V", "<Control><Shift>v"},
      {"pageBreak", "Page Break", "Ctrl+Enter", "<Control>Return"},
      {"clear", "Clear Formatting", "Ctrl+Shift+Space", "<Control><Shift>space"},
      {"ty:h2", "Heading 2", "Ctrl+Alt+2", "<Control><Alt>2"},
      {"ul", "Bulleted List", "Ctrl+Shift+8", "<Control><Shift>8"},
      {"indent", "Indent", "Ctrl+]", "<Control>bracketright"},
      {"outdent", "Outdent", "Ctrl+[", "<Control>bracketleft"},
      {"sidebar", "Toggle Sidebar", "Ctrl+\\", "<Control>backslash"},
      {"zoomIn", "Zoom In", "Ctrl+=", "<Control>equal"},
      {"zoomOut", "Zoom Out", "Ctrl+-", "<Control>minus"},
      {"table", "Table 3 × 3", "", ""},
  };
  for (const auto& s : shortcuts) {
    const platform::MenuItem* it = find_item(bar, s.id);
    ASSERT_NE(it, nullptr) << s.id;
    EXPECT_EQ(it->label, s.label) << s.id;
    EXPECT_EQ(it->shortcut, s.shortcut) << s.id;
    EXPECT_EQ(it->accel, s.accel) << s.id;
  }
  // An unknown key and an unknown modifier each give an empty accelerator. Dropping just the
  // unknown part would turn "Hyper+A" into a plain "A" that fires while typing.
  EXPECT_EQ(shell::gtk_accel("CmdOrCtrl+Bogus"), "");
  EXPECT_EQ(shell::gtk_accel("Hyper+A"), "");
}

TEST_F(CommandsTest, WorkspaceIdsRunInTheShell) {
  start();
  // Counts every row, trashed items included, since trashing only sets deleted_at. The starting
  // data has two items.
  const auto items = [&] { return count("SELECT count(*) FROM item"); };
  EXPECT_EQ(items(), "2");
  run("newPage");
  EXPECT_EQ(items(), "3");
  EXPECT_NE(page(), nullptr);
  run("newDoc");
  EXPECT_EQ(items(), "3");  // the page was left empty, so it went
  EXPECT_NE(doc_view(), nullptr);
  run("sidebar");
  EXPECT_FALSE(state().sidebar_shown);
  run("sidebar");
  EXPECT_TRUE(state().sidebar_shown);
  run("dark");
  EXPECT_TRUE(state().dark);
  EXPECT_TRUE(state().sidebar.dark);
  // The theme must reach the document that is already open, not only the shell's own state, and
  // the choice is also stored as "1" or "0" under the key 'dark'.
  EXPECT_EQ(doc_view()->editor().theme.page, paint::Theme::dark().page);
  EXPECT_EQ(count("SELECT v FROM meta WHERE k = 'dark'"), "1");
  run("light");
  EXPECT_FALSE(state().dark);
  EXPECT_EQ(count("SELECT v FROM meta WHERE k = 'dark'"), "0");
  run("mode");
  EXPECT_FALSE(state().edit);
  run("mode");
  EXPECT_TRUE(state().edit);
  // The workspace's lists and prompts open in the overlay, each replacing the one before.
  const std::pair<const char*, const char*> overlays[] = {{"newMenu", "Create new"},
                                                          {"search", "Search pages, docs…"},
                                                          {"trashView", "Trash is empty"},
                                                          {"newFolder", "Folder name"},
                                                          {"rename", "Rename"}};
  for (const auto& [command, heading] : overlays) {
    run(command);
    ASSERT_TRUE(state().overlay) << command;
    EXPECT_EQ(state().overlay->title, heading) << command;
  }
  // Ids whose targets come later are reached and change nothing.
  for (const char* later : {"upload", "import", "export", "no such id"}) run(later);
  // Still 3: opening the prompts for a new folder or a rename creates nothing by itself.
  EXPECT_EQ(items(), "3");
  // "trash" moves the open item there.
  const std::string open = *state().current;
  // The id was copied beforehand because trashing may change which item is current. The row stays
  // in the table and only gains a deletion time.
  run("trash");
  EXPECT_EQ(count("SELECT count(*) FROM item WHERE deleted_at IS NOT NULL AND id = '" + open + "'"), "1");
  run("quit");
  EXPECT_TRUE(loop->core().exiting());
}

TEST_F(CommandsTest, ItemCommandsWithNothingOpenChangeNothing) {
  start();
  // Moving to a space with no items leaves the commands without a target. The two original items
  // still exist in the other space, so the count of 2 shows that none of them was duplicated or
  // otherwise added to by mistake.
  app->act(overlay::Act::CreateSpace, "Empty");  // a space without items: nothing is open
  for (const char* c : {"duplicate", "rename", "trash", "bold", "paste", "zoomIn", "image", "selectAll"}) run(c);
  EXPECT_EQ(count("SELECT count(*) FROM item"), "2");
  // "image" has to notice that nothing is open before it asks for a file.
  EXPECT_TRUE(dialogs.calls.empty());
}

// A page holds Markdown source, so a format shows up as marker characters in the text. Commands
// that have no effect on that text, such as "underline", "al:center" and "zoomIn", are listed with
// the source unchanged.
TEST_F(CommandsTest, PageCommands) {
  struct Case {
    const char* id;
    std::string source;  // with the first line selected whole
    std::string after;
  } cases[] = {
      {"bold", "word", "**word**"},   {"italic", "word", "*word*"},   {"strike", "word", "~~word~~"},
      {"ty:h2", "word", "## word"},   {"ty:quote", "word", "> word"}, {"ul", "word", "- word"},
      {"todo", "word", "- [ ] word"}, {"ty:p", "# word", "word"},     {"underline", "word", "word"},
      {"indent", "word", "word"},     {"al:center", "word", "word"},  {"zoomIn", "word", "word"},
  };
  for (const auto& c : cases) {
    open("note", c.source);
    ASSERT_NE(page(), nullptr);
    page()->ed.anchor = {0, 0};
    // The selection runs to the end of the source, markers included: for "# word" it covers
    // columns 0 to 6, and "ty:p" leaves just "word".
    page()->ed.caret = {0, c.source.size()};
    run(c.id);
    EXPECT_EQ(page()->ed.text(), c.after) << c.id;
  }
}

TEST_F(CommandsTest, PageClipboardUndoAndSelectAll) {
  open("note", "one two\nthree");
  // One reference serves the whole test, which works because no other item is opened and the
  // page's view stays in place.
  md::MdEditor& ed = page()->ed;
  run("selectAll");
  EXPECT_EQ(ed.anchor, (md::Pos{0, 0}));
  // Positions are line and column: {1, 5} lies on the second line, after the five letters of
  // "three".
  EXPECT_EQ(ed.caret, (md::Pos{1, 5}));
  ed.anchor = {0, 0};
  ed.caret = {0, 3};
  run("copy");
  EXPECT_EQ(clipboard.text_, "one");
  // A page copies plain text only and offers no HTML.
  EXPECT_EQ(clipboard.html_, std::nullopt);
  // A cut the clipboard refuses keeps the text.
  clipboard.fail = true;
  run("cut");
  EXPECT_EQ(ed.text(), "one two\nthree");
  clipboard.fail = false;
  ed.anchor = {0, 4};
  ed.caret = {0, 7};
  run("cut");
  // Columns 4 to 7 of "one two" hold "two", so the blank before it stays at the end of the line.
  EXPECT_EQ(ed.text(), "one \nthree");
  EXPECT_EQ(clipboard.text_, "two");
  // HTML is put beside the text "two" left by the cut. A page must paste the text and ignore the
  // HTML, which gives "threetwo".
  clipboard.html_ = "<b>html</b>";
  ed.anchor = ed.caret = {1, 5};
  run("paste");
  EXPECT_EQ(ed.text(), "one \nthreetwo");
  run("undo");
  EXPECT_EQ(ed.text(), "one \nthree");
  run("redo");
  EXPECT_EQ(ed.text(), "one \nthreetwo");
  run("undo");
  // Ctrl+Y redoes through the text keys.
  platform::Modifiers ctrl;
  ctrl.control = ctrl.command = true;
  // The modifier change goes out before the key, in the order a real keyboard reports them, and
  // the key event carries the same modifiers.
  emit(ev::ModifiersChanged{ctrl});
  emit(ev::Key{"y", "y", ctrl, false});
  EXPECT_EQ(ed.text(), "one \nthreetwo");
  ed.anchor = ed.caret = {0, 0};
  run("rule");
  EXPECT_EQ(ed.text(), "\n---\none \nthreetwo");
  // Viewing mode: copy works, cut and paste change nothing.
  ed.read_only = true;
  ed.anchor = {3, 0};
  ed.caret = {3, 5};
  // The marker "x" catches both mistakes: a cut that went through would replace it on the
  // clipboard, and a paste that went through would bring it into the text.
  clipboard.text_ = "x";
  run("cut");
  run("paste");
  EXPECT_EQ(ed.text(), "\n---\none \nthreetwo");
  EXPECT_EQ(clipboard.text_, "x");
  run("copy");
  EXPECT_EQ(clipboard.text_, "three");
}

// Runs the commands one after another on a single paragraph, so each expectation also builds on
// the state the earlier commands left.
TEST_F(CommandsTest, DocumentCommands) {
  open("doc", "");
  ASSERT_NE(doc_view(), nullptr);
  ViewCtx c = app->ctx();
  doc_view()->type_text(c, "Hello world");
  const editor::Editor& ed = doc_view()->editor();
  run("selectAll");
  run("bold");
  EXPECT_TRUE(ed.doc.para(0)->runs[0].marks.bold);
  run("ty:h1");
  EXPECT_EQ(ed.doc.para(0)->ptype, model::PType::H1);
  run("al:center");
  EXPECT_EQ(ed.doc.para(0)->align, model::Align::Center);
  run("todo");
  ASSERT_TRUE(ed.doc.para(0)->list);
  EXPECT_EQ(ed.doc.para(0)->list->kind, model::ListKind::check);
  // Asking for another kind of list converts the checklist into a numbered one; it does not switch
  // the list off.
  run("ol");
  ASSERT_TRUE(ed.doc.para(0)->list);
  EXPECT_EQ(ed.doc.para(0)->list->kind, model::ListKind::ordered);
  run("letter");
  EXPECT_EQ(ed.doc.page, model::PageSize::Letter);
  // Changing the page size is an undo step of its own, so one undo brings back A4.
  run("undo");
  EXPECT_EQ(ed.doc.page, model::PageSize::A4);
  // Zoom steps in 32-bit floats written as their shortest decimals.
  for (const char* want : {"1.1", "1.21", "1.3310001"}) {
    // Each step multiplies by 1.1: 1 gives 1.1, then 1.21, then 1.331, which 32-bit rounding turns
    // into 1.3310001. The comparison is exact, so doing the sum in double precision could fail
    // here.
    run("zoomIn");
    EXPECT_EQ(ed.zoom, std::strtof(want, nullptr)) << want;
  }
  run("zoom100");
  EXPECT_EQ(ed.zoom, 1.0f);
  run("zoomOut");
  // Zooming out divides by 1.1 and does not subtract 0.1: 1 / 1.1 is 0.9090909, not 0.9.
  EXPECT_EQ(ed.zoom, std::strtof("0.9090909", nullptr));
  // None of these may alter the text, whether or not a document knows the id.
  for (const char* unknown : {"fit", "run", "find", "replace"}) run(unknown);
  EXPECT_EQ(ed.doc.plain_text(), "Hello world");
}

// The typed character depends on the keyboard layout, so shortcuts with digits are matched by the
// digit on the key. Shift and the 8 key type "*" on one layout and "8" on another, yet both must
// run "ul" and turn "word" into "- word". Without a digit, "*" matches nothing and the text stays.
TEST_F(CommandsTest, CtrlWithADigitRunsTheItemOfTheKeysDigitWhateverTheKeyTypes) {
  struct Case {
    const char* name;  // what the key types with the modifiers held
    bool shift, alt;
    char digit;  // the digit printed on the key, 0 for none
    const char* after;
  } cases[] = {
      {"&", true, false, '7', "1. word"},  // Shift+7 on a US layout
      {"*", true, false, '8', "- word"},  {"(", true, false, '9', "- [ ] word"},
      {"8", true, false, '8', "- word"},  // a layout with the digits on the shifted level
      {"&", false, true, '1', "# word"},  // and Ctrl+Alt+1 there
      {"8", false, false, '8', "word"},   // Ctrl+8 is no item's
      {"*", true, false, 0, "word"},      // a "*" off the digit row
  };
  for (const Case& c : cases) {
    open("note", "word");
    app->open_item(id);
    ASSERT_NE(page(), nullptr);
    page()->ed.anchor = {0, 0};
    page()->ed.caret = {0, 4};
    platform::Modifiers m{.shift = c.shift, .control = true, .option = c.alt, .command = true};
    emit(ev::ModifiersChanged{m});
    emit(ev::Key{c.name, c.name, m, false, c.digit});
    // Lets go of the modifiers, so that they do not stay held for whatever follows.
    emit(ev::ModifiersChanged{});
    EXPECT_EQ(page()->ed.text(), c.after) << c.name << " " << c.digit;
  }
  // A document gets the checklist of Ctrl+Shift+9, and the key types nothing.
  open("doc", "");
  app->open_item(id);
  ASSERT_NE(doc_view(), nullptr);
  {
    ViewCtx c = app->ctx();
    doc_view()->type_text(c, "Hello");
  }
  platform::Modifiers m{.shift = true, .control = true, .command = true};
  emit(ev::ModifiersChanged{m});
  emit(ev::Key{"(", "(", m, false, '9'});
  emit(ev::ModifiersChanged{});
  ASSERT_TRUE(doc_view()->editor().doc.para(0)->list);
  EXPECT_EQ(doc_view()->editor().doc.para(0)->list->kind, model::ListKind::check);
  EXPECT_EQ(doc_view()->editor().doc.plain_text(), "Hello");
  // The menu still shows the digit.
  EXPECT_EQ(find_item(menu_host->menus, "ul")->shortcut, "Ctrl+Shift+8");
}

// Follows seven launches by their index in the fake launcher: 0 to 3 come from the HTML view, 4 to
// 6 from the file view. Each is ended at a chosen moment to see who, if anyone, hears of it.
TEST_F(CommandsTest, AnOpenerThatFailsShowsTheViewsNoticeWithItsExitStatusAndSuccessChangesNothing) {
  platform::FakeLauncher launcher;
  // The launcher is set for the whole process and points to a local object, so the last line of
  // the test has to take it out again before the object goes.
  shell::set_url_launcher(&launcher);
  open("html", "<!doctype html>\n<title>Run check</title>\n<p>hi</p>\n");
  app->open_item(id);
  auto* code = dynamic_cast<views::code::CodeView*>(state().content.view());
  ASSERT_NE(code, nullptr);
  // One launch for each entry of the cases table below, so launch i can end with case i.
  for (int i = 0; i < 4; ++i) run("run");
  ASSERT_EQ(launcher.launched.size(), 4u);
  EXPECT_FALSE(code->notice) << "nothing is reported while the browser runs";
  // Builds a result for the launcher. An exit code of 0 alone is not success: a signal or an error
  // text beside it still counts as failure, as the last two cases show.
  auto ended = [](int code, int signal = 0, const char* error = "") {
    platform::Ended e;
    e.code = code;
    e.signal = signal;
    e.error = error;
    return e;
  };
  const std::pair<platform::Ended, const char*> cases[] = {
      {ended(0), nullptr},
      {ended(4), "Couldn't open the browser: exit status 4"},
      {ended(0, 9), "Couldn't open the browser: ended by signal 9"},
      {ended(0, 0, "Failed to execute child process “xdg-open” (No such file or directory)"),
       "Couldn't open the browser: Failed to execute child process “xdg-open” (No such file or directory)"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The notice is cleared before each ending, otherwise the message of an earlier case could
    // pass for the result of this one. A null text in the table means that no notice may appear.
    code->notice.reset();
    launcher.end(i, cases[i].first);
    settle();
    if (cases[i].second) EXPECT_EQ(code->notice, cases[i].second) << i;
    else EXPECT_FALSE(code->notice) << i;
  }
  // The file page says it of the file; an opener that ends after its view was left tells no one.
  {
    Store s = open_store();
    id = *s.create_item(s.current_space()->id, std::nullopt, "file", "notes.txt");
    s.put_blob(id, "notes.txt", "text/plain", {'h', 'i'});
  }
  // The item was added through a separate store, so the application has to read its tree again
  // before opening it.
  app->reload_tree();
  app->open_item(id);
  auto* file = dynamic_cast<views::file::FileView*>(state().content.view());
  ASSERT_NE(file, nullptr);
  for (int i = 0; i < 3; ++i) run("open");
  ASSERT_EQ(launcher.launched.size(), 7u);
  // The file view is still on screen, so this ending is reported there. Launch 5 ends after a note
  // has taken the view's place and launch 6 after a fresh start(), and neither may touch what is
  // shown by then.
  launcher.end(4, ended(2));
  EXPECT_EQ(file->notice(), "Couldn't open the file: exit status 2");
  app->open_item(*state().store.create_item(state().sidebar.space->id, std::nullopt, "note", "later"));
  launcher.end(5, ended(3));
  EXPECT_EQ(page()->ed.text(), "later");
  start();  // nor after the application itself is gone
  launcher.end(6, ended(3));
  shell::set_url_launcher(nullptr);
}

TEST_F(CommandsTest, DocumentClipboard) {
  open("doc", "");
  ViewCtx c = app->ctx();
  doc_view()->type_text(c, "Hello world");
  const editor::Editor& ed = doc_view()->editor();
  run("copy");
  EXPECT_EQ(clipboard.writes, 0);  // nothing selected
  run("selectAll");
  run("copy");
  ASSERT_TRUE(clipboard.html_);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the HTML
  // begins with this header. The charset must be declared there for readers of the clipboard to
  // decode the text as UTF-8.
  EXPECT_EQ(clipboard.html_->rfind("<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
                                   "charset=utf-8\"></head><body>",
                                   0),
            0u)
      << *clipboard.html_;
  EXPECT_NE(clipboard.html_->find("Hello world"), std::string::npos);
  // 14 is the length of "</body></html>", seven characters for each tag.
  EXPECT_EQ(clipboard.html_->substr(clipboard.html_->size() - 14), "</body></html>");
  EXPECT_EQ(clipboard.text_, "Hello world");
  clipboard.fail = true;
  // The text may be removed only once the clipboard has taken it, otherwise a refused cut would
  // lose it.
  run("cut");
  EXPECT_EQ(ed.doc.plain_text(), "Hello world");
  clipboard.fail = false;
  run("cut");
  EXPECT_EQ(ed.doc.plain_text(), "");
  // Paste takes the HTML, paste as plain text only the text.
  clipboard.html_ = "<p><b>bold</b></p>";
  clipboard.text_ = "plain";
  // The cut left the document empty, so the result is exactly what was pasted. The HTML and the
  // text differ, which shows which of them each command used.
  run("paste");
  EXPECT_EQ(ed.doc.plain_text(), "bold");
  EXPECT_TRUE(ed.doc.para(0)->runs[0].marks.bold);
  run("pastePlain");
  EXPECT_EQ(ed.doc.plain_text(), "boldplain");
  clipboard.html_.reset();
  clipboard.text_.reset();
  // With neither format on the clipboard, paste leaves the document alone.
  run("paste");
  EXPECT_EQ(ed.doc.plain_text(), "boldplain");
}

// An image lives in two places: the run in the text names a source, and the document's maps hold
// the bytes and the pixels under that name. The test follows both through inserting, reopening,
// duplicating and purging.
TEST_F(CommandsTest, ImagesInADocumentAreKeptWithTheItem) {
  open("doc", "");
  const std::string red = file("photo.png", kRed);
  insert(red);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, "open_file");
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "Images");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "webp"}));
  views::DocView* d = doc_view();
  using Runs = std::vector<std::pair<std::string, std::string>>;
  // The source is built from the file's name, and the name also becomes the alternative text.
  EXPECT_EQ(image_runs(d->editor().doc), (Runs{{"docx-media:photo.png", "photo.png"}}));
  EXPECT_EQ(d->image_files().at("docx-media:photo.png"), kRed);
  EXPECT_EQ(d->image_pixels().count("docx-media:photo.png"), 1u);
  // The same bytes again share the source; other bytes under the same name get their own.
  insert(file("copy.png", kRed));
  std::filesystem::create_directories(folder + "/files/other");
  const std::string blue = folder + "/files/other/photo.png";
  std::ofstream(blue, std::ios::binary).write(reinterpret_cast<const char*>(kBlue.data()), kBlue.size());
  insert(blue);
  // Three runs but two sources. copy.png has the bytes already kept as photo.png, so it reuses
  // that source with its own alternative text. The other photo.png has new bytes under a taken
  // name and becomes photo-2.png.
  EXPECT_EQ(image_runs(d->editor().doc), (Runs{{"docx-media:photo.png", "photo.png"},
                                               {"docx-media:photo.png", "copy.png"},
                                               {"docx-media:photo-2.png", "photo.png"}}));
  // Cancelling, an unreadable file and bytes that are no image insert nothing.
  run("image");
  insert(folder + "/files/missing.png");
  insert(file("junk.png", {1, 2, 3}));
  EXPECT_EQ(image_runs(d->editor().doc).size(), 3u);
  EXPECT_EQ(d->image_files().size(), 2u);
  // One row for each distinct source, not for each place where it is used.
  EXPECT_EQ(count("SELECT count(*) FROM item_image"), "2");

  // Both maps come back when the document is opened again, and a duplicate has its own copies.
  wait(800);
  run("newPage");
  app->open_item(id);
  // The view has to be fetched again: leaving the document and opening it anew replaces the view,
  // and the old pointer must not be used.
  d = doc_view();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->image_files().at("docx-media:photo.png"), kRed);
  EXPECT_EQ(d->image_files().at("docx-media:photo-2.png"), kBlue);
  EXPECT_EQ(d->image_pixels().size(), 2u);
  run("duplicate");
  // Duplicating also opens the new item, so the current id is now the copy's.
  const std::string copy = *state().current;
  ASSERT_NE(copy, id);
  EXPECT_EQ(doc_view()->image_files().size(), 2u);
  // Purging the original keeps the duplicate's images.
  {
    // Trashing comes before purging, and both go through a store of the test's own that closes
    // with the block.
    Store s = open_store();
    s.trash(id, false);
    s.purge(id, false);
  }
  EXPECT_EQ(count("SELECT count(*) FROM item_image WHERE item_id = '" + id + "'"), "0");
  EXPECT_EQ(count("SELECT count(*) FROM item_image WHERE item_id = '" + copy + "'"), "2");
  // A document in viewing mode asks for no image.
  app->act(overlay::Act::ToggleMode, "");
  // Counts the dialogs asked so far, because the earlier inserts already left entries in the list.
  const size_t asked = dialogs.calls.size();
  run("image");
  EXPECT_EQ(dialogs.calls.size(), asked);
}

// With a fake view that records what reaches it, the test shows which ids the shell passes on and
// which it handles itself.
TEST_F(CommandsTest, ViewsGetTheIdsUnchanged) {
  start();
  FakeView& v = use_view();
  for (const char* c : {"bold", "ty:h1", "cut", "al:center", "zoomIn"}) run(c);
  EXPECT_EQ(v.commands, (std::vector<std::string>{"bold", "ty:h1", "cut", "al:center", "zoomIn"}));
  // "fit" falls back to "zoomFit" when the view does not know it.
  v.commands.clear();
  run("fit");
  EXPECT_EQ(v.commands, (std::vector<std::string>{"fit", "zoomFit"}));
  v.commands.clear();
  // Once the view accepts "fit", the fallback must not run as well, or the zoom would be changed
  // twice.
  v.known_command = "fit";
  run("fit");
  EXPECT_EQ(v.commands, (std::vector<std::string>{"fit"}));
  // Ctrl+E switches a view with a preview between viewing and editing instead.
  v.commands.clear();
  v.preview = true;
  // The mode is remembered and compared, so the test does not depend on whether the application
  // starts in viewing or editing mode.
  const bool was = state().edit;
  run("al:center");
  EXPECT_TRUE(v.commands.empty());
  EXPECT_NE(state().edit, was);
  run("dark");
  EXPECT_TRUE(v.dark);
}

// The overlay's field must handle word deletion itself: Ctrl+Backspace after "one two" removes
// "two" and keeps the blank before it.
TEST_F(CommandsTest, TheOverlayFieldTakesTheLinuxWordKeys) {
  start();
  run("search");
  ASSERT_TRUE(state().overlay);
  type("one two");
  EXPECT_EQ(state().overlay->query, "one two");
  platform::Modifiers ctrl;
  ctrl.control = ctrl.command = true;
  emit(ev::ModifiersChanged{ctrl});
  emit(ev::Key{"Backspace", "\b", ctrl, false});
  EXPECT_EQ(state().overlay->query, "one ");  // one word, not the whole field
  emit(ev::ModifiersChanged{});
}

TEST(MenuLanguage, VietnameseLabelsKeepTheApplicationMenusName) {
  // The language is settled once per process: the child starts afresh and sets it first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The whole block runs in a child process, so the changed language never reaches the other
  // tests. Expectations failing in there would not be reported here, so the comparisons are joined
  // into one value and handed back as the exit status: 0 when every label matches, 1 otherwise.
  EXPECT_EXIT(
      {
        setenv("VORNIC_LANG", "vi", 1);
        const auto bar = shell::build_menu();
        const bool ok = bar[0].title == "Vornic" && bar[0].items[0].label == "Giới thiệu Vornic" &&
                        bar[0].items[2].label == "Thoát Vornic" && bar[1].title == "Tệp" &&
                        bar[1].items[0].label == "Trang mới" && bar[5].items[0].label == "Ẩn / hiện thanh bên" &&
                        bar[6].title == "Cửa sổ" && bar[6].items[0].label == "Thu nhỏ";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
