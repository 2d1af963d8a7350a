// Word files made by other programs import with their text and structure, and our export opens
// in other programs with the same text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "doc-core/docx.h"
#include "doc-core/html.h"
#include "doc-core/zip.h"
#include "tests/support/doc_text.h"

namespace fs = std::filesystem;

namespace {

using test_util::slurp;

// Reads a corpus file by name. A failed import is recorded as a test failure and gives an empty
// document, so the caller's own checks still run. ASSERT_TRUE cannot be used here because it
// returns no value.
model::Doc load(const std::string& name) {
  auto r = docx::read(slurp(fs::path(VORNIC_SOURCE_DIR) / "tests/doc-core/docx/corpus" / name));
  EXPECT_TRUE(r) << name << ": " << r.error;
  return r ? r->doc : model::Doc{};
}

// What the tests compare of a document. The bold, italic and image counts are in runs, not
// characters, so they depend on how the text is split.
struct Seen {
  std::vector<std::string> headings, bullets, numbered, links;
  size_t tables = 0, images = 0, page_breaks = 0, bold = 0, italic = 0;
  std::string text;
};

// Gathers everything in one pass over the blocks. A numbered heading lands in both headings and
// numbered, and a link spread over two runs is listed twice. Table cells add only their text:
// their lists, links and marks are not counted.
Seen survey(const model::Doc& d) {
  Seen s;
  for (auto& b : d.blocks) {
    if (auto* p = b.as_para()) {
      s.text += p->text() + "\n";
      if (p->ptype.is_heading()) s.headings.push_back(p->text());
      if (p->list && p->list->kind == model::ListKind::bullet) s.bullets.push_back(p->text());
      if (p->list && p->list->kind == model::ListKind::ordered) s.numbered.push_back(p->text());
      for (auto& r : p->runs) {
        s.bold += r.marks.bold;
        s.italic += r.marks.italic;
        s.images += r.img.has_value();
        if (r.marks.link) s.links.push_back(*r.marks.link);
      }
    } else if (auto* sep = b.as_sep()) {
      // A separator that is no page break adds 0.
      s.page_breaks += sep->page_break;
    } else {
      // Whatever is neither a paragraph nor a separator is taken to be a table. Each cell's text
      // ends in a tab, which lets a test look for neighbouring cells.
      ++s.tables;
      for (auto& row : b.as_table()->rows)
        for (auto& c : row) s.text += c.para.text() + "\t";
    }
  }
  return s;
}

// The shell's "command -v" exits with 0 only when it finds the program.
bool have(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Gives what the command wrote to standard output, or empty text when it could not be started. The
// exit status is dropped, so callers judge by the output or by the files left behind.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // pclose waits for the command to end, so files it writes are complete when this returns.
  pclose(f);
  return out;
}

// Words of a text, so that line wrapping and blank lines do not matter.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

TEST(DocxCorpus, Pandoc) {
  Seen s = survey(load("pandoc.docx"));
  EXPECT_EQ(s.headings, (std::vector<std::string>{"Sample from pandoc", "Heading one", "Heading two"}));
  EXPECT_EQ(s.bullets, (std::vector<std::string>{"first bullet", "second bullet", "nested bullet"}));
  EXPECT_EQ(s.numbered, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(s.links, (std::vector<std::string>{"https://example.com/page"}));
  EXPECT_EQ(s.tables, 1u);
  EXPECT_EQ(s.images, 1u);
  // Only a lower bound, since the number of runs depends on how the text was divided.
  EXPECT_GE(s.bold, 1u);
  EXPECT_GE(s.italic, 1u);
  // Finds "apple" and "3" as adjacent cells, in that order.
  EXPECT_NE(s.text.find("apple\t3\t"), std::string::npos);
}

TEST(DocxCorpus, LibreOffice) {
  model::Doc d = load("libreoffice.docx");
  Seen s = survey(d);
  EXPECT_EQ(d.title, "Sample from Writer");
  EXPECT_EQ(s.headings, (std::vector<std::string>{"Writer heading", "Lists"}));
  EXPECT_EQ(s.bullets, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(s.numbered, (std::vector<std::string>{"uno", "dos"}));
  EXPECT_EQ(s.links, (std::vector<std::string>{"https://example.org/"}));
  EXPECT_EQ(s.tables, 1u);
  bool red = false, centred = false;
  for (auto& b : d.blocks)
    if (auto* p = b.as_para()) {
      // Text and alignment must match on the same paragraph; once found, the flag stays true.
      centred = centred || (p->text() == "Centred line" && p->align == model::Align::Center);
      for (auto& r : p->runs) red = red || r.marks.color == "#c0392b";
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(centred);
}

TEST(DocxCorpus, PythonDocx) {
  model::Doc d = load("python-docx.docx");
  Seen s = survey(d);
  EXPECT_EQ(d.title, "Sample from python-docx");
  EXPECT_EQ(s.headings, (std::vector<std::string>{"Report", "Tasks"}));
  EXPECT_EQ(s.bullets, (std::vector<std::string>{"first point", "second point"}));
  EXPECT_EQ(s.numbered, (std::vector<std::string>{"step one"}));
  EXPECT_EQ(s.tables, 1u);
  EXPECT_EQ(s.images, 1u);
  EXPECT_EQ(s.page_breaks, 1u);
  bool quote = false, big = false;
  for (auto& b : d.blocks)
    if (auto* p = b.as_para()) {
      quote = quote || p->ptype == model::PType::Quote;
      // 16 is exact as a float, so comparing with == is sound here.
      for (auto& r : p->runs) big = big || r.marks.size == 16.0f;
    }
  EXPECT_TRUE(quote);
  EXPECT_TRUE(big);
}

// Each paragraph as its kind, list kind and level, and text.
std::string outline(const model::Doc& d) {
  // Indexed by the paragraph type's numeric value, so the order must follow model::PType.
  static const char* types[] = {"P", "H1", "H2", "H3", "H4", "Q", "Pre"};
  std::string out;
  for (auto& b : d.blocks)
    if (auto* p = b.as_para()) {
      out += types[p->ptype];
      // The list kind picks its letter by number, and levels count from 0: a second-level heading
      // in an ordered list one level down reads "H2/o1:Method".
      if (p->list) out += std::string("/") + "boc"[p->list->kind] + std::to_string(p->list->level);
      out += ":" + p->text() + "\n";
    }
  return out;
}

// Headings tied to an outline numbering without markers stay headings and no list items; headings
// that are numbered keep both, through the stored source text and our Word export.
TEST(DocxCorpus, HeadingsWithOutlineNumbering) {
  const std::pair<const char*, const char*> cases[] = {
      {"lo-headings.docx",
       "H1:Quarterly report\nP:Sales rose in every region.\nH2:Tiếng Việt\nP:Doanh thu tăng ở mọi miền.\nH3:Details\n"
       "H1/o0:Numbered heading\nP/o0:Numbered body\nH2/o1:Numbered subheading\nP:Closing line.\n"},
      {"python-docx-headings.docx",
       "H1/o0:Introduction\nP:Why the work was done.\nH2:Bối cảnh\nP:Văn bản tiếng Việt.\nH2/o1:Method\n"
       "H3:Unnumbered detail\nH1/o0:Results\nP/b0:first point\nP:Closing line.\n"},
  };
  for (const auto& [name, want] : cases) {
    model::Doc d = load(name);
    EXPECT_EQ(outline(d), want) << name;
    // The same outline is expected after each stage: the import, the source text parsed back, and
    // the Word export of that parsed copy. The first check to fail shows which stage lost
    // something.
    model::Doc stored = html::parse_source(html::to_source(d));
    EXPECT_EQ(outline(stored), want) << name;
    auto again = docx::read(*docx::write(stored, {}));
    // Stops the test here on failure, since the next line reads the document.
    ASSERT_TRUE(again) << name;
    EXPECT_EQ(outline(again->doc), want) << name;
  }
}

// Our export read by LibreOffice and by pandoc gives the document's words.
TEST(DocxInterop, OtherProgramsReadOurExport) {
  // One of the two programs is enough to run the test; it is skipped only when both are absent.
  bool lo = have("soffice"), pd = have("pandoc");
  if (!lo && !pd) GTEST_SKIP() << "neither LibreOffice nor pandoc is installed";
  model::Doc d = load("pandoc.docx");
  auto pkg = docx::write(d, {});
  ASSERT_TRUE(pkg);
  // The process id keeps test runs going on at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("vornic-docx-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "export.docx";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // another program opens it.
  std::ofstream(file, std::ios::binary) << *pkg;
  std::string want;
  for (auto& b : d.blocks) {
    if (auto* p = b.as_para()) {
      // Runs that hold an image are left out, so no word is demanded for a picture.
      for (auto& r : p->runs)
        if (!r.img) want += r.text;
      want += "\n";
    } else if (auto* t = b.as_table()) {
      for (auto& row : t->rows)
        for (auto& c : row) want += c.para.text() + "\n";
    }
  }
  if (pd) {
    std::string out = run("pandoc -f docx -t plain --wrap=none '" + file.string() + "' 2>/dev/null");
    // Each word is searched for on its own, so line breaks and table drawing do not matter, but
    // neither is the order checked.
    for (auto& w : words(want)) EXPECT_NE(out.find(w), std::string::npos) << "pandoc lost: " << w;
  }
  if (lo) {
    // HOME points into the temporary directory so that soffice keeps its profile there, apart from
    // the user's, and it goes away with the directory. The cd is needed because the converted file
    // lands in the current directory.
    run("cd '" + dir.string() + "' && HOME='" + dir.string() +
        "' soffice --headless --convert-to txt:Text export.docx >/dev/null 2>&1");
    std::string out = slurp(dir / "export.txt");
    // Tells a conversion that produced nothing apart from one that lost words.
    EXPECT_FALSE(out.empty());
    for (auto& w : words(want)) EXPECT_NE(out.find(w), std::string::npos) << "LibreOffice lost: " << w;
  }
  fs::remove_all(dir);
}

// Damaged packages and mangled parts never crash the import, and a damaged package never
// yields a document that the export cannot write.
TEST(DocxCorpus, RandomDamageIsSafe) {
  std::string pkg = slurp(fs::path(VORNIC_SOURCE_DIR) / "tests/doc-core/docx/corpus/python-docx.docx");
  auto base = zip::read(pkg);
  ASSERT_TRUE(base);
  // A fixed start makes a failing round come back when the same build runs again.
  uint32_t seed = 9;
  // Unsigned arithmetic wraps at 32 bits, which is well defined, and the assignment yields the new
  // value.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 100; ++i) {
    // Each round starts from the intact parts, so damage does not pile up.
    std::vector<zip::Entry> parts = *base;
    for (auto& e : parts) {
      if (!e.name.ends_with(".xml")) continue;
      // Erasing can empty a part, and the remainder by its size would then divide by zero.
      for (int k = 0; k < 6 && !e.data.empty(); ++k) {
        size_t at = next() % e.data.size();
        switch (next() % 3) {
          // The literal holds eight characters, so the index 0 to 7 never reaches its closing NUL.
          case 0: e.data[at] = "<>/=\"'&;"[next() % 8]; break;
          // Removes up to 39 bytes; erase stops at the end of the data by itself.
          case 1: e.data.erase(at, next() % 40); break;
          // Copies up to 79 bytes from elsewhere in the same part, which can repeat or cut through
          // tags.
          default: e.data.insert(at, e.data.substr(next() % e.data.size(), next() % 80)); break;
        }
      }
    }
    // The parts are packed anew, so the container is well formed and the damage reaches the XML
    // reading. Refusing the package is a valid outcome; only an accepted one must also export.
    auto r = docx::read(*zip::write(parts));
    if (r) {
      EXPECT_TRUE(docx::write(r->doc, {}));
    }
  }
}
