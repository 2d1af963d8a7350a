// The standalone page an ".html" export writes: its exact frame, pictures as data addresses, and
// the same document when it is read back as a source text.
#include <gtest/gtest.h>

#include "corpus.h"
#include "doc-core/base64.h"
#include "doc-core/html.h"
#include "doc-core/html_page.h"
#include "doc-core/image_type.h"
#include "doc_builders.h"

namespace {

using namespace fmt_test;

TEST(HtmlPage, FrameAroundTheSameBody) {
  model::Doc d = doc({para("Tiếng Việt", model::PType::H1), para("a & b")}, "Q1 <plan> & \"notes\"");
  EXPECT_EQ(html::to_page(d, {}),
            "<!--vorn:doc {\"title\":\"Q1 \\u003cplan\\u003e & \\\"notes\\\"\",\"size\":\"a4\"}-->\n"
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Q1 &lt;plan&gt; &amp; \"notes\"</title>"
            "</head><body>\n<h1>Tiếng Việt</h1>\n<p>a &amp; b</p>\n</body></html>\n");
  // A document without blocks still gets one empty paragraph in its body.
  EXPECT_EQ(html::to_page(model::Doc{}, {}),
            "<!--vorn:doc {\"title\":\"\",\"size\":\"a4\"}-->\n<!doctype html><html><head><meta charset=\"utf-8\">"
            "<title></title></head><body>\n<p><br></p>\n</body></html>\n");
}

// One picture sits inside a link and one in a table cell, so that both paths through the writer
// are covered, next to a picture for which no bytes are given.
TEST(HtmlPage, HeldPicturesBecomeDataAddresses) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
  model::Marks link;
  link.link = "https://e.com/";
  model::Table t;
  model::Cell c;
  c.para = para({model::Run::image(model::Img{"docx-media:b.gif", std::nullopt, ""})});
  t.rows = {{c}};
  model::Doc d = doc({para({model::Run::image(model::Img{"docx-media:a.png", 40, "A \"dot\""}, link),
                            model::Run::image(model::Img{"https://e.com/far.png", std::nullopt, ""})}),
                      t});
  // The key is the picture's source exactly as the document holds it. A source without an entry
  // keeps its address, and an entry that no picture uses is ignored.
  const std::map<std::string, std::string> images = {
      {"docx-media:a.png", png}, {"docx-media:b.gif", "GIF89a.."}, {"unused", "x"}};
  const std::string page = html::to_page(d, images);
  EXPECT_NE(page.find("<p><a href=\"https://e.com/\"><img src=\"data:image/png;base64," + base64::encode(png) +
                      "\" alt=\"A &quot;dot&quot;\" width=\"40\"></a><img src=\"https://e.com/far.png\"></p>"),
            std::string::npos)
      << page;
  // The eight bytes "GIF89a.." make two full groups and a rest of two bytes, hence the single "=".
  EXPECT_NE(page.find("<td><img src=\"data:image/gif;base64,R0lGODlhLi4=\"></td>"), std::string::npos) << page;
  // The document and its stored source text are not changed.
  EXPECT_EQ(d.blocks[0].as_para()->runs[0].img->src, "docx-media:a.png");
  EXPECT_EQ(html::to_source(d).find("data:"), std::string::npos);
}

// Read back as a source text (what importing the file does), a page gives the document again.
TEST(HtmlPage, ReadsBackAsTheSameDocument) {
  // The fixed seed is there to repeat the same documents, so a failing one can be met again.
  Corpus corpus(46);
  for (int i = 0; i < 300; ++i) {
    model::Doc d = corpus.doc();
    const std::string page = html::to_page(d, {});
    model::Doc back = html::parse_source(page);
    ASSERT_EQ(back.title, d.title) << page;
    ASSERT_EQ(back.page, d.page) << page;
    ASSERT_EQ(show(back.blocks), show(d.blocks)) << page;
    // Comparing the source texts as well does not depend on what show prints.
    ASSERT_EQ(html::to_source(back), html::to_source(d));
  }
}

TEST(ImageType, MediaTypesByFirstBytes) {
  // RIFF alone is not enough: "WEBP" must follow the size field, so a WAVE file gets the general
  // type, as does a PNG signature cut short. Strings with zero bytes inside are built with a
  // length, since they would otherwise end at the first zero.
  const std::pair<std::string, std::string_view> cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8), "image/png"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
      {std::string("RIFF\x10\0\0\0WAVE", 12), "application/octet-stream"},
      {"BM\x36\x10", "image/bmp"},
      {std::string("II*\0", 4), "image/tiff"},
      {"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"", "application/octet-stream"},
      {"\x89PN", "application/octet-stream"},
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(image_type::media_type(bytes), want) << bytes;
}

TEST(Base64, EncodesWithPadding) {
  // A rest of one byte gives two digits and "==", a rest of two gives three digits and "=".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(base64::encode(in), want);
}

}  // namespace
