// Every kind of the table of kinds walked through the shell: created as the user creates it,
// opened, titled and renamed, searched, reopened under the "open_mode" setting and exported.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "store/kinds.h"
#include "store/titles.h"
#include "tests/support/doc_text.h"

using namespace shell_test;
using overlay::Act;
using overlay::Cmd;

namespace {

enum class Made : uint8_t { Create, Upload, Stored };
enum class Holds : uint8_t { Source, Data, Blob, Nothing };  // what the export writes

struct Case {
  const char* asked;  // the kind asked for (Create), or stored as it is
  Made made;
  const char* stored;       // the kind the item is stored as
  const char* title;        // the title it starts with
  bool view;                // a view opens it (else the unsupported kind's notice)
  bool edit_when_view_set;  // the mode it reopens in when "open_mode" is "view"
  const char* offered;      // the name the save dialog offers after the rename to "Walk"
  std::vector<std::string> filters;
  const char* chosen;  // the name picked in the save dialog
  Holds holds;
};

class KindsTest : public AppTest {
 protected:
  std::string make(const Case& c) {
    switch (c.made) {
      case Made::Create: app->act(Cmd(Act::Create, c.asked), ""); break;
      case Made::Upload: {
        const std::string path = folder + "/photo.png";
        std::ofstream(path, std::ios::binary) << "png bytes";
        app->upload_path(path);
        break;
      }
      case Made::Stored: {
        const std::string source = std::string(c.asked) == "ds" ? "{\"name\":\"Sheet\"}" : "Plain words";
        std::string id = *state().store.create_item(state().sidebar.space->id, std::nullopt, c.asked, source);
        app->reload_tree();
        app->open_item(id);
        break;
      }
    }
    return state().current.value_or("");
  }
  std::string listed_title(const std::string& id) {
    for (const store::Item& it : state().sidebar.items)
      if (it.id == id) return it.title;
    return "<not listed>";
  }
};

}  // namespace

TEST_F(KindsTest, EveryKindIsCreatedOpenedTitledSearchedAndExported) {
  const std::vector<std::string> json = {"JSON"};
  // clang-format off
  const std::vector<Case> cases = {
      {"note", Made::Create, "note", "", true, true, "Walk.md", {"Markdown"}, "p.md", Holds::Source},
      {"doc", Made::Create, "doc", "", true, false, "Walk.docx", {"Word (.docx)", "HTML"}, "d.htm", Holds::Source},
      {"db", Made::Create, "db", "New table", true, false, "Walk.json", json, "t.json", Holds::Data},
      {"html", Made::Create, "html", "New page", true, false, "Walk.html", {"HTML"}, "h.html", Holds::Source},
      {"mindmap", Made::Create, "mindmap", "", true, true, "Walk.md", {"Markdown"}, "m.md", Holds::Source},
      {"board", Made::Create, "board", "Whiteboard", true, true, "Walk.json", json, "b.json", Holds::Source},
      {"diagram", Made::Create, "board", "Diagram", true, true, "Walk.json", json, "g.json", Holds::Source},
      {"fn", Made::Create, "fn", "New function", true, true, "Walk.js", {"JavaScript"}, "f.js", Holds::Source},
      {"sheet", Made::Create, "note", "", true, true, "Walk.md", {"Markdown"}, "s.md", Holds::Source},
      {"file", Made::Upload, "file", "photo.png", true, true, "photo.png", {}, "photo.png", Holds::Blob},
      {"ds", Made::Stored, "ds", "Sheet", false, true, "", {}, "", Holds::Nothing},
      {"zz", Made::Stored, "zz", "Plain words", false, true, "", {}, "", Holds::Nothing},
  };
  // clang-format on
  start();
  const std::string out = folder + "/out";
  std::filesystem::create_directories(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::string id = make(c);
    ASSERT_FALSE(id.empty());
    auto found = state().store.item(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.kind, c.stored);
    EXPECT_EQ(listed_title(id), c.title);
    EXPECT_EQ(state().content.view() != nullptr, c.view);
    EXPECT_EQ(state().content.unsupported() != nullptr, !c.view);

    // Renaming writes the title into the source by the kind's rule, and the title follows.
    app->act(Cmd(Act::RenameItem, id), "Walk");
    EXPECT_EQ(listed_title(id), "Walk");
    const std::string source = source_of(id);
    EXPECT_EQ(store::title_of(c.stored, source), "Walk");

    // Quick open searches a document's text without its tags, any other source as it stands.
    const std::string text = state().store.texts(state().sidebar.space->id).at(id);
    if (std::string(c.stored) == "doc") EXPECT_EQ(text, store::strip_tags(source));
    else EXPECT_EQ(text, source);

    state().store.set_meta("open_mode", "view");
    app->open_item(id);
    EXPECT_EQ(state().edit, c.edit_when_view_set);
    state().store.set_meta("open_mode", "edit");

    dialogs.calls.clear();
    dialogs.path_answers.push_back(out + "/" + c.chosen);
    app->export_file();
    if (c.holds == Holds::Nothing) {
      EXPECT_TRUE(dialogs.calls.empty());
      dialogs.path_answers.clear();
      continue;
    }
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].name, c.offered);
    std::vector<std::string> filters;
    for (const platform::FileFilter& f : dialogs.calls[0].filters) filters.push_back(f.name);
    EXPECT_EQ(filters, c.filters);
    const std::string written = test_util::slurp(out + "/" + c.chosen);
    switch (c.holds) {
      case Holds::Source: EXPECT_EQ(written, source); break;
      case Holds::Data: EXPECT_EQ(written, state().store.data(id).value_or("<none>")); break;
      case Holds::Blob: EXPECT_EQ(written, "png bytes"); break;
      case Holds::Nothing: break;
    }
  }
}
