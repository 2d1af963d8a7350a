// Import, upload and export through the shell over real files in a temporary folder, with the
// fake dialogs answering.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "doc-core/docx.h"
#include "doc-core/html_page.h"
#include "doc-core/html_read.h"
#include "doc-core/html_write.h"
#include "fixture.h"
#include "shell/export_rules.h"
#include "shell/import_rules.h"
#include "shell/path_names.h"
#include "tests/support/doc_text.h"
#include "views/file/file_view.h"

using namespace shell_test;
namespace fs = std::filesystem;
namespace ev = platform::ev;

namespace {

using test_util::slurp;

const fs::path kCorpus = fs::path(VORNIC_SOURCE_DIR) / "tests/doc-core/docx/corpus";

std::string text_of(const model::Doc& d) { return test_util::plain_text(d); }

}  // namespace

TEST(PathNames, NamesStemsAndExtensions) {
  struct Case {
    std::string path, name, stem, ext;
  };
  const std::vector<Case> cases = {
      {"/home/u/Notes.MD", "Notes.MD", "Notes", "md"},
      {"/tmp/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
      {"/home/u/.bashrc", ".bashrc", ".bashrc", ""},
      {"README", "README", "README", ""},
      {"/a/..", "..", "..", ""},
      {"/a/b.c/plain", "plain", "plain", ""},
      {"/a/trailing.", "trailing.", "trailing", ""},
      {"/a/\xff\xfe.txt", "", "", "txt"},
      {"/a/", "", "", ""},
  };
  for (const Case& c : cases) {
    shell::PathNames n = shell::path_names(c.path);
    EXPECT_EQ(n.name, c.name) << c.path;
    EXPECT_EQ(n.stem, c.stem) << c.path;
    EXPECT_EQ(n.ext, c.ext) << c.path;
  }
  EXPECT_EQ(shell::upload_name("/a/.."), "file");
  EXPECT_EQ(shell::upload_name("/a/\xff.bin"), "file");
  EXPECT_EQ(shell::upload_name("/a/photo.JPG"), "photo.JPG");
}

TEST(ImportRules, PageSourceTitlesByStemOnlyWhenNoTitle) {
  EXPECT_EQ(shell::page_source("# Kept\r\nline\rlone\r\n", "f"), "# Kept\nline\rlone\n");
  EXPECT_EQ(shell::page_source("", "empty"), "# empty\n");
  EXPECT_EQ(shell::page_source("\n\n   \n", "blank"), "# blank\n\n\n   \n");
  EXPECT_EQ(shell::page_source("caf\xe9", "f"), "caf\xef\xbf\xbd");
  EXPECT_EQ(shell::html_doc("<p>body</p>", "stem").doc.title, "stem");
  // The title is the one a document source carries; an HTML page's own title element is not one.
  model::Doc own = html::parse_source("<p>x</p>");
  own.title = "Own";
  EXPECT_EQ(shell::html_doc(html::to_source(own), "stem").doc.title, "Own");
  EXPECT_EQ(shell::html_doc("<title>Web</title><p>x</p>", "stem").doc.title, "stem");
}

TEST(ExportRules, WordOnlyForADocxName) {
  // A document's formats: the Word package by a .docx name, its HTML by any other.
  const shell::ExportPlan doc = shell::export_plan(store::kind("doc").formats, std::nullopt);
  auto writes_word = [&](std::string_view path) { return shell::export_format(doc, path) == "docx"; };
  EXPECT_TRUE(writes_word("/x/report.DOCX"));
  EXPECT_TRUE(writes_word("/x/report.docx"));
  EXPECT_FALSE(writes_word("/x/report.htm"));
  EXPECT_FALSE(writes_word("/x/report"));
  EXPECT_FALSE(writes_word("/x/.docx"));
}

TEST(ExportRules, TheOfferedNameIsOneFileName) {
  const shell::ExportPlan page = shell::export_plan(store::kind("note").formats, std::nullopt);
  const shell::ExportPlan file = shell::export_plan({}, "file");
  const struct {
    std::string name;
    const shell::ExportPlan& plan;
    std::string offered;
  } cases[] = {
      {"Q1/Q2 plan", page, "Q1-Q2 plan.md"},
      {"../../up", page, "..-..-up.md"},
      {std::string("a\0b", 3), page, "a-b.md"},
      {"", page, ".md"},  // an untitled item offers only the dot and the extension
      {"Plan", page, "Plan.md"},
      {"../../escaped.txt", file, "..-..-escaped.txt"},
      {"/", file, "-"},
      {"..", file, "file"},
      {".", file, "file"},
      {"", file, "file"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::offered_name(c.name, c.plan), c.offered) << c.name;
}

class TransferTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    files = folder + "/files";
    fs::create_directories(files);
  }
  std::string put(const std::string& name, const std::string& bytes) {
    std::string p = files + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // The live items of the current space, in the order they were made.
  std::vector<store::Item> items() { return state().store.items(state().store.current_space()->id); }
  std::pair<store::Item, std::string> open_one() {
    auto it = state().store.item(state().current.value_or(""));
    EXPECT_TRUE(it);
    return it ? *it : std::pair<store::Item, std::string>{};
  }
  std::vector<platform::FakeDialogs::Call> messages() {
    std::vector<platform::FakeDialogs::Call> out;
    for (auto& c : dialogs.calls)
      if (c.kind == "message") out.push_back(c);
    return out;
  }
  std::string files;
};

// Every kind of file becomes the item its extension asks for, titled as the rules say.
TEST_F(TransferTest, FileKindsBecomeTheirItems) {
  struct Case {
    std::string name, bytes, kind, title;
  };
  const std::vector<Case> cases = {
      {"Notes.MD", "# From markdown\r\nbody\r\n", "note", "From markdown"},
      {"plain.txt", "just words\n", "note", "just words"},
      {"untitled.markdown", "", "note", "untitled"},
      {"ours.html", "<!--vorn:doc {\"title\":\"Kept title\",\"size\":\"a4\"}-->\n<p>Hi</p>", "doc", "Kept title"},
      {"bare.htm", "<p>no title here</p>", "doc", "bare"},
      {"archive.tar.gz", std::string("\x1f\x8b\x08\0", 4), "file", "archive.tar.gz"},
      {"README", "read me", "file", "README"},
      {".bashrc", "alias x=y", "file", ".bashrc"},
  };
  start();
  std::vector<std::string> made;
  for (const Case& c : cases) {
    dialogs.path_answers.push_back(put(c.name, c.bytes));
    app->import_files();
    auto [item, source] = open_one();
    made.push_back(item.id);
    EXPECT_EQ(item.kind, c.kind) << c.name;
    EXPECT_EQ(item.title, c.title) << c.name;
    EXPECT_TRUE(state().edit) << c.name;
    if (c.kind == "file") {
      auto blob = state().store.blob(item.id);
      ASSERT_TRUE(blob) << c.name;
      EXPECT_EQ(blob->name, c.name);
      EXPECT_EQ(std::string(blob->data.begin(), blob->data.end()), c.bytes);
      EXPECT_EQ(blob->mime, std::string(views::file::mime_of(c.name)));
    }
  }
  EXPECT_TRUE(messages().empty());
  // A page keeps its text apart from line ends.
  ASSERT_EQ(std::set<std::string>(made.begin(), made.end()).size(), cases.size());
  EXPECT_EQ(source_of(made[0]), "# From markdown\nbody\n");
  EXPECT_EQ(source_of(made[2]), "# untitled\n");
  // The open dialog offered the documents' filter and every file.
  ASSERT_FALSE(dialogs.calls.empty());
  const auto& filters = dialogs.calls.front().filters;
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].name, "Documents");
  EXPECT_EQ(filters[0].extensions, (std::vector<std::string>{"docx", "md", "markdown", "txt", "html", "htm"}));
  EXPECT_EQ(filters[1].name, "All files");
}

// The Word files other programs made import with their text, tables and images.
TEST_F(TransferTest, WordCorpusImportsWithImagesKeptAcrossRestart) {
  start();
  std::map<std::string, std::string> ids;
  for (const char* name : {"pandoc.docx", "libreoffice.docx", "python-docx.docx"}) {
    const std::string bytes = slurp(kCorpus / name);
    auto want = docx::read(bytes);
    ASSERT_TRUE(want) << name;
    emit(ev::FileDropped{put(name, bytes)});
    views::DocView* doc = doc_view();
    ASSERT_TRUE(doc) << name;
    ids[name] = *state().current;
    EXPECT_EQ(text_of(doc->editor().doc), text_of(want->doc)) << name;
    const std::string expect_title = want->doc.title.empty() ? fs::path(name).stem().string() : want->doc.title;
    EXPECT_EQ(doc->editor().doc.title, expect_title) << name;
    EXPECT_EQ(doc->image_files().size(), want->media.size()) << name;
    EXPECT_EQ(state().store.images(*state().current).size(), want->media.size()) << name;
    for (auto& [media, data] : want->media) {
      EXPECT_EQ(doc->image_pixels().count("docx-media:" + media), 1u) << name << " " << media;
    }
  }
  EXPECT_TRUE(messages().empty());
  // After a restart the images come back from the store and go into a Word export.
  start();
  app->open_item(ids["python-docx.docx"]);
  ASSERT_TRUE(doc_view());
  EXPECT_FALSE(doc_view()->image_files().empty());
  const std::string out = files + "/again.docx";
  dialogs.path_answers.push_back(out);
  app->export_file();
  auto back = docx::read(slurp(out));
  ASSERT_TRUE(back);
  auto orig = docx::read(slurp(kCorpus / "python-docx.docx"));
  EXPECT_EQ(back->media.size(), orig->media.size());
  EXPECT_EQ(text_of(back->doc), text_of(orig->doc));
}

// A folder of Markdown files dropped together: one page each, in order, image links unchanged.
TEST_F(TransferTest, MarkdownFolderWithImagesDropsAsPages) {
  fs::create_directories(files + "/img");
  put("img/cat.png", "not really a png");
  const std::vector<std::pair<std::string, std::string>> md = {
      {"a.md", "# Cats\n\n![a cat](img/cat.png)\n"},
      {"b.md", "![only a picture](img/cat.png)\r\n"},
      {"c.md", "Text first\n\n![](./img/cat.png \"t\")\n"},
  };
  start();
  std::vector<std::string> sources;
  for (auto& [name, text] : md) {
    emit(ev::FileDropped{put(name, text)});
    sources.push_back(source_of(state().current.value_or("")));
  }
  EXPECT_EQ(sources,
            (std::vector<std::string>{"# Cats\n\n![a cat](img/cat.png)\n", "# b\n![only a picture](img/cat.png)\n",
                                      "Text first\n\n![](./img/cat.png \"t\")\n"}));
  EXPECT_TRUE(page());
}

TEST_F(TransferTest, UnreadableFilesAndBrokenWordFilesMakeNoItem) {
  start();
  const size_t before = items().size();
  const fs::path big = put("huge.md", "");
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(shell::kImportLimit) + 1), 0);
  app->import_path(files + "/missing.md");
  app->import_path(put("broken.docx", "PK not a zip at all"));
  app->import_path(big);
  app->upload_path(files + "/missing.bin");
  app->import_path(files);  // a folder
  auto m = messages();
  ASSERT_EQ(m.size(), 5u);
  for (auto& c : m) EXPECT_EQ(c.title, "Couldn't open");
  EXPECT_EQ(m[0].text, "No such file or directory");
  EXPECT_EQ(m[1].text, docx::read("PK not a zip at all").error);
  EXPECT_NE(m[2].text.find("256 MB"), std::string::npos);
  EXPECT_EQ(m[3].text, "No such file or directory");
  EXPECT_EQ(m[4].text, "Is a directory");
  EXPECT_EQ(items().size(), before);
}

TEST_F(TransferTest, UploadsInOrderAndRefusesWhatTheStoreCannotHold) {
  start();
  const size_t first = items().size();
  dialogs.paths_answers.push_back({put("one.pdf", "1"), put("two.png", "22"), put("three", "333")});
  app->upload();
  auto list = items();
  ASSERT_EQ(list.size(), first + 3);
  // Made in the order chosen (positions grow), the last one open.
  std::map<double, std::string, std::greater<>> by_position;  // new items go first
  for (auto& it : list)
    if (it.kind == "file") by_position[it.position] = state().store.blob(it.id)->name;
  std::vector<std::string> names;
  for (auto& [pos, name] : by_position) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"one.pdf", "two.png", "three"}));
  ASSERT_TRUE(state().current);
  EXPECT_EQ(state().store.blob(*state().current)->name, "three");
  EXPECT_TRUE(dialogs.calls.back().filters.empty());

  // Past the engine's limit the file is refused before it is read.
  sqlite3* db = test_connection(state().store);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 100000);
  const size_t count = items().size();
  app->upload_path(put("big.bin", std::string(state().store.blob_limit() + 1, 'x')));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].title, "Couldn't open");
  EXPECT_NE(messages()[0].text.find("larger than"), std::string::npos);
  EXPECT_EQ(items().size(), count);

  // A blob the engine refuses takes the item just made with it, and says why.
  exec(db, "CREATE TEMP TRIGGER no_room BEFORE INSERT ON blob BEGIN SELECT RAISE(ABORT, 'no room left'); END");
  app->upload_path(put("small.bin", "abc"));
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].title, "Couldn't open");
  EXPECT_NE(messages()[1].text.find("no room left"), std::string::npos);
  EXPECT_EQ(items().size(), count);
  EXPECT_TRUE(state().store.trashed(state().store.current_space()->id).empty());
  EXPECT_FALSE(state().current);
}

// What each kind of open item exports to, with the name and filters offered.
TEST_F(TransferTest, ExportWritesEachKind) {
  struct Case {
    std::string kind, source, data, offered, filter, chosen, want;
  };
  const std::vector<Case> cases = {
      {"note", "# Page\nline two", "", "Page.md", "Markdown", "p.md", "# Page\nline two"},
      {"fn", "function f() {}", "", ".js", "JavaScript", "f.js", "function f() {}"},
      {"db", "Table", "{\"cols\":[]}", "Table.json", "JSON", "t.json", "{\"cols\":[]}"},
  };
  for (const Case& c : cases) {
    {
      Store s = open_store();
      std::string id = *s.create_item(s.current_space()->id, std::nullopt, c.kind, c.source);
      if (!c.data.empty()) s.set_data(id, c.data);
      s.set_meta("last", id);
    }
    start();
    dialogs.calls.clear();
    dialogs.path_answers.push_back(files + "/" + c.chosen);
    app->export_file();
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.kind;
    const auto& call = dialogs.calls[0];
    EXPECT_EQ(call.kind, "save_file");
    EXPECT_EQ(call.name, c.offered) << c.kind;
    ASSERT_EQ(call.filters.size(), 1u);
    EXPECT_EQ(call.filters[0].name, c.filter);
    EXPECT_EQ(slurp(files + "/" + c.chosen), c.want) << c.kind;
  }
}

TEST_F(TransferTest, DocumentExportFollowsTheChosenName) {
  {
    Store s = open_store();
    std::string id =
        *s.create_item(s.current_space()->id, std::nullopt, "doc",
                       "<!--vorn:doc {\"title\":\"Report\",\"size\":\"a4\"}-->\n<h1>Report</h1><p>Body text</p>");
    s.set_meta("last", id);
  }
  start();
  for (const char* name : {"report.DOCX", "report.htm", "report"}) {
    dialogs.path_answers.push_back(files + "/" + name);
    app->export_file();
  }
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[0].name, "Report.docx");
  ASSERT_EQ(dialogs.calls[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "Word (.docx)");
  EXPECT_EQ(dialogs.calls[0].filters[1].name, "HTML");
  auto word = docx::read(slurp(files + "/report.DOCX"));
  ASSERT_TRUE(word);
  EXPECT_EQ(text_of(word->doc), "Report\nBody text\n");
  const std::string src = html::to_source(doc_view()->editor().doc);
  EXPECT_EQ(slurp(files + "/report.htm"), src);
  EXPECT_EQ(slurp(files + "/report"), src);

  // A path that cannot be written says so and changes nothing.
  dialogs.path_answers.push_back(files + "/no/such/folder/x.docx");
  app->export_file();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].title, "Couldn't save");
  EXPECT_EQ(messages()[0].text, "No such file or directory");
  // A cancelled dialog writes nothing.
  app->export_file();
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(TransferTest, ExportOffersOneFileNameAndWritesWhereTheDialogSays) {
  // A stored file name that climbs folders is offered as one name; the path the dialog gives is
  // written as chosen, and the item keeps its stored name.
  std::string id;
  {
    Store s = open_store();
    id = *s.create_item(s.current_space()->id, std::nullopt, "file", "../../escaped.txt\n");
    s.put_blob(id, "../../escaped.txt", "text/plain", {'h', 'i'});
    s.set_meta("last", id);
  }
  start();
  fs::create_directories(files + "/sub");
  dialogs.path_answers.push_back(files + "/sub/../chosen.txt");
  app->export_file();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].name, "..-..-escaped.txt");
  EXPECT_EQ(slurp(files + "/chosen.txt"), "hi");
  EXPECT_EQ(state().store.blob(id)->name, "../../escaped.txt");
  EXPECT_EQ(state().store.item(id)->second, "../../escaped.txt\n");
}

// An ".html" name gets a page a browser shows as it is, with the pictures the document keeps;
// importing that page gives the document back, its pictures included.
TEST_F(TransferTest, DocumentExportToHtmlWritesAPageThatImportsBack) {
  // The small picture python-docx's file holds.
  const std::string png = docx::read(slurp(kCorpus / "python-docx.docx"))->media.at(0).second;
  const std::vector<uint8_t> png_file(png.begin(), png.end());
  std::string id;
  {
    Store s = open_store();
    id = *s.create_item(s.current_space()->id, std::nullopt, "doc",
                        "<!--vorn:doc {\"title\":\"Báo cáo & kế hoạch\",\"size\":\"letter\"}-->\n"
                        "<ol><li><h1>Tiếng Việt</h1><ol><li>mục</li></ol></li></ol>\n"
                        "<p><img src=\"docx-media:dot.png\" alt=\"dot\"> and <img src=\"https://e.com/far.png\"></p>"
                        "<table><tr><td><img src=\"docx-media:dot.png\" width=\"20\"></td></tr></table>");
    s.put_image(id, "docx-media:dot.png", png_file);
    s.set_meta("last", id);
  }
  start();
  ASSERT_TRUE(doc_view());
  const model::Doc doc = doc_view()->editor().doc;
  dialogs.path_answers.push_back(files + "/report.HTML");
  app->export_file();
  const std::string page = slurp(files + "/report.HTML");
  EXPECT_EQ(page, html::to_page(doc, {{"docx-media:dot.png", png}}));
  EXPECT_NE(page.find("<meta charset=\"utf-8\"><title>Báo cáo &amp; kế hoạch</title>"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"data:image/png;base64,"), std::string::npos);
  // The stored document keeps its own source.
  EXPECT_NE(source_of(id).find("src=\"docx-media:dot.png\""), std::string::npos);

  // The page imports as the same document; the picture, whose file the page carries in its
  // address, becomes a file of the new document under a name of its own, shown and stored.
  app->import_path(files + "/report.HTML");
  const std::string back_id = state().current.value_or("");
  ASSERT_NE(back_id, id);
  views::DocView* view = doc_view();
  ASSERT_TRUE(view);
  model::Doc back = view->editor().doc;
  EXPECT_EQ(back.title, doc.title);
  EXPECT_EQ(back.page, model::PageSize::Letter);
  const std::string key = "docx-media:image1.png";
  EXPECT_EQ(view->image_files(), (views::DocView::ImageFiles{{key, png_file}}));
  EXPECT_EQ(view->image_pixels().count(key), 1u);
  EXPECT_EQ(state().store.images(back_id), (std::vector<store::ItemImage>{{key, png_file}}));
  EXPECT_NE(source_of(back_id).find("src=\"" + key + "\""), std::string::npos);
  for (model::Block& b : back.blocks) {
    auto rename = [&](model::Para& p) {
      for (model::Run& r : p.runs)
        if (r.img && r.img->src == key) r.img->src = "docx-media:dot.png";
    };
    if (model::Para* p = b.as_para()) rename(*p);
    if (model::Table* t = b.as_table()) rename(t->rows.at(0).at(0).para);
  }
  EXPECT_EQ(back.blocks, doc.blocks) << html::to_body(back);
  // Exported again, it writes the same page.
  dialogs.path_answers.push_back(files + "/again.html");
  app->export_file();
  EXPECT_EQ(slurp(files + "/again.html"), page);
}

TEST_F(TransferTest, FileExportOffersItsOwnNameAndNothingOpenOffersNoDialog) {
  start();
  app->upload_path(put("photo.jpeg", "jpeg bytes"));
  const std::string id = *state().current;
  dialogs.calls.clear();
  dialogs.path_answers.push_back(files + "/out.jpeg");
  app->export_file();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].name, "photo.jpeg");
  EXPECT_TRUE(dialogs.calls[0].filters.empty());
  EXPECT_EQ(slurp(files + "/out.jpeg"), "jpeg bytes");

  // Without its blob a file item exports nothing and asks nothing.
  exec(test_connection(state().store), "DELETE FROM blob WHERE item_id = '" + id + "'");
  dialogs.calls.clear();
  app->export_file();
  EXPECT_TRUE(dialogs.calls.empty());

  app->act(overlay::Act::CreateSpace, "Empty");  // a space without items: nothing is open
  app->export_file();
  EXPECT_TRUE(dialogs.calls.empty());
}
