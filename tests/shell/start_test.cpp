/*
 * Starts the shell on databases prepared in different states and checks what it opens, lists and
 * shows in the window title. A test typically plants its data through a Store of its own in an
 * inner block, so that this Store is gone before start() runs the app on the same data. Calling
 * start() again acts as a restart and sees what earlier runs left behind. The last tests need no
 * app: they check the welcome texts themselves, including the titles derived from them.
 */
#include <set>

#include "doc-core/html_read.h"
#include "fixture.h"
#include "store/titles.h"
#include "views/seeds.h"

using namespace shell_test;

TEST_F(AppTest, FirstStartSeedsTheWelcomeItemsAndOpensTheNewestOnce) {
  shell::App& a = start();
  ASSERT_TRUE(shell::AppProbe(a).sidebar.space);
  EXPECT_EQ(shell::AppProbe(a).sidebar.space->name, "My space");
  // A multiset keeps duplicates, so a second welcome item of either kind would fail the comparison
  // below.
  std::multiset<std::string> kinds;
  std::string doc_id;
  for (const auto& it : shell::AppProbe(a).sidebar.items) {
    kinds.insert(it.kind);
    if (it.kind == "doc") doc_id = it.id;
  }
  EXPECT_EQ(kinds, (std::multiset<std::string>{"doc", "note"}));
  ASSERT_TRUE(shell::AppProbe(a).current);
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->ed.lines[0], "# Welcome to Vornic");
  EXPECT_EQ(shell::AppProbe(a).store.meta("last"), shell::AppProbe(a).current);
  auto doc = shell::AppProbe(a).store.item(doc_id);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->first.title, "Welcome to Doc");
  EXPECT_EQ(doc->first.folder_id, shell::AppProbe(a).store.drafts_folder(shell::AppProbe(a).sidebar.space->id));
  // The window exists with its fixed size and a title naming the page.
  auto w = loop->window();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->spec.width, 1280u);
  EXPECT_EQ(w->spec.height, 860u);
  EXPECT_EQ(w->spec.min_width, 560u);
  EXPECT_EQ(w->spec.min_height, 360u);
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test.
  EXPECT_EQ(w->title.rfind("Welcome to Vornic — ", 0), 0u) << w->title;

  // The second start finds the data of the first and must add neither items nor a space.
  start();
  EXPECT_EQ(state().sidebar.items.size(), 2u);
  EXPECT_EQ(state().store.spaces().size(), 1u);
}

TEST_F(AppTest, TheDarkSettingIsDarkOnlyWhenItIsOne) {
  for (auto [value, dark] :
       std::vector<std::pair<std::string, bool>>{{"1", true}, {"true", false}, {"0", false}, {"", false}}) {
    {
      // Each round overwrites the same key and restarts. Only the exact text "1" turns dark on;
      // "true" does not.
      Store s = open_store();
      s.set_meta("dark", value);
    }
    EXPECT_EQ(shell::AppProbe(start()).dark, dark) << value;
    EXPECT_EQ(state().sidebar.dark, dark);
  }
}

TEST_F(AppTest, ReopeningSkipsItemsInTheTrashAndInDeletedSpaces) {
  std::string page_id, doc_id, other;
  {
    Store s = open_store();
    auto sp = s.current_space();
    doc_id = *s.create_item(sp->id, std::nullopt, "note", "# Older");
    // Created after the other item, so this is the newest one still live once that one is in the
    // trash.
    page_id = *s.create_item(sp->id, std::nullopt, "note", "# Newest");
    // "last" names a trashed item: the newest live item opens instead.
    s.set_meta("last", doc_id);
    s.trash(doc_id, false);
  }
  EXPECT_EQ(shell::AppProbe(start()).current, page_id);

  {
    Store s = open_store();
    auto sp2 = s.create_space("Gone");
    other = *s.create_item(sp2->id, std::nullopt, "note", "# Elsewhere");
    s.set_meta("last", other);
    // The item itself stays live here; only its space is marked deleted. That must be enough to
    // pass over "last" and return to the page in the first space.
    exec(test_connection(s), "UPDATE space SET deleted_at = '2020-01-01T00:00:00.000Z' WHERE id = '" + sp2->id + "'");
  }
  EXPECT_EQ(shell::AppProbe(start()).current, page_id);
}

TEST_F(AppTest, ASpaceAndItemWhoseTextsAreNotUtf8StillStartAndOpen) {
  std::string id;
  {
    Store s = open_store();
    auto sp = s.current_space();
    id = *s.create_item(sp->id, std::nullopt, "note", "# Mine");
    // The byte ff can never occur in UTF-8. It is put in through SQL so that the stored columns
    // really hold it; the source bytes are "# " followed by ff.
    exec(test_connection(s), "UPDATE space SET name = CAST(x'ff' AS TEXT)");
    exec(test_connection(s),
         "UPDATE item SET title = CAST(x'ff' AS TEXT), source = CAST(x'2320ff' AS TEXT) WHERE id = '" + id + "'");
    // The upsert works whether or not a "last" row exists already.
    exec(test_connection(s),
         "INSERT INTO meta (k, v) VALUES ('last', '" + id + "') ON CONFLICT(k) DO UPDATE SET v = excluded.v");
  }
  shell::AppProbe a(start());
  EXPECT_EQ(a.store.spaces().size(), 1u);
  ASSERT_TRUE(a.sidebar.space);
  // These three bytes are U+FFFD, the replacement character. A bad byte is replaced when read, and
  // the row is neither dropped nor a reason to make a second space.
  EXPECT_EQ(a.sidebar.space->name, "\xEF\xBF\xBD");
  EXPECT_EQ(a.current, id);
  EXPECT_EQ(a.store.meta("last"), id);
  bool listed = false;
  for (const auto& it : a.sidebar.items) listed |= it.id == id && it.title == "\xEF\xBF\xBD";
  EXPECT_TRUE(listed);
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->ed.lines[0], "# \xEF\xBF\xBD");
}

TEST_F(AppTest, ALastItemThatIsGoneAndAnEmptySpaceLeaveTheContentEmpty) {
  {
    Store s = open_store();
    auto sp = s.current_space();
    std::string id = *s.create_item(sp->id, std::nullopt, "note", "x");
    // The row is deleted outright, not moved to the trash, so "last" names an id that no longer
    // exists. Having no items does not by itself count as a first start, since otherwise the
    // welcome page would be open.
    exec(test_connection(s), "DELETE FROM item");
    s.set_meta("last", id);
  }
  shell::App& a = start();
  EXPECT_TRUE(shell::AppProbe(a).content.empty());
  EXPECT_FALSE(shell::AppProbe(a).current);
  EXPECT_EQ(loop->window()->title, "Vornic");
}

TEST(Welcome, TheDocumentReadsBackAsItsTitleAHeadingOneSentenceAndAnEmptyParagraph) {
  model::Doc doc = html::parse_source(views::welcome_doc());
  EXPECT_EQ(doc.title, "Welcome to Doc");
  EXPECT_EQ(doc.page, model::PageSize::A4);
  ASSERT_EQ(doc.blocks.size(), 3u);
  const model::Para* h = doc.blocks[0].as_para();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->ptype, model::PType::H1);
  const model::Para* p = doc.blocks[1].as_para();
  ASSERT_TRUE(p);
  int bold = 0;
  // Adding the flag counts the bold runs, so exactly one run of the sentence may be bold.
  for (const auto& r : p->runs) bold += r.marks.bold;
  EXPECT_EQ(bold, 1);
  // The title derived from the source text must agree with the one the parser reads.
  EXPECT_EQ(store::title_of("doc", views::welcome_doc()), "Welcome to Doc");
}

TEST(Welcome, ThePageInBothLanguages) {
  // The flag picks the language, true being Vietnamese. Both texts are compared in full, so any
  // change of wording has to be made here too.
  EXPECT_EQ(views::welcome_page(false),
            "# Welcome to Vornic\nPages are written in **Markdown**. Everything is saved on this device.\n\n"
            "- Ctrl+N new page, Ctrl+Shift+N new Doc\n- Ctrl+K quick open, Ctrl+\\ toggle the sidebar\n"
            "- Click the space name above to switch spaces");
  EXPECT_EQ(views::welcome_page(true),
            "# Chào mừng tới Vornic\nTrang chữ viết bằng **Markdown**. Mọi thứ lưu trên máy này.\n\n"
            "- Ctrl+N trang mới, Ctrl+Shift+N Doc mới\n- Ctrl+K mở nhanh, Ctrl+\\ ẩn / hiện thanh bên\n- Bấm tên space "
            "ở trên để đổi space");
  EXPECT_EQ(store::title_of("note", views::welcome_page(true)), "Chào mừng tới Vornic");
}
