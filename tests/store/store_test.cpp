/*
 * Exercises Store on a real database file, checking both what its methods return and what raw SQL
 * finds in the tables afterwards. Tests use run() to plant rows, clear dirty flags or add triggers
 * that make the engine refuse a write, and q() to read columns back without going through Store's
 * own methods. TrashTest extends the shared fixture with a small folder tree whose items each own
 * a blob, a data row and an image, so that a purge can be checked for leftovers. Where the order
 * of two writes in time matters, tick() has to run between them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "store/ids.h"
#include "store_fixture.h"

namespace {

using store_test::StoreTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order of the list, so a matcher on the result checks sorting as well as membership.
// Passing nullopt selects the top-level items, because two empty optionals compare equal.
std::vector<std::string> ids_in(const std::vector<store::Item>& items, const std::optional<std::string>& folder) {
  std::vector<std::string> out;
  for (const auto& i : items)
    if (i.folder_id == folder) out.push_back(i.id);
  return out;
}

// Keeps the order given by folders(), so ElementsAre on the result also checks the sorting.
std::vector<std::string> folder_ids(const std::vector<Folder>& fs) {
  std::vector<std::string> out;
  for (const auto& f : fs) out.push_back(f.id);
  return out;
}

// Keeps the timestamps of two writes apart. Without the pause both could carry the same time, and
// the strict comparisons and newest-first checks would pass or fail by chance.
void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

TEST_F(StoreTest, CurrentSpaceOnAnEmptyFileMakesOneSpaceWithItsDraftsFolder) {
  auto sp = s().current_space();
  ASSERT_TRUE(sp);
  EXPECT_EQ(sp->name, "My space");
  auto fs = s().folders(sp->id);
  ASSERT_EQ(fs.size(), 1u);
  EXPECT_EQ(fs[0].name, "Drafts");
  EXPECT_EQ(fs[0].position, -1);
  EXPECT_EQ(fs[0].parent_id, std::nullopt);
  EXPECT_EQ(q("SELECT kind FROM folder"), "drafts");

  // The second call has to find the existing space. The two counts below show that neither the
  // space nor its Drafts folder was made twice.
  auto again = s().current_space();
  EXPECT_EQ(again, sp);
  EXPECT_EQ(q("SELECT count(*) FROM space"), "1");
  EXPECT_EQ(q("SELECT count(*) FROM folder"), "1");
  EXPECT_EQ(s().drafts_folder(sp->id), fs[0].id);
}

TEST_F(StoreTest, SpacesAreListedMostRecentlyOpenedFirst) {
  auto a = s().create_space("A");
  tick();
  auto b = s().create_space("B");
  ASSERT_TRUE(a && b);
  // B is current without any open_space call, so creating a space already counts as opening it.
  EXPECT_EQ(s().current_space(), b);
  tick();
  // The tick before this makes A's opening later than B's creation, which is what moves A back to
  // the front.
  s().open_space(a->id);
  EXPECT_EQ(s().current_space(), a);
  EXPECT_THAT(s().spaces(), ElementsAre(*a, *b));

  // Opening marks nothing for synchronisation; renaming does.
  run("UPDATE space SET dirty = 0");
  // Looked up by name here, but by id after the rename, when no space is called A any more.
  std::string updated = q("SELECT updated_at FROM space WHERE name = 'A'");
  tick();
  s().open_space(a->id);
  EXPECT_EQ(q("SELECT dirty FROM space WHERE name = 'A'"), "0");
  EXPECT_EQ(q("SELECT updated_at FROM space WHERE name = 'A'"), updated);
  s().rename_space(a->id, "A2");
  // Joins two columns into one string: dirty is 1, followed by the new name A2.
  EXPECT_EQ(q("SELECT dirty || name FROM space WHERE id = '" + a->id + "'"), "1A2");
  // This compares strings, so it relies on timestamps whose text order is also their order in
  // time.
  EXPECT_GT(q("SELECT updated_at FROM space WHERE id = '" + a->id + "'"), updated);
}

TEST_F(StoreTest, NewRowsGoLastInFoldersAndFirstInDrafts) {
  auto sp = *s().current_space();
  auto drafts = *s().drafts_folder(sp.id);
  auto folder = *s().create_folder(sp.id, std::nullopt, "Work");
  EXPECT_EQ(s().bound(sp.id, std::nullopt, store::Bound::Min), -1);  // the drafts folder
  EXPECT_EQ(s().bound(sp.id, std::nullopt, store::Bound::Max), 0);   // "Work", after it

  std::vector<std::string> in_drafts, in_folder;
  for (int i = 0; i < 3; ++i) {
    // Both kinds of folder are filled in turn by the same loop, so the opposite orders below come
    // from the folder and not from the order of creation.
    in_drafts.push_back(*s().create_item(sp.id, drafts, "note", "# D" + std::to_string(i)));
    in_folder.push_back(*s().create_item(sp.id, folder, "note", "# F" + std::to_string(i)));
  }
  auto items = s().items(sp.id);
  EXPECT_THAT(ids_in(items, drafts), ElementsAre(in_drafts[2], in_drafts[1], in_drafts[0]));
  EXPECT_THAT(ids_in(items, folder), ElementsAre(in_folder[0], in_folder[1], in_folder[2]));
  auto pos = [&](const std::string& id) { return s().item(id)->first.position; };
  // An empty folder counts from 0: the first draft gets 0 - 1 = -1, and the first item in "Work"
  // gets 0 + 1 = 1. Later drafts go further down, later "Work" items further up.
  EXPECT_EQ(pos(in_drafts[0]), -1);
  EXPECT_EQ(pos(in_folder[0]), 1);
  EXPECT_EQ(pos(in_folder[2]), 3);

  // A top-level item goes after both folders; a sub-folder goes after the folder's items.
  auto top = *s().create_item(sp.id, std::nullopt, "note", "");
  // Drafts at -1 and "Work" at 0 make the highest top-level position 0, so this item gets 1.
  EXPECT_EQ(pos(top), 1);
  auto sub = *s().create_folder(sp.id, folder, "Sub");
  EXPECT_EQ(s().folders(sp.id).back().id, sub);
  // Items and sub-folders of one parent share a single numbering: the last item in "Work" is at 3,
  // so "Sub" gets 4.
  EXPECT_EQ(s().folders(sp.id).back().position, 4);
}

TEST_F(StoreTest, ItemRowsHoldWhatCreateAndSaveWrite) {
  auto sp = *s().current_space();
  auto id = *s().create_item(sp.id, std::nullopt, "note", "# First\nbody");
  // item() gives a pair: the fields of the row first, the full source text second.
  auto got = s().item(id);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->first.title, "First");
  EXPECT_EQ(got->first.kind, "note");
  EXPECT_EQ(got->second, "# First\nbody");
  // All conditions are read from one row. The result is "1" only if every one holds; a false or
  // NULL condition would give another string.
  EXPECT_EQ(q("SELECT created_at = updated_at AND dirty = 1 AND remote = 0 AND base IS NULL AND "
              "deleted_at IS NULL FROM item"),
            "1");

  // Clears the mark left by the insert, so that dirty = 1 further down can only come from
  // save_item.
  run("UPDATE item SET dirty = 0");
  tick();
  auto saved = s().save_item(id, "# Second");
  EXPECT_TRUE(saved.written);
  EXPECT_EQ(saved.title, "Second");
  got = s().item(id);
  EXPECT_EQ(got->first.title, "Second");
  EXPECT_EQ(got->second, "# Second");
  EXPECT_EQ(q("SELECT updated_at > created_at AND dirty = 1 FROM item"), "1");
  EXPECT_EQ(s().latest_item(sp.id), id);
}

TEST_F(StoreTest, SaveAndRenameOfAMissingItemChangeNothing) {
  auto saved = s().save_item("000000000000", "# Title\nx");
  EXPECT_FALSE(saved.written);
  // The title is worked out from the text passed in, not read from a row, so it is filled in even
  // when nothing was written.
  EXPECT_EQ(saved.title, "Title");
  EXPECT_EQ(s().rename_item("000000000000", "New"), std::nullopt);
  EXPECT_EQ(q("SELECT count(*) FROM item"), "0");
}

TEST_F(StoreTest, SaveThatTheEngineRefusesIsReportedAndRenameGivesNothing) {
  auto sp = *s().current_space();
  auto id = *s().create_item(sp.id, std::nullopt, "note", "# Kept");
  // The item has to exist before this trigger is made. The trigger stops updates only, so the row
  // stays readable for the last check.
  run("CREATE TRIGGER refuse BEFORE UPDATE ON item BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto saved = s().save_item(id, "# Lost?");
  EXPECT_FALSE(saved.written);
  EXPECT_EQ(saved.title, "Lost?");
  EXPECT_EQ(s().rename_item(id, "New"), std::nullopt);
  EXPECT_EQ(s().item(id)->second, "# Kept");
}

TEST_F(StoreTest, RenameItemRewritesTheSourceByKind) {
  auto sp = *s().current_space();
  auto page = *s().create_item(sp.id, std::nullopt, "note", "# Old\ntext\n");
  auto table = *s().create_item(sp.id, std::nullopt, "db", "Old");
  // For a note the name is trimmed and replaces the heading line, while the body stays. The
  // newline at the very end of the old source is not kept.
  EXPECT_EQ(s().rename_item(page, "  New  "), "# New\ntext");
  EXPECT_EQ(s().item(page)->first.title, "New");
  // For a "db" item the source is the bare title, so no "# " is put in front.
  EXPECT_EQ(s().rename_item(table, "Tasks"), "Tasks");
  EXPECT_EQ(s().item(table)->first.title, "Tasks");
}

TEST_F(StoreTest, InsertsTheEngineRefusesReturnNoId) {
  // The space has to be made before the triggers, since no space or folder can be inserted after
  // them.
  auto sp = *s().current_space();
  run("CREATE TRIGGER no_items BEFORE INSERT ON item BEGIN SELECT RAISE(ABORT, 'no'); END");
  run("CREATE TRIGGER no_folders BEFORE INSERT ON folder BEGIN SELECT RAISE(ABORT, 'no'); END");
  run("CREATE TRIGGER no_spaces BEFORE INSERT ON space BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(s().create_item(sp.id, std::nullopt, "note", "x"), std::nullopt);
  EXPECT_EQ(s().create_folder(sp.id, std::nullopt, "F"), std::nullopt);
  EXPECT_EQ(s().create_space("S"), std::nullopt);
  // Removes the existing Drafts folder, so that drafts_folder() has to insert a new one and meets
  // the trigger. The triggers act on inserts only, so this delete goes through.
  run("DELETE FROM folder");
  EXPECT_EQ(s().drafts_folder(sp.id), std::nullopt);
  EXPECT_EQ(q("SELECT count(*) FROM item"), "0");
}

TEST_F(StoreTest, CurrentSpaceGivesNothingWhenNoSpaceCanBeMade) {
  run("CREATE TRIGGER no_spaces BEFORE INSERT ON space BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(s().current_space(), std::nullopt);
  // A refused space must not leave a Drafts folder behind without an owner.
  EXPECT_EQ(q("SELECT count(*) FROM folder"), "0");
}

TEST_F(StoreTest, FoldersWithEqualPositionsAreListedByName) {
  // create_space() adds no Drafts folder, unlike current_space() on an empty file, so the two
  // folders made here are the whole list.
  auto sp = *s().create_space("S");
  auto b = *s().create_folder(sp.id, std::nullopt, "Beta");
  auto a = *s().create_folder(sp.id, std::nullopt, "Alpha");
  // With equal positions only the name can decide. Beta was made first, so listing by creation
  // would give the wrong order.
  run("UPDATE folder SET position = 5");
  EXPECT_THAT(folder_ids(s().folders(sp.id)), ElementsAre(a, b));
  s().rename_folder(b, "Aardvark");
  EXPECT_THAT(folder_ids(s().folders(sp.id)), ElementsAre(b, a));
}

// Adds a tree to the store: Inner lies in Outer, each of them holds one item, and a third item
// lies loose at the top level. With Drafts that makes three folders and three items, the numbers
// the counts below start from.
class TrashTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    sp = s().current_space()->id;
    outer = *s().create_folder(sp, std::nullopt, "Outer");
    inner = *s().create_folder(sp, outer, "Inner");
    in_outer = *s().create_item(sp, outer, "note", "# In outer");
    in_inner = *s().create_item(sp, inner, "db", "In inner");
    loose = *s().create_item(sp, std::nullopt, "note", "# Loose");
    // Each item gets exactly one row in each side table, so after a purge those tables should name
    // the same items as the item table.
    for (const auto& id : {in_outer, in_inner, loose}) {
      s().put_blob(id, id + ".bin", "application/octet-stream", {1, 2, 3});
      ASSERT_TRUE(s().set_data(id, "{}"));
      s().put_image(id, "docx-media:a.png", {4, 5});
    }
  }
  // Counts all rows, trashed or not. If the query fails, q() gives "ERR" and stoi throws, so the
  // test fails instead of comparing a made-up number.
  int count(const std::string& table) { return std::stoi(q("SELECT count(*) FROM " + table)); }

  std::string sp, outer, inner, in_outer, in_inner, loose;
};

TEST_F(TrashTest, TrashingAFolderHidesItsSubtreeAndRestoringShowsIt) {
  run("UPDATE folder SET dirty = 0");
  tick();
  s().trash(in_inner, false);  // trashed on its own first
  tick();
  // Writing data also moves the item's updated_at, which makes in_outer the newest item just
  // before its folder is trashed.
  s().set_data(in_outer, "{\"newest\":1}");
  s().trash(outer, true);

  // Inner is missing too, although only Outer was trashed: a folder is hidden by a trashed parent.
  EXPECT_THAT(folder_ids(s().folders(sp)), ElementsAre(s().drafts_folder(sp).value()));
  EXPECT_THAT(ids_in(s().items(sp), outer), IsEmpty());
  EXPECT_EQ(s().items(sp).size(), 1u);
  EXPECT_EQ(s().latest_item(sp), loose);  // in_outer is newer but hidden
  auto tr = s().trashed(sp);
  // Only what was trashed by itself is an entry here. Inner and in_outer are hidden with Outer and
  // get no entries of their own.
  ASSERT_EQ(tr.size(), 2u);
  EXPECT_EQ(tr[0].id, outer);  // newest first
  EXPECT_TRUE(tr[0].is_folder);
  EXPECT_EQ(tr[0].kind, "folder");
  EXPECT_EQ(tr[0].name, "Outer");
  // The exact time cannot be known in advance, so deleted_at is copied from the result and the
  // other fields are what is compared.
  EXPECT_EQ(tr[1], (Trashed{in_inner, false, "db", "In inner", tr[1].deleted_at}));
  // Reading by id does not look at the trash, neither for an item hidden by its folder nor for one
  // trashed itself.
  EXPECT_TRUE(s().item(in_outer));
  EXPECT_TRUE(s().item(in_inner));

  s().restore(outer, true);
  EXPECT_EQ(s().folders(sp).size(), 3u);
  EXPECT_THAT(ids_in(s().items(sp), outer), ElementsAre(in_outer));
  // in_inner was trashed separately, so restoring Outer does not bring it back.
  EXPECT_THAT(ids_in(s().items(sp), inner), IsEmpty());
  ASSERT_EQ(s().trashed(sp).size(), 1u);
  EXPECT_EQ(s().trashed(sp)[0].id, in_inner);
  EXPECT_EQ(s().latest_item(sp), in_outer);
  EXPECT_EQ(q("SELECT dirty FROM folder WHERE id = '" + outer + "'"), "1");
  // Inner was hidden and shown again without a write to its own row, so only Outer is marked.
  EXPECT_EQ(q("SELECT dirty FROM folder WHERE id = '" + inner + "'"), "0");
}

TEST_F(TrashTest, PurgingAnItemOutsideTheTrashChangesNothing) {
  // purge() acts only on what is in the trash, so this call must leave the item and its side rows
  // in place. The same call works once trash() has run.
  s().purge(loose, false);
  EXPECT_EQ(count("item"), 3);
  EXPECT_EQ(count("blob"), 3);
  EXPECT_EQ(count("item_data"), 3);
  s().trash(loose, false);
  s().purge(loose, false);
  EXPECT_FALSE(s().item(loose));
  EXPECT_FALSE(s().blob(loose));
  EXPECT_FALSE(s().data(loose));
  EXPECT_THAT(s().images(loose), IsEmpty());
  EXPECT_EQ(count("item"), 2);
}

TEST_F(TrashTest, PurgingATrashedFolderRemovesItsWholeSubtree) {
  s().purge(outer, true);  // not in the trash: nothing happens
  EXPECT_EQ(count("folder"), 3);
  s().trash(outer, true);
  s().purge(outer, true);
  // group_concat joins the values of all rows, so a single name proves that a single row is left.
  EXPECT_EQ(q("SELECT group_concat(name) FROM folder"), "Drafts");
  EXPECT_EQ(q("SELECT group_concat(id) FROM item"), loose);
  EXPECT_EQ(q("SELECT group_concat(item_id) FROM blob"), loose);
  EXPECT_EQ(q("SELECT group_concat(id) FROM item_data"), loose);
  EXPECT_EQ(q("SELECT group_concat(item_id) FROM item_image"), loose);
  EXPECT_THAT(s().trashed(sp), IsEmpty());
}

TEST_F(TrashTest, APurgeThatFailsPartWayDeletesNothing) {
  s().trash(outer, true);
  // The purge has to remove rows from several tables, and this makes its folder delete fail. The
  // counts below stay at 3 only if every delete made before the failure is undone.
  run("CREATE TRIGGER keep BEFORE DELETE ON folder BEGIN SELECT RAISE(ABORT, 'kept'); END");
  s().purge(outer, true);
  EXPECT_EQ(count("folder"), 3);
  EXPECT_EQ(count("item"), 3);
  EXPECT_EQ(count("blob"), 3);
  EXPECT_EQ(count("item_data"), 3);

  s().trash(loose, false);
  // The same check for a single item, where the failure now comes from a side table.
  run("CREATE TRIGGER keep_data BEFORE DELETE ON item_data BEGIN SELECT RAISE(ABORT, 'k'); END");
  s().purge(loose, false);
  EXPECT_TRUE(s().item(loose));
  EXPECT_TRUE(s().blob(loose));
}

TEST_F(TrashTest, PurgingTheWholeTrashIsAllOrNothing) {
  s().trash(loose, false);
  s().trash(outer, true);
  std::vector<Trashed> all = s().trashed(sp);
  ASSERT_EQ(all.size(), 2u);
  // The last entry cannot be deleted: the one before it comes back too.
  run("CREATE TRIGGER keep BEFORE DELETE ON folder WHEN old.id = '" + outer + "' BEGIN SELECT RAISE(ABORT, 'k'); END");
  std::vector<Trashed> items_first = {all[1], all[0]};
  EXPECT_FALSE(s().purge_all(items_first));
  EXPECT_EQ(count("item"), 3);
  EXPECT_EQ(count("blob"), 3);
  EXPECT_EQ(s().trashed(sp).size(), 2u);
  run("DROP TRIGGER keep");
  // An entry that is no longer in the trash is passed over.
  Trashed restored = {in_inner, false, "db", "In inner", "x"};
  items_first.push_back(restored);
  // By the time its turn comes, in_inner has gone together with Outer's subtree, and the call
  // still reports success.
  EXPECT_TRUE(s().purge_all(items_first));
  EXPECT_THAT(s().trashed(sp), IsEmpty());
  EXPECT_EQ(q("SELECT group_concat(name) FROM folder"), "Drafts");
  EXPECT_EQ(count("item"), 0);
  EXPECT_EQ(count("blob"), 0);
  // An empty list counts as success.
  EXPECT_TRUE(s().purge_all({}));
}

TEST_F(TrashTest, ATrashedDraftsFolderIsReplacedByANewOneAtTheTop) {
  auto old = *s().drafts_folder(sp);
  s().trash(old, true);
  auto fresh = s().drafts_folder(sp);
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, old);
  EXPECT_EQ(s().folders(sp).front().id, *fresh);
  // The old Drafts folder still holds -1 but is not counted. The lowest live position is 0, which
  // gives 0 - 1 = -1; counting the trashed one would give -2.
  EXPECT_EQ(s().folders(sp).front().position, -1);  // live siblings: Outer at 0, an item at 1
  EXPECT_EQ(q("SELECT count(*) FROM folder WHERE kind = 'drafts'"), "2");
}

TEST_F(StoreTest, ACycleOfFolderParentsEndsEveryWalk) {
  auto sp = *s().create_space("S");
  auto a = *s().create_folder(sp.id, std::nullopt, "A");
  auto b = *s().create_folder(sp.id, a, "B");
  auto in_b = *s().create_item(sp.id, b, "note", "x");
  // A now lies in B and B in A, so neither can be reached from the top level, and following
  // parents or children without a stop would go on for ever.
  run("UPDATE folder SET parent_id = '" + b + "' WHERE id = '" + a + "'");
  EXPECT_EQ(s().folders(sp.id).size(), 2u);
  s().trash(a, true);
  EXPECT_THAT(s().folders(sp.id), IsEmpty());
  EXPECT_THAT(s().items(sp.id), IsEmpty());
  EXPECT_EQ(s().latest_item(sp.id), std::nullopt);
  // The subtree of A contains B, and through it in_b, so all three rows have to go although the
  // tree leads back to its start.
  s().purge(a, true);
  EXPECT_EQ(q("SELECT count(*) FROM folder"), "0");
  EXPECT_FALSE(s().item(in_b));
}

TEST_F(StoreTest, UnreadableRowsAreLeftOutOfListsAndSingleReads) {
  auto sp = *s().create_space("S");
  auto good = *s().create_item(sp.id, std::nullopt, "note", "# Good");
  auto after = *s().create_item(sp.id, std::nullopt, "note", "# After");  // position 2
  // All three rows are put at or meant for the middle of the list. A blob as title and a word as
  // position have the wrong type and make a row unreadable; the CAST keeps the odd byte but stores
  // it as text.
  run("INSERT INTO item (id, space_id, kind, title, source, position, created_at, updated_at) "
      "VALUES ('badtitle', '" +
      sp.id +
      "', 'note', x'00ff', '', 1.5, 't', 't'), "
      "('badutf8', '" +
      sp.id +
      "', 'note', CAST(x'ff' AS TEXT), '', 1.5, 't', 't'), "
      "('badpos', '" +
      sp.id + "', 'note', 'ok', '', 'high', 't', 't')");
  run("INSERT INTO folder (id, space_id, name, position, updated_at) VALUES "
      "('badname', '" +
      sp.id + "', x'07', 1, 't')");
  // The unreadable rows sort between the good ones; a second listing gives the same. A title that
  // is text but not UTF-8 is no unreadable row: it lists with a replacement character.
  for (int round = 0; round < 2; ++round) {
    auto items = s().items(sp.id);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, good);
    EXPECT_EQ(items[0].title, "Good");
    EXPECT_EQ(items[1].id, "badutf8");
    EXPECT_EQ(items[1].title, "\xEF\xBF\xBD");
    EXPECT_EQ(items[2].id, after);
    EXPECT_EQ(items[2].title, "After");
  }
  EXPECT_FALSE(s().item("badtitle"));
  EXPECT_TRUE(s().item("badutf8"));
  EXPECT_FALSE(s().item("badpos"));
  // The only folder in this space has a blob for a name, so nothing is left to list.
  EXPECT_THAT(s().folders(sp.id), IsEmpty());
  // An integer position reads as a number.
  run("UPDATE item SET position = 4 WHERE id = '" + good + "'");
  EXPECT_EQ(s().item(good)->first.position, 4.0);
}

TEST_F(StoreTest, TextThatIsNotUtf8IsShownWithReplacementsAndStoredUnchanged) {
  // Names, titles and sources holding bytes that are not UTF-8 (a lone 0xFF, a cut sequence, an
  // encoded surrogate) read with U+FFFD in their place; nothing is written back.
  run("INSERT INTO space (id, name, opened_at, created_at, updated_at) VALUES "
      "('sp', CAST(x'4d79ff' AS TEXT), 't', 't', 't')");
  // The bytes are an "A" and the first two of a three-byte sequence, which gives two replacement
  // characters.
  run("INSERT INTO folder (id, space_id, name, position, updated_at) VALUES "
      "('fo', 'sp', CAST(x'41e282' AS TEXT), 1, 't')");
  // The title is an encoded surrogate: none of its three bytes is accepted, so it reads as three
  // replacement characters.
  run("INSERT INTO item (id, space_id, folder_id, kind, title, source, position, created_at, updated_at) VALUES "
      "('it', 'sp', 'fo', 'note', CAST(x'eda080' AS TEXT), CAST(x'23204869ff0a626f6479' AS TEXT), 1, 't', 't')");
  // A row that is already trashed, so that the listing of the trash is covered as well.
  run("INSERT INTO item (id, space_id, kind, title, source, position, created_at, updated_at, deleted_at) VALUES "
      "('gone', 'sp', 'note', CAST(x'ff' AS TEXT), '', 2, 't', 't', 't')");
  const std::string r = "\xEF\xBF\xBD";
  ASSERT_EQ(s().spaces().size(), 1u);
  EXPECT_EQ(s().spaces()[0].name, "My" + r);
  EXPECT_EQ(s().current_space()->id, "sp");  // no second space is made
  EXPECT_EQ(q("SELECT count(*) FROM space"), "1");
  ASSERT_EQ(s().folders("sp").size(), 1u);
  EXPECT_EQ(s().folders("sp")[0].name, "A" + r + r);  // one per byte that does not fit
  auto items = s().items("sp");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, r + r + r);
  auto opened = s().item("it");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->second, "# Hi" + r + "\nbody");
  EXPECT_EQ(s().texts("sp").at("it"), "# Hi" + r + "\nbody");
  ASSERT_EQ(s().trashed("sp").size(), 1u);
  EXPECT_EQ(s().trashed("sp")[0].name, r);
  // hex() shows the stored bytes themselves, proving that the reads above changed nothing.
  EXPECT_EQ(q("SELECT hex(name) FROM space"), "4D79FF");
  EXPECT_EQ(q("SELECT hex(name) FROM folder"), "41E282");
  EXPECT_EQ(q("SELECT hex(title) || ' ' || hex(source) FROM item WHERE id = 'it'"), "EDA080 23204869FF0A626F6479");
  // An edit writes the text the user saw and changed.
  s().save_item("it", opened->second + "!");
  EXPECT_EQ(s().item("it")->second, "# Hi" + r + "\nbody!");
}

TEST_F(StoreTest, ItemDataIsOneRowPerItemAndMarksItsItem) {
  auto sp = *s().create_space("S");
  auto id = *s().create_item(sp.id, std::nullopt, "db", "T");
  run("UPDATE item SET dirty = 0");
  // With no row the text is empty and failed is false. A row that cannot be read also has no text,
  // but sets failed.
  EXPECT_EQ(s().read_data(id).text, std::nullopt);
  EXPECT_FALSE(s().read_data(id).failed);
  EXPECT_TRUE(s().set_data(id, "first"));
  tick();
  EXPECT_TRUE(s().set_data(id, "second"));
  EXPECT_EQ(s().data(id), "second");
  EXPECT_EQ(q("SELECT count(*) FROM item_data"), "1");
  // Each table holds one row, so the join pairs the item with its data. Equal times show that
  // set_data stamps both; the orphan row is added only afterwards.
  EXPECT_EQ(q("SELECT i.updated_at = d.updated_at AND i.dirty = 1 FROM item i, item_data d"), "1");

  // No item with this id exists: data is accepted without one.
  EXPECT_TRUE(s().set_data("orphan", "x"));
  EXPECT_EQ(s().data("orphan"), "x");

  // A value that is not text is a failed read, not a missing record.
  run("UPDATE item_data SET data = x'01' WHERE id = 'orphan'");
  EXPECT_EQ(s().data("orphan"), std::nullopt);
  EXPECT_TRUE(s().read_data("orphan").failed);
}

TEST_F(StoreTest, SetDataIsAllOrNothing) {
  auto sp = *s().create_space("S");
  auto id = *s().create_item(sp.id, std::nullopt, "db", "T");
  ASSERT_TRUE(s().set_data(id, "old"));
  // Only the update of the item is refused, so the data row must be put back to "old" for the
  // write to count as undone.
  run("CREATE TRIGGER refuse BEFORE UPDATE ON item BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_FALSE(s().set_data(id, "new"));
  EXPECT_EQ(s().data(id), "old");

  // Inside a transaction of the caller's the write joins it.
  run("DROP TRIGGER refuse");
  run("BEGIN");
  // SQLite refuses a second BEGIN on one connection, so set_data has to work inside the open
  // transaction and leave the commit to the caller. Had it committed, the ROLLBACK could not bring
  // "old" back.
  EXPECT_TRUE(s().set_data(id, "inner"));
  run("ROLLBACK");
  EXPECT_EQ(s().data(id), "old");
}

TEST_F(StoreTest, BlobsAreReplacedWholeAndLeaveTheirItemAlone) {
  auto sp = *s().create_space("S");
  auto id = *s().create_item(sp.id, std::nullopt, "file", "a.txt\ntext/plain");
  run("UPDATE item SET dirty = 0");
  std::string updated = q("SELECT updated_at FROM item");
  EXPECT_EQ(s().blob(id), std::nullopt);
  s().put_blob(id, "a.txt", "text/plain", {'h', 'i'});
  tick();
  // Name, type and bytes all change together. The zero bytes show that the data is kept by length
  // and does not end at the first zero.
  s().put_blob(id, "b.png", "image/png", {0, 0xff, 0});
  EXPECT_EQ(s().blob(id), (store::Blob{"b.png", "image/png", {0, 0xff, 0}}));
  EXPECT_EQ(q("SELECT count(*) FROM blob"), "1");
  // Unlike set_data, writing a blob leaves the item's dirty flag and updated_at as they were.
  EXPECT_EQ(q("SELECT dirty FROM item"), "0");
  EXPECT_EQ(q("SELECT updated_at FROM item"), updated);

  s().put_blob(id, "empty.bin", "application/octet-stream", {});
  // A blob without bytes is still a record, so this must not read as nullopt.
  auto b = s().blob(id);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name, "empty.bin");
  EXPECT_THAT(b->data, IsEmpty());
}

TEST_F(StoreTest, ItemImagesAreKeptPerSourceAndCopiedToAnotherItem) {
  auto sp = *s().create_space("S");
  auto a = *s().create_item(sp.id, std::nullopt, "doc", "");
  auto b = *s().create_item(sp.id, std::nullopt, "doc", "");
  run("UPDATE item SET dirty = 0");
  s().put_image(a, "docx-media:x.png", {1});
  s().put_image(a, "docx-media:x.png", {2, 3});  // the same source is replaced
  s().put_image(a, "docx-media:b.png", {});
  s().put_image(b, "docx-media:x.png", {9});
  using I = store::ItemImage;
  // Images are listed by source name: b.png comes first although x.png was stored before it.
  EXPECT_EQ(s().images(a), (std::vector<I>{{"docx-media:b.png", {}}, {"docx-media:x.png", {2, 3}}}));
  // The target already has its own x.png holding {9}, which the copy replaces with {2, 3}.
  s().copy_images(a, b);
  EXPECT_EQ(s().images(b), s().images(a));
  // Two items with two sources each make four rows; a copy that only added rows would leave five.
  EXPECT_EQ(q("SELECT count(*) FROM item_image"), "4");
  EXPECT_EQ(q("SELECT sum(dirty) FROM item"), "0");
}

TEST_F(StoreTest, TextsCutSourcesStripDocumentsAndSkipTrashedItems) {
  auto sp = *s().create_space("S");
  auto folder = *s().create_folder(sp.id, std::nullopt, "F");
  auto doc = *s().create_item(sp.id, std::nullopt, "doc",
                              "<!--vorn:doc {\"title\":\"D\",\"size\":\"a4\"}-->\n<p>Fish &amp; chips</p>");
  auto html = *s().create_item(sp.id, std::nullopt, "html", "<p>kept</p>");
  std::string big;
  for (int i = 0; i < 25000; ++i) big += "\xC3\xA9";  // 25000 two-byte characters
  // 25000 characters of two bytes are 50000 bytes. A cut after 20000 characters leaves 40000
  // bytes, so the size below tells a cut by characters from one by bytes.
  auto long_page = *s().create_item(sp.id, folder, "note", big);
  auto gone = *s().create_item(sp.id, std::nullopt, "note", "trashed");
  auto other = *s().create_space("Other");
  s().create_item(other.id, std::nullopt, "note", "elsewhere");
  s().trash(gone, false);
  // This hides long_page through its folder only. Its text is still returned, while the item
  // trashed by itself is left out.
  s().trash(folder, true);

  auto t = s().texts(sp.id);
  // Counted before the lookups, because operator[] on a map adds a key that is missing.
  EXPECT_EQ(t.size(), 3u);
  // For a "doc" the header comment is dropped, each tag becomes a space and the entity is decoded.
  // An "html" source comes back as it is.
  EXPECT_EQ(t[doc], " \n Fish & chips ");
  EXPECT_EQ(t[html], "<p>kept</p>");
  EXPECT_EQ(t[long_page].size(), 40000u);  // the first 20000 characters
  EXPECT_FALSE(t.contains(gone));
}

TEST_F(StoreTest, TheShellsOwnStatementsOnTheConnection) {
  auto sp = *s().create_space("S");
  auto empty = *s().create_item(sp.id, std::nullopt, "note", "");
  auto remote = *s().create_item(sp.id, std::nullopt, "note", "");
  auto full = *s().create_item(sp.id, std::nullopt, "note", "x");
  run("UPDATE item SET remote = 1 WHERE id = '" + remote + "'");
  ASSERT_TRUE(s().set_data(empty, "{}"));
  // The same statement runs for all three ids, but its conditions let only one go: one item has
  // the remote flag, another has text.
  for (const auto& id : {empty, remote, full})
    run("DELETE FROM item WHERE id = '" + id + "' AND source = '' AND remote = 0");
  EXPECT_FALSE(s().item(empty));
  EXPECT_TRUE(s().item(remote));
  EXPECT_TRUE(s().item(full));
  EXPECT_EQ(s().data(empty), "{}");  // the data row stays behind

  // The first pass inserts "0"; the second meets the existing key and takes the update branch,
  // leaving one row with "1".
  for (const char* v : {"0", "1"})
    run(std::string("INSERT INTO meta (k, v) VALUES ('dark', '") + v + "') ON CONFLICT(k) DO UPDATE SET v = '" + v +
        "'");
  EXPECT_EQ(q("SELECT count(*) FROM meta"), "1");
  EXPECT_EQ(s().meta("dark"), "1");
  EXPECT_EQ(s().meta("last"), std::nullopt);
}

TEST_F(StoreTest, SetMetaReplacesTheValue) {
  EXPECT_TRUE(s().set_meta("last", "a"));
  EXPECT_TRUE(s().set_meta("last", "b"));
  EXPECT_EQ(s().meta("last"), "b");
  EXPECT_EQ(q("SELECT count(*) FROM meta WHERE k = 'last'"), "1");
}

TEST_F(StoreTest, OnlyAnEmptyItemNeverSynchronisedIsDeletedWhenEmpty) {
  const std::string sp = s().current_space()->id;
  // One row of the table: what the item holds, whether its remote flag is set, and whether it
  // should be deleted.
  struct Case {
    std::string source;
    bool remote;
    bool gone;
  };
  // The second and third cases each break just one condition, showing that either text or the
  // remote flag is enough to keep the item.
  for (const Case& c : {Case{"", false, true}, Case{"x", false, false}, Case{"", true, false}}) {
    std::string id = *s().create_item(sp, std::nullopt, "note", c.source);
    if (c.remote) run("UPDATE item SET remote = 1 WHERE id = '" + id + "'");
    EXPECT_EQ(s().delete_if_empty_unsynced(id), c.gone) << c.source << c.remote;
    EXPECT_EQ(s().item(id).has_value(), !c.gone);
  }
  // An unknown id also gives false, so false alone does not mean that the item still exists.
  EXPECT_FALSE(s().delete_if_empty_unsynced("no-such-item"));
}

}  // namespace
