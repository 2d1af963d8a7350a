// An imported HTML file: the pictures its page carries in data addresses become media files of
// the document, everything else reads as a document source does, and a page the export wrote
// imports as the same document with the same pictures.
#include <gtest/gtest.h>

#include <map>

#include "corpus.h"
#include "doc-core/base64.h"
#include "doc-core/html.h"
#include "doc-core/html_import.h"
#include "doc-core/html_page.h"
#include "doc_builders.h"

namespace {

using namespace fmt_test;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png body";
const std::string kJpeg = "\xFF\xD8\xFF\xE0jpeg body";
const std::string kGif = "GIF89a gif body";
const std::string kTiff = std::string("II*\0", 4) + "tiff body";

std::string data(std::string_view type, const std::string& bytes) {
  return "data:" + std::string(type) + ";base64," + base64::encode(bytes);
}

std::string img(const std::string& src, const std::string& rest = "") {
  return "<img src=\"" + src + "\"" + rest + ">";
}

TEST(HtmlImport, DataPicturesBecomeMediaFiles) {
  // The body of a picture may be wrapped and lose its padding; the declared type's case and
  // parameters do not matter; one picture met twice is one file.
  std::string wrapped = base64::encode(kJpeg);
  while (wrapped.ends_with('=')) wrapped.pop_back();
  wrapped.insert(8, "\n  ");
  std::string page = "<!--vorn:doc {\"title\":\"Pictures\",\"size\":\"letter\"}-->\n";
  page += "<p>" + img(data("image/png", kPng), " alt=\"dot\" width=\"40\"") + " and ";
  page += img("docx-media:image1.png") + "</p>\n";
  page += "<p><a href=\"https://e.com/\">" + img(" data:IMAGE/JPG;name=a.jpg;BASE64," + wrapped) + "</a></p>\n";
  page += "<table><tr><td>" + img(data("image/gif", kGif)) + img(data("image/png", kPng)) + "</td></tr></table>\n";
  page += "<p>" + img(data("image/tiff", kTiff)) + img("https://e.com/far.png") + "</p>";
  const docx::Imported got = html::parse_import(page);
  EXPECT_EQ(got.doc.title, "Pictures");
  EXPECT_EQ(got.doc.page, model::PageSize::Letter);
  // The page's own "docx-media:image1.png", which has no file, keeps its name to itself.
  EXPECT_EQ(got.media,
            (docx::Media{{"image2.png", kPng}, {"image3.jpeg", kJpeg}, {"image4.gif", kGif}, {"image5.tiff", kTiff}}));
  EXPECT_EQ(show(got.doc.blocks),
            "p:[img docx-media:image2.png w40 alt=dot][ and ][img docx-media:image1.png]\n"
            "p:[img docx-media:image3.jpeg|link=https://e.com/]\n"
            "table { <p:[img docx-media:image4.gif][img docx-media:image2.png]> }\n"
            "p:[img docx-media:image5.tiff][img https://e.com/far.png]\n");
  // Pasted HTML still takes no picture from a data address.
  EXPECT_EQ(show(html::parse_body("<p>" + img(data("image/png", kPng)) + "</p>")), "p:[]\n");
}

// What the import refuses it leaves out as the reader does: the same document as a source read
// gives, and no file.
TEST(HtmlImport, RefusedAddressesAreLeftOutAsBefore) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";
  const std::string bmp = "BM\x36\x10\0\0";
  const std::string cases[] = {
      data("text/html", "<b>x</b>"),
      data("image/svg+xml", svg),
      data("image/bmp", bmp),
      data("image/png", "not a picture at all"),  // declared a picture, its bytes are none
      data("image/png", bmp),
      data("image/png", svg),
      "data:image/png;base64,iVBO*w0KGgo=",   // not base64
      "data:image/png;base64,iVBORw0KGgoA1",  // one digit over
      "data:image/png;base64,iVBORw0KGg=o=",  // padding inside
      "data:image/png;base64," + base64::encode(kPng) + "=",
      "data:image/png," + kPng,  // not base64
      "data:image/png;base64",   // no body
      "data:;base64," + base64::encode(kPng),
      "file:///etc/passwd",
      "//host/share/a.png",
      "http://e.com/a.png",
      "javascript:alert(1)",
  };
  for (const std::string& src : cases) {
    const std::string page = "<p>a" + img(src) + "b</p>" + img(src);
    const docx::Imported got = html::parse_import(page);
    EXPECT_TRUE(got.media.empty()) << src;
    EXPECT_EQ(show(got.doc.blocks), show(html::parse_source(page).blocks)) << src;
  }
}

TEST(HtmlImport, PicturesStayWithinTheirLimits) {
  auto png = [](char fill, std::size_t size) { return kPng + std::string(size - kPng.size(), fill); };
  const html::PictureLimits limits{.picture = 100, .total = 250, .count = 3};
  struct Case {
    std::vector<std::string> pictures;
    std::vector<std::size_t> taken;  // sizes of the files kept, in order
  };
  const Case cases[] = {
      {{png('a', 100), png('b', 101)}, {100}},                                       // one picture past its limit
      {{png('a', 100), png('b', 100), png('c', 51), png('d', 50)}, {100, 100, 50}},  // all of them
      {{png('a', 100), png('a', 100), png('a', 100), png('b', 100)}, {100, 100}},    // a copy costs nothing
      {{png('a', 20), png('b', 20), png('c', 20), png('d', 20)}, {20, 20, 20}},      // the count
  };
  for (const Case& c : cases) {
    std::string page;
    for (const std::string& p : c.pictures) page += img(data("image/png", p));
    const docx::Imported got = html::parse_import(page, limits);
    std::vector<std::size_t> sizes;
    for (const auto& [name, bytes] : got.media) sizes.push_back(bytes.size());
    EXPECT_EQ(sizes, c.taken) << page.size();
    std::size_t images = 0;
    for (const model::Run& r : got.doc.blocks[0].as_para()->runs) images += r.img ? 1 : 0;
    std::size_t kept = 0;
    for (const std::string& p : c.pictures)
      kept += std::any_of(got.media.begin(), got.media.end(), [&](const auto& m) { return m.second == p; });
    EXPECT_EQ(images, kept) << page.size();
  }
  // A picture in a part of the page the reader does not read is not kept either.
  EXPECT_TRUE(
      html::parse_import("<table><caption>" + img(data("image/png", kPng)) + "</caption></table>").media.empty());
}

// Exported with the files of some of its pictures and imported again, a document comes back the
// same, each picture with a file under a name of its own that holds the same bytes.
TEST(HtmlImport, ExportedPagesImportAsTheSameDocument) {
  const std::map<std::string, std::string> files = {
      {"https://x/a.png", kPng}, {"/img/b.png", kGif}, {"docx-media:image1.png", kJpeg}, {"/q\"&<>.png", kTiff}};
  Corpus corpus(4601);
  int pictures = 0;
  for (int i = 0; i < 300; ++i) {
    const model::Doc d = corpus.doc();
    std::map<std::string, std::string> held;
    for (const auto& [src, bytes] : files)
      if ((i >> std::distance(files.begin(), files.find(src))) & 1) held.emplace(src, bytes);
    const std::string page = html::to_page(d, held);
    docx::Imported got = html::parse_import(page);
    ASSERT_EQ(got.doc.title, d.title) << page;
    ASSERT_EQ(got.doc.page, d.page) << page;
    // Each file came back once, under a name that stands for one source of the document (a name
    // that a source without its file also had would show below).
    std::map<std::string, std::string> source_of;  // media source -> the document's source
    for (const auto& [name, bytes] : got.media) {
      auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.second == bytes; });
      ASSERT_NE(it, held.end()) << name;
      ASSERT_TRUE(source_of.emplace("docx-media:" + name, it->first).second) << name;
    }
    pictures += int(got.media.size());
    for (model::Block& b : got.doc.blocks) {
      auto rename = [&](model::Para& p) {
        for (model::Run& r : p.runs)
          if (r.img && source_of.count(r.img->src)) r.img->src = source_of[r.img->src];
      };
      if (model::Para* p = b.as_para()) rename(*p);
      if (model::Table* t = b.as_table())
        for (auto& row : t->rows)
          for (model::Cell& c : row) rename(c.para);
    }
    ASSERT_EQ(show(got.doc.blocks), show(d.blocks)) << page;
  }
  EXPECT_GT(pictures, 50);
}

TEST(Base64, DecodesWhatDataAddressesHold) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zg", "f"},
      {"Zm8=", "fo"},
      {"Zm8", "fo"},
      {"Zm9v", "foo"},
      {" Zm9v\r\nYg = = ", "foob"},
      {"//4A", std::string("\xff\xfe\x00", 3)},
      {"Zg=", std::nullopt},  // padding that does not complete a group
      {"Zg===", std::nullopt},
      {"Z", std::nullopt},  // one digit over
      {"Zm9vY", std::nullopt},
      {"Zm=8", std::nullopt},      // "=" inside
      {"Zm9v-_8A", std::nullopt},  // the URL-safe alphabet is not this one
      {"Zm9v%41", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(base64::decode(in), want) << in;
  for (const std::string& bytes : {kPng, kJpeg, std::string(300, '\xff')})
    EXPECT_EQ(base64::decode(base64::encode(bytes)), bytes);
}

}  // namespace
