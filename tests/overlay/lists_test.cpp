/*
 * Checks the entries offered by the quick-open list, the trash list and the various menus: their
 * order, labels, hints and the commands they carry. The builders return plain entries, which are
 * compared as text and then by command. Quick open also feeds its entries into an Overlay, to show
 * that hints can be searched as well as labels.
 */
#include <gtest/gtest.h>

#include "overlay/lists.h"
#include "store/kinds.h"

using overlay::Act;
using overlay::Cmd;
using overlay::Entry;

namespace {

store::Item item(std::string id, std::optional<std::string> folder, std::string title, std::string at) {
  return store::Item{std::move(id), "s", std::move(folder), "note", std::move(title), 0, std::move(at)};
}

// A trailing bar in an expected string means the hint is empty.
std::vector<std::string> labels(const std::vector<Entry>& es) {
  std::vector<std::string> out;
  for (const Entry& e : es) out.push_back(e.label + "|" + e.hint);
  return out;
}

std::vector<std::string> shown(const overlay::Overlay& o) {
  std::vector<std::string> out;
  // The shown list holds indices into entries, not copies, so labels must be looked up through it.
  for (size_t i : o.shown) out.push_back(o.entries[i].label);
  return out;
}

}  // namespace

TEST(QuickOpen, ItemsNewestFirstWithTheirFolderThenTheKindsAndTheTrash) {
  std::vector<Folder> folders = {{"w", "s", std::nullopt, "Work", 0}};
  std::vector<store::Item> items = {
      item("a", std::nullopt, "Older", "2024-01-01T00:00:00.000Z"),
      item("b", "w", "Same time first", "2024-03-01T00:00:00.000Z"),
      item("c", "gone", "", "2024-03-01T00:00:00.000Z"),
      item("d", "w", "Newest", "2024-05-01T00:00:00.000Z"),
  };
  // Items b and c share a time and keep their input order. The folder "gone" isn't in the list, so
  // c gets an empty hint, and its empty title becomes "Untitled".
  std::vector<Entry> es = overlay::quick_open_entries(items, folders);
  EXPECT_EQ(labels(es),
            (std::vector<std::string>{"Newest|Work", "Same time first|Work", "Untitled|", "Older|", "New Page|Ctrl+N",
                                      "New Doc|Ctrl+Shift+N", "New Table|", "New HTML page|", "New Mindmap|",
                                      "New Whiteboard|", "New Diagram|", "New Function|", "Trash|"}));
  EXPECT_EQ(es[0].act, Cmd(Act::Open, "d"));
  // Four items come first, so index 10 is the seventh creation entry.
  EXPECT_EQ(es[10].act, Cmd(Act::Create, "diagram"));
  EXPECT_EQ(es.back().act, Cmd(Act::ShowTrash));

  overlay::Overlay o = overlay::Overlay::list("", es, true, std::nullopt);
  o.type_text("ctrl+n");  // the new-page shortcut, not the new-document one
  EXPECT_EQ(shown(o), std::vector<std::string>{"New Page"});
  // Clearing the query alone doesn't refilter; the type_text call that follows does.
  o.query.clear();
  o.type_text("work");  // the folder name
  EXPECT_EQ(shown(o), (std::vector<std::string>{"Newest", "Same time first"}));
}

TEST(TrashList, EntriesAreHintedWithTheirKindAndDate) {
  std::vector<Trashed> trashed = {
      {"p", false, "note", "Plan", "2024-05-01T10:00:00.000Z"},
      {"f", true, "folder", "  ", "2024-04-30T10:00:00.000Z"},
      {"x", false, "design", "Logo", "2024-04"},
      {"y", false, "weird", "Cut", "2024-04-29\x80rest"},
      {"z", false, "db", "Exact", "2024-04-28"},
  };
  // The date is the first ten bytes of the time. "2024-04" is too short, and in
  // "2024-04-29\x80rest" the cut would fall before a UTF-8 continuation byte, so both give an
  // empty date instead of a broken one.
  std::vector<Entry> es = overlay::trash_entries(trashed);
  EXPECT_EQ(labels(es),
            (std::vector<std::string>{"Plan|Page · 2024-05-01", "Untitled|Folder · 2024-04-30", "Logo|Design · ",
                                      "Cut|Item · ", "Exact|Table · 2024-04-28", "Empty trash…|"}));
  // The last argument repeats the folder flag of the trashed entry, so the menu that opens can
  // tell a folder from an item.
  EXPECT_EQ(es[1].act, Cmd(Act::TrashedMenu, "f", true));
  EXPECT_EQ(es.back().act, Cmd(Act::EmptyTrash));
  // With nothing trashed even the "Empty trash…" entry is left out.
  EXPECT_TRUE(overlay::trash_entries({}).empty());
}

TEST(Menus, RowSpaceNewAndFooterEntries) {
  // The second argument selects the folder menu. For items, the third being false leaves one entry
  // fewer, and the fourth switches the label between "View" and "Edit".
  EXPECT_EQ(labels(overlay::row_entries("i", false, true, true)),
            (std::vector<std::string>{"Open|", "Rename…|", "Duplicate|", "View|", "Move to trash|"}));
  EXPECT_EQ(labels(overlay::row_entries("i", false, true, false))[3], "Edit|");
  EXPECT_EQ(overlay::row_entries("i", false, false, true).size(), 4u);
  std::vector<Entry> folder = overlay::row_entries("f", true, false, true);
  EXPECT_EQ(labels(folder),
            (std::vector<std::string>{"New page inside|", "New Doc inside|", "New Table|", "New HTML page|",
                                      "New Mindmap|", "New Whiteboard|", "New Diagram|", "New Function|",
                                      "Upload File…|", "Subfolder…|", "Rename…|", "Move to trash|"}));
  EXPECT_EQ(folder.back().act, Cmd(Act::Trash, "f", true));
  EXPECT_EQ(folder[10].act, Cmd(Act::RenameFolderPrompt, "f"));

  // The tick goes to the space whose id equals the second argument.
  EXPECT_EQ(labels(overlay::space_entries({{"1", "Home"}, {"2", "Work"}}, std::string("2"))),
            (std::vector<std::string>{"Home|", "Work|✓", "Rename space…|", "New space…|"}));
  EXPECT_EQ(labels(overlay::new_entries()).size(), 10u);
  // Upload and the folder prompt take the last two of the ten places; a change in the number of
  // kinds shifts these indices.
  EXPECT_EQ(overlay::new_entries()[8].act, Cmd(Act::Upload));
  EXPECT_EQ(overlay::new_entries()[9].act, Cmd(Act::NewFolderPrompt));
  // The footer's import entry imports, as its label and shortcut say.
  std::vector<Entry> footer = overlay::footer_entries();
  EXPECT_EQ(labels(footer), (std::vector<std::string>{"Trash|", "Import file…|Ctrl+O"}));
  EXPECT_EQ(footer[1].act, Cmd(Act::Import));
}

// Lookup is case-sensitive: "note" is a page, but "Note" falls through to the general "Item", as
// does an empty kind.
TEST(KindLabel, TableKindsOtherKnownKindsAndTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"note", "Page"},        {"db", "Table"},        {"diagram", "Diagram"}, {"file", "File"}, {"folder", "Folder"},
      {"ds", "Design System"}, {"animate", "Animate"}, {"Note", "Item"},       {"", "Item"},
  };
  for (const auto& [kind, label] : cases) EXPECT_EQ(store::kind_label(kind), label) << kind;
}
