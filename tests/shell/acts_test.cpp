// The workspace commands, each run on a small workspace: the rows and the sidebar after it.
#include <map>

#include "fixture.h"
#include "overlay/act.h"

using namespace shell_test;
using overlay::Act;
using overlay::Cmd;

namespace {

// The workspace: Drafts, A holding B holding "Deep" (the newest item, open at start), C empty,
// and "Top" at the top level.
class ActsTest : public AppTest {
 protected:
  // Fills the store before start(), so the app finds these rows when it first loads. The ids are
  // kept under the names the tests use, because each run of SetUp makes its rows anew.
  void SetUp() override {
    AppTest::SetUp();
    Store s = open_store();
    space = s.current_space()->id;
    ids["Drafts"] = *s.drafts_folder(space);
    ids["A"] = *s.create_folder(space, std::nullopt, "A");
    ids["B"] = *s.create_folder(space, ids["A"], "B");
    ids["C"] = *s.create_folder(space, std::nullopt, "C");
    ids["Top"] = *s.create_item(space, std::nullopt, "note", "# Top\nbody");
    ids["Deep"] = *s.create_item(space, ids["B"], "note", "# Deep");
    // Fixed times make Deep a month newer than Top, however quickly the two were created. The
    // tests rely on this order: Deep is open at start, and Top takes over when Deep is trashed.
    exec(test_connection(s), "UPDATE item SET updated_at = '2024-01-01T00:00:00.000Z' WHERE id = '" + ids["Top"] + "'");
    exec(test_connection(s),
         "UPDATE item SET updated_at = '2024-02-01T00:00:00.000Z' WHERE id = '" + ids["Deep"] + "'");
    start();
  }

  // The sidebar's rows: indented by depth, folders with "/", the open item with "*", the
  // selection with "<".
  std::string tree() {
    // Rows are joined with a bar and indented two spaces a level, so Deep, two levels down, open
    // and selected, reads as four spaces and then Deep*<. The open mark comes before the selection
    // mark, and expected strings must keep that order.
    std::string out;
    for (const shell::Row& r : state().sidebar.rows) {
      if (!out.empty()) out += "|";
      out += std::string(2 * r.depth, ' ') + r.title + (r.is_folder ? "/" : "");
      if (state().current == r.id) out += "*";
      if (state().sidebar.sel == r.id) out += "<";
    }
    return out;
  }
  // A name that is not in the map passes through unchanged, which lets a case give an empty
  // argument or an id that matches no item. Asking count first keeps the lookup from adding an
  // empty entry.
  std::string id_of(const std::string& name) { return ids.count(name) ? ids[name] : name; }
  // Selects a row as the user does: a secondary press on it, and Escape for the menu it opens.
  void select(const std::string& id) {
    // The press lands 5 below the top of the row: rows start at 94 and are 28 high, so C, at index
    // 4 in the starting tree, is pressed at y = 211. An id without a row gets no press, though
    // Escape is still sent.
    for (size_t r = 0; r < state().sidebar.rows.size(); ++r)
      if (state().sidebar.rows[r].id == id)
        press(50, 94 + 28 * static_cast<float>(r) + 5, platform::ev::Button::Secondary);
    emit(platform::ev::Key{"Escape", "", {}, false});
  }
  // Gives the first column of the first row as text, read through a store of its own so that it
  // sees what was really written. A failed statement, no row and a NULL all give an empty string,
  // so a check against "" cannot tell them apart.
  std::string q(const std::string& sql) {
    Store s = open_store();
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(test_connection(s), sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
    // The text belongs to the statement, so it is copied into out before this call frees it. When
    // prepare fails, st is null and finalizing it does nothing.
    sqlite3_finalize(st);
    return out;
  }

  std::string space;
  std::map<std::string, std::string> ids;
};

// The tree right after SetUp. Cases that should leave the sidebar as it was, such as a blank
// rename, expect this string again.
const char* const kStart = "Drafts/|A/|  B/|    Deep*<|C/|Top";

}  // namespace

TEST_F(ActsTest, EveryActOnTheStoreAndTheSidebar) {
  // A step run before the act under test: "sel" selects the named row, while "trash" and
  // "trashdir" trash an item or a folder.
  struct Pre {
    const char* op;  // "sel", "trash", "trashdir"
    const char* name;
  };
  struct Case {
    const char* name;
    std::vector<Pre> pre;
    Act act;
    // A name, not an id, since the ids do not exist until SetUp has run for the case. It is looked
    // up just before the act runs.
    const char* arg;
    // Whether arg names a folder; it is handed to Cmd beside the id.
    bool folder;
    const char* text;
    // Replies for the confirm dialog, in the order they will be asked for. Empty for acts that do
    // not ask.
    std::vector<bool> answers;
    const char* tree;
  };
  // One case a row.
  // clang-format off
  const Case cases[] = {
      {"open", {}, Act::Open, "Top", false, "", {}, "Drafts/|A/|  B/|    Deep|C/|Top*<"},
      {"folder in the selected folder", {{"sel", "C"}}, Act::CreateFolder, "", false, "  ", {},
       "Drafts/|A/|  B/|    Deep*|C/|  New Folder/<|Top"},
      {"folder at the top, trimmed", {{"sel", "Top"}}, Act::CreateFolder, "", false, "  Work ", {},
       "Drafts/|A/|  B/|    Deep*|C/|Top|Work/<"},
      {"rename folder", {}, Act::RenameFolder, "A", true, " Alpha  ", {}, "Drafts/|Alpha/|  B/|    Deep*<|C/|Top"},
      {"rename folder blank", {}, Act::RenameFolder, "A", true, "   ", {}, kStart},
      {"rename item", {}, Act::RenameItem, "Top", false, " Renamed ", {}, "Drafts/|A/|  B/|    Deep*<|C/|Renamed"},
      {"rename item blank", {}, Act::RenameItem, "Top", false, "", {}, kStart},
      {"trash the folder above the open item", {}, Act::Trash, "A", true, "", {}, "Drafts/|C/|Top*<"},
      {"trash an unrelated folder", {}, Act::Trash, "C", true, "", {}, "Drafts/|A/|  B/|    Deep*<|Top"},
      {"trash the open item", {}, Act::Trash, "Deep", false, "", {}, "Drafts/|A/|  B/|C/|Top*<"},
      {"trash another item", {}, Act::Trash, "Top", false, "", {}, "Drafts/|A/|  B/|    Deep*<|C/"},
      {"restore an item opens it", {{"trash", "Top"}}, Act::Restore, "Top", false, "", {},
       "Drafts/|A/|  B/|    Deep|C/|Top*<"},
      {"restore a folder", {{"trashdir", "C"}}, Act::Restore, "C", true, "", {}, kStart},
      {"delete forever, yes", {{"trash", "Top"}}, Act::DeleteForever, "Top", false, "", {true},
       "Drafts/|A/|  B/|    Deep*<|C/"},
      {"delete forever, no", {{"trash", "Top"}}, Act::DeleteForever, "Top", false, "", {false},
       "Drafts/|A/|  B/|    Deep*<|C/"},
      {"empty trash, yes", {{"trash", "Top"}, {"trashdir", "C"}}, Act::EmptyTrash, "", false, "", {true},
       "Drafts/|A/|  B/|    Deep*<"},
      {"empty trash, no", {{"trash", "Top"}, {"trashdir", "C"}}, Act::EmptyTrash, "", false, "", {false},
       "Drafts/|A/|  B/|    Deep*<"},
      {"duplicate", {}, Act::Duplicate, "Top", false, "", {}, "Drafts/|A/|  B/|    Deep|C/|Top|Top (copy)*<"},
      {"new page in the selected folder", {{"sel", "C"}}, Act::NewPage, "", false, "", {},
       "Drafts/|A/|  B/|    Deep|C/|  Untitled*<|Top"},
      {"rename space keeps the tree", {}, Act::RenameSpace, "", false, " Home ", {}, kStart},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh workspace for every case
    SetUp();
    // Selection goes through real presses, but trashing calls act directly. The order matters: a
    // case that restores or purges needs its row in the trash first.
    for (const Pre& p : c.pre) {
      if (std::string_view(p.op) == "sel") select(id_of(p.name));
      else app->act(Cmd(Act::Trash, id_of(p.name), std::string_view(p.op) == "trashdir"), "");
    }
    // Queued after the steps above, so the replies are there for the act under test.
    for (bool a : c.answers) dialogs.confirm_answers.push_back(a);
    app->act(Cmd(c.act, id_of(c.arg), c.folder), c.text);
    settle();
    EXPECT_EQ(tree(), c.tree);
  }
}

TEST_F(ActsTest, TrashAndPurgeReachTheRows) {
  // A holds B, yet just one folder row gets a deletion time: the mark goes on the trashed folder
  // and not on the folders inside it.
  app->act(Cmd(Act::Trash, ids["A"], true), "");
  EXPECT_EQ(q("SELECT count(*) FROM folder WHERE deleted_at IS NOT NULL"), "1");
  dialogs.confirm_answers = {false};
  app->act(Cmd(Act::DeleteForever, ids["A"], true), "");
  // One call in all, so moving A to the trash asked nothing and the dialog came from the delete.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].title, "Delete forever?");
  EXPECT_EQ(dialogs.calls[0].text, "This item will be removed from this device. You can't undo this.");
  EXPECT_EQ(dialogs.calls[0].buttons, (std::vector<std::string>{"Yes", "No"}));
  // Either answer shows the trash again.
  ASSERT_TRUE(state().overlay);
  EXPECT_EQ(state().overlay->title, "Search trash…");
  EXPECT_EQ(state().overlay->entries.size(), 2u);
  // The answer was no, so A's row must still be there.
  EXPECT_EQ(q("SELECT count(*) FROM folder WHERE id = '" + ids["A"] + "'"), "1");

  app->act(Cmd(Act::Trash, ids["Top"], false), "");
  dialogs.confirm_answers = {true};
  app->act(Act::EmptyTrash, "");
  EXPECT_EQ(dialogs.calls.back().title, "Empty trash?");
  // Deep goes too, though it was never trashed itself: it lay in B, inside the trashed A. For the
  // same reason B is gone from the folders below, which leaves Drafts and C.
  EXPECT_EQ(q("SELECT count(*) FROM item"), "0");
  EXPECT_EQ(q("SELECT group_concat(name) FROM folder"), "Drafts,C");
  // With no item left to open in its place, the page must be emptied as well.
  EXPECT_EQ(state().current, std::nullopt);
  EXPECT_TRUE(state().content.empty());
}

TEST_F(ActsTest, RenamingTheOpenEmptyItemKeepsItAndItsMode) {
  app->act(Act::NewPage, "");
  std::string fresh = *state().current;
  // A new page opens for editing, so one toggle puts it in view mode. The rename must then leave
  // that mode alone, both in the state and in the editor's read_only flag.
  app->act(Act::ToggleMode, "");
  ASSERT_FALSE(state().edit);
  app->act(Cmd(Act::RenameItem, fresh), "  Named  ");
  EXPECT_EQ(state().current, fresh);
  EXPECT_FALSE(state().edit);
  ASSERT_TRUE(page());
  EXPECT_TRUE(page()->ed.read_only);
  // The page had no heading to replace, so the trimmed name becomes its first line.
  EXPECT_EQ(source_of(fresh), "# Named");
}

TEST_F(ActsTest, TrashingTheOpenItemSavesItsPendingChangeFirst) {
  // The change is still pending when the trash act comes. The caret is at the start of the text,
  // so the saved source begins with x; reading "# Deep" here would mean the typing was lost.
  type("x");
  app->act(Cmd(Act::Trash, ids["Deep"], false), "");
  EXPECT_EQ(source_of(ids["Deep"]), "x# Deep");
  EXPECT_EQ(state().current, ids["Top"]);
}

TEST_F(ActsTest, AFolderLoopEndsTheWalkAndKeepsTheOpenItem) {
  // Damaged data: B's parent is a folder whose parent is B.
  {
    Store s = open_store();
    std::string x = *s.create_folder(space, ids["B"], "X");
    // Going up from Deep now gives B, X, B, X and so on, reaching neither the top level nor C.
    // Trashing C must still finish and leave Deep open.
    exec(test_connection(s), "UPDATE folder SET parent_id = '" + x + "' WHERE id = '" + ids["B"] + "'");
  }
  // The loop was written through another store, so the app has to read the folders again to see
  // it.
  app->reload_tree();
  app->act(Cmd(Act::Trash, ids["C"], true), "");
  EXPECT_EQ(state().current, ids["Deep"]);
  EXPECT_FALSE(state().content.empty());
}

TEST_F(ActsTest, SpacesAreMadeSwitchedAndRenamed) {
  std::string first = space;
  // A blank name falls back to "New space". The new space has its own Drafts and no items, so
  // nothing is open afterwards.
  app->act(Act::CreateSpace, "   ");
  ASSERT_TRUE(state().sidebar.space);
  EXPECT_EQ(state().sidebar.space->name, "New space");
  EXPECT_NE(state().sidebar.space->id, first);
  EXPECT_EQ(tree(), "Drafts/");
  EXPECT_EQ(state().current, std::nullopt);
  EXPECT_TRUE(state().content.empty());
  app->act(Act::RenameSpace, " Side ");
  EXPECT_EQ(state().sidebar.space->name, "Side");
  // Unlike creating, renaming to a blank name has no fallback: the old name stays.
  app->act(Act::RenameSpace, "  ");
  EXPECT_EQ(state().sidebar.space->name, "Side");
  app->act(Cmd(Act::OpenSpace, first), "");
  EXPECT_EQ(state().sidebar.space->id, first);
  EXPECT_EQ(state().current, ids["Deep"]);
  EXPECT_TRUE(state().sidebar.open.count(ids["B"]));  // emptied, then the opened item revealed
  EXPECT_FALSE(state().sidebar.open.count(ids["C"]));
}

TEST_F(ActsTest, CreateSeedsEachKind) {
  struct Case {
    // The kind asked for, which need not be the kind stored: "diagram" is stored as a board and
    // the unknown "weird" as a note.
    const char* asked;
    const char* kind;
    std::string source;
  };
  const Case cases[] = {
      {"db", "db", "New table"},
      {"mindmap", "mindmap", "# "},
      {"board", "board", "{\"$vorn\": \"board\", \"v\": 1, \"name\": \"Whiteboard\",\n  \"nodes\": []\n}\n"},
      {"fn", "fn",
       "// New function\nexport default async function (event, vorn) {\n  console.log(\"Run by\", event.trigger, "
       "event.args);\n  return { ok: true };\n}\n"},
      {"diagram", "board", ""},
      {"html", "html", ""},
      {"weird", "note", ""},
  };
  // These cases share one workspace, so each new item becomes the open one and is the starting
  // point for the next.
  for (const Case& c : cases) {
    app->act(Cmd(Act::Create, c.asked), "");
    ASSERT_TRUE(state().current) << c.asked;
    EXPECT_EQ(q("SELECT kind FROM item WHERE id = '" + *state().current + "'"), c.kind) << c.asked;
    // An empty source in the table means the text is not checked, not that it must be empty.
    if (!c.source.empty()) {
      EXPECT_EQ(source_of(*state().current), c.source) << c.asked;
    }
    // Created in the folder the sidebar had selected: the last new item's, Deep's folder.
    EXPECT_EQ(q("SELECT folder_id FROM item WHERE id = '" + *state().current + "'"), ids["B"]) << c.asked;
  }
}

TEST_F(ActsTest, PromptsOpenWithTheirTitleAndTextAndRunTheirActOnEnter) {
  struct Case {
    // Holds a name where the app expects an id. The cases are const, so the loop swaps in the id
    // on a copy.
    Cmd act;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {Act::NewFolderPrompt, "Folder name", ""},
      {Act::NewSpacePrompt, "New space name", ""},
      {Act::RenameSpacePrompt, "Rename space", "My space"},
      {Cmd(Act::RenameFolderPrompt, "A"), "Rename folder", "A"},
      {Cmd(Act::RenameItemPrompt, "Top"), "Rename", "Top"},
      {Cmd(Act::RenameItemPrompt, "nothing"), "Rename", ""},
  };
  for (const Case& c : cases) {
    Cmd cmd = c.act;
    cmd.arg = id_of(cmd.arg);
    // The prompt of the case before is still open here, so each act must also replace the overlay
    // it finds. For "nothing", which matches no item, the prompt still opens, with empty text.
    app->act(cmd, "");
    ASSERT_TRUE(state().overlay) << c.title;
    EXPECT_TRUE(state().overlay->prompt());
    EXPECT_EQ(state().overlay->title, c.title);
    EXPECT_EQ(state().overlay->query, c.text);
  }
  // Typing into the prompt and Enter rename the item.
  emit(platform::ev::Key{"Backspace", "", {}, false});
  // Opened again for Top, because the loop left a prompt aimed at no item.
  app->act(Cmd(Act::RenameItemPrompt, ids["Top"]), "");
  type("!");
  emit(platform::ev::Key{"Enter", "\r", {}, false});
  EXPECT_FALSE(state().overlay);
  // The typed mark lands after the filled-in name, and the rename rewrites the heading only: the
  // body line stays.
  EXPECT_EQ(source_of(ids["Top"]), "# Top!\nbody");
  // Escape closes a prompt and nothing runs.
  app->act(Act::NewFolderPrompt, "");
  type("Zed");
  emit(platform::ev::Key{"Escape", "", {}, false});
  EXPECT_FALSE(state().overlay);
  EXPECT_EQ(q("SELECT count(*) FROM folder WHERE name = 'Zed'"), "0");
}

TEST_F(ActsTest, ToggleModeSwitchesThePageAndTheRowMenuOffersTheOtherMode) {
  // The fourth entry names the mode to switch to, so it reads View while Deep is being edited. The
  // menu is opened again after the toggle to get the new label.
  app->row_menu(ids["Deep"], false, 10, 10);
  EXPECT_EQ(state().overlay->entries[3].label, "View");
  app->act(Act::ToggleMode, "");
  EXPECT_FALSE(state().edit);
  EXPECT_TRUE(page()->ed.read_only);
  app->row_menu(ids["Deep"], false, 10, 10);
  EXPECT_EQ(state().overlay->entries[3].label, "Edit");
  // Top is not the open item, and its menu has four entries.
  app->row_menu(ids["Top"], false, 10, 10);
  EXPECT_EQ(state().overlay->entries.size(), 4u);
}
