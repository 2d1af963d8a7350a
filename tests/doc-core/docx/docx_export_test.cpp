/*
 * Checks Word export from both ends: docx::write builds whole packages that are unzipped and
 * searched for exact XML, while a docx::Writer driven directly shows the markup of a single
 * paragraph or run and the relationships and media it gathers on the way. Small builders make the
 * model documents and bare PNG headers, and a name-to-content map gives access to the package
 * parts. Separate value tests pin colour parsing and the sizes read from image headers. The last
 * test sends seeded random documents through write and read and compares the outcome with its
 * source, so a change on either side of the format can fail it. Expected strings are byte exact,
 * so attribute order and spacing in the output matter.
 */
#include <gtest/gtest.h>

#include <random>

#include "doc-core/docx.h"
#include "doc-core/docx_writer.h"
#include "doc-core/xml.h"
#include "doc-core/zip.h"

namespace {

model::Run text(std::string t, model::Marks m = {}) { return model::Run::text_run(std::move(t), std::move(m)); }

model::Para para(std::vector<model::Run> runs) {
  model::Para p;
  p.runs = std::move(runs);
  return p;
}

model::Para list_item(std::string t, model::ListKind k, uint8_t level, bool checked = false) {
  model::Para p = para({text(std::move(t))});
  p.list = model::ListInfo{k, level, checked};
  return p;
}

// Reads the package back into a map keyed by part name. Entry order is lost here and a later entry
// of the same name replaces an earlier one, so a check of order has to use zip::read itself. The
// read result is dereferenced directly: pass a package that is known to open.
std::map<std::string, std::string> parts(const std::string& pkg) {
  std::map<std::string, std::string> out;
  auto entries = zip::read(pkg);
  for (auto& e : *entries) out[e.name] = e.data;
  return out;
}

std::string document_xml(const model::Doc& d, const std::map<std::string, std::string>& images = {}) {
  return parts(*docx::write(d, images))["word/document.xml"];
}

// Counts matches by searching again one byte after each hit, so overlapping matches count too.
// Needles keep their closing quote or a trailing space so that one value or tag name is not
// counted as the prefix of a longer one.
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Builds just enough of a PNG for size detection: signature, IHDR length and type, then width and
// height, then zero padding in place of the rest. No pixel data follows, so it serves header
// parsing and not decoding.
std::string png(uint32_t w, uint32_t h) {
  // The length 16 is given explicitly because the literal holds zero bytes, at which the plain
  // const char* constructor would stop.
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores both numbers big-endian, so the highest byte goes first: 640 is 0x280 and becomes
  // 00 00 02 80.
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  return b + std::string(20, '\0');
}

}  // namespace

TEST(DocxExport, FixedPartsOfAnEmptyDocument) {
  model::Doc d;
  d.title = "A & B";
  auto pkg = docx::write(d, {});
  ASSERT_TRUE(pkg);
  auto entries = *zip::read(*pkg);
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name);
  // Compared as an ordered list, so the order of the parts in the archive is fixed as well as
  // their names.
  EXPECT_EQ(names,
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "word/document.xml",
                                      "word/styles.xml", "word/numbering.xml", "word/_rels/document.xml.rels"}));
  auto p = parts(*pkg);
  EXPECT_NE(p["docProps/core.xml"].find("<dc:title>A &amp; B</dc:title><dc:creator>Vornic</dc:creator>"),
            std::string::npos);
  // With no blocks the section properties follow w:body at once: no filler paragraph is written.
  // The page size is A4 in twentieths of a point.
  EXPECT_NE(p["word/document.xml"].find("<w:body><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), std::string::npos);
  // Both abstract numberings are present even without a list, but there is just one w:num. The
  // space at the end of each needle keeps w:abstractNumId, w:numbering and w:numFmt out of the
  // counts.
  EXPECT_EQ(count(p["word/numbering.xml"], "<w:abstractNum "), 2u);
  EXPECT_EQ(count(p["word/numbering.xml"], "<w:num "), 1u);
  for (auto& [name, xml_text] : p) EXPECT_TRUE(xml::parse(xml_text)) << name;
  EXPECT_EQ(p["word/styles.xml"], docx::styles_xml());
}

// Bullets share numId 1, while each separate run of ordered items takes the next id from 2 up, so
// that its numbering starts afresh. A plain paragraph or a level-0 item of another kind ends a
// run; a deeper item does not.
TEST(DocxExport, NumberedRuns) {
  model::Doc d;
  using K = model::ListKind;
  d.blocks = {list_item("1", K::ordered, 0),
              list_item("2", K::ordered, 0),
              list_item("sub", K::bullet, 1),
              list_item("3", K::ordered, 0),
              para({text("break")}),
              list_item("again", K::ordered, 0),
              list_item("b", K::bullet, 0),
              list_item("after", K::ordered, 0),
              list_item("task", K::check, 2, true),
              list_item("last", K::ordered, 0)};
  auto p = parts(*docx::write(d, {}));
  const std::string& doc = p["word/document.xml"];
  // "1", "2" and "3" share id 2, because the level-1 bullet "sub" between them leaves the run
  // open.
  EXPECT_EQ(count(doc, "<w:numId w:val=\"2\"/>"), 3u);
  // "again" stands alone under id 3: the paragraph "break" comes before it and the level-0 bullet
  // "b" closes its run.
  EXPECT_EQ(count(doc, "<w:numId w:val=\"3\"/>"), 1u);
  // A level-2 task item keeps the run open, so "last" continues it.
  EXPECT_EQ(count(doc, "<w:numId w:val=\"4\"/>"), 2u);
  EXPECT_EQ(count(doc, "<w:numId w:val=\"5\"/>"), 0u);
  EXPECT_EQ(count(doc, "<w:numId w:val=\"1\"/>"), 2u);
  // A task item gets no numbering at all. It is an indented paragraph whose first run is the box
  // character and a space; level 2 gives 720 * (2 + 1) = 2160 twips.
  EXPECT_NE(doc.find("<w:p><w:pPr><w:ind w:left=\"2160\"/></w:pPr><w:r><w:t xml:space=\"preserve\">\xE2\x98\x91 "
                     "</w:t></w:r><w:r><w:t xml:space=\"preserve\">task</w:t></w:r></w:p>"),
            std::string::npos);
  // One shared bullet instance and three ordered runs make four.
  EXPECT_EQ(count(p["word/numbering.xml"], "<w:num "), 4u);
}

TEST(DocxExport, ParagraphAndRunProperties) {
  model::Doc d;
  docx::Writer w(d, {});
  model::Para p = para({text("a\tb\nc")});
  // A tab and a line break inside one model run split it: each becomes an element in a run of its
  // own, and the text around them goes into separate w:t runs.
  EXPECT_EQ(
      w.para(p, false, 0, false, false),
      "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t "
      "xml:space=\"preserve\">b</w:t></w:r><w:r><w:br/></w:r><w:r><w:t xml:space=\"preserve\">c</w:t></w:r></w:p>");
  EXPECT_EQ(w.para(para({text("")}), false, 0, false, false), "<w:p></w:p>");
  model::Para styled = para({text("x")});
  // Line height is written in 240ths of a line, so 1.5 gives 360. The indent is in pixels at 15
  // twips each, so 48 gives 720.
  styled.line_height = 1.5f;
  styled.indent = 48;
  styled.align = model::Align::Justify;
  styled.ptype = model::PType::H2;
  EXPECT_EQ(w.para(styled, false, 0, false, false),
            "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/><w:spacing w:line=\"360\" w:lineRule=\"auto\"/><w:ind "
            "w:left=\"720\"/><w:jc w:val=\"both\"/></w:pPr><w:r><w:t xml:space=\"preserve\">x</w:t></w:r></w:p>");
  // With the fourth argument true the same heading is written without its paragraph style.
  EXPECT_EQ(w.para(styled, false, 0, true, false).find("pStyle"), std::string::npos);

  model::Marks m;
  // Word counts font size in half points: 10.5 becomes 21.
  m.size = 10.5f;
  // Only the first family of the CSS list is used, with its quotes removed.
  m.font = "'Times New Roman', serif";
  // Word has one vertAlign value per run, so when both marks are set superscript wins.
  m.sup = m.sub = true;
  m.color = "rgb(26, 115, 232)";
  m.background = "yellow";
  EXPECT_EQ(w.rpr(m),
            "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:eastAsia=\"Times New Roman\" "
            "w:cs=\"Times New Roman\"/><w:color w:val=\"1A73E8\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/><w:shd "
            "w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>");
  model::Marks quotes;
  // Nothing is left once quotes and spaces are stripped, so no font is written; with no other
  // property the whole w:rPr is dropped instead of being written empty.
  quotes.font = " '\" ";
  EXPECT_EQ(w.rpr(quotes), "");
  // The code mark outranks an explicit font: Courier New is written and Georgia is not.
  quotes.code = true;
  quotes.font = "Georgia";
  EXPECT_EQ(w.rpr(quotes),
            "<w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/></w:rPr>");
}

TEST(DocxExport, Links) {
  model::Doc d;
  docx::Writer w(d, {});
  model::Marks a, b;
  a.link = "https://x.org/?a=1&b=2";
  b.link = "#intro";
  std::string out =
      w.para(para({text("one", a), text("two", a), text("in", b), text("again", a)}), false, 0, false, false);
  // Three runs carry this link but only two elements appear: the neighbours "one" and "two" share
  // one, and "again" opens a second after the anchor link. Both use the same relationship id,
  // since the target is registered once.
  EXPECT_EQ(count(out, "<w:hyperlink r:id=\"rId10\">"), 2u);
  EXPECT_EQ(count(out, "<w:hyperlink w:anchor=\"intro\">"), 1u);
  ASSERT_EQ(w.rels.size(), 1u);
  EXPECT_TRUE(w.rels[0].external);
  model::Marks hash;
  // A bare "#" names no bookmark, so it goes out as an ordinary relationship target and not as an
  // empty anchor.
  hash.link = "#";
  w.para(para({text("h", hash)}), false, 0, false, false);
  EXPECT_EQ(w.rels.back().target, "#");
}

TEST(DocxExport, Tables) {
  model::Doc d;
  model::Table t = model::Table::make(3, 3);
  // The model leaves out cells covered by a span, so a row loses one cell when the first cell
  // spans two columns, and the row below loses its first cell when a cell spans two rows.
  t.rows[0][0].colspan = 2;
  t.rows[0].pop_back();
  t.rows[1][0].rowspan = 2;
  t.rows[2].erase(t.rows[2].begin());
  for (auto& c : t.rows[1]) c.header = false;
  d.blocks = {model::Block(t), model::Block(t)};
  std::string doc = document_xml(d);
  EXPECT_NE(doc.find("<w:tblW w:w=\"9030\" w:type=\"dxa\"/>"), std::string::npos);
  // The 9030 twips of text width are split evenly over three columns, 3010 each, and two tables
  // make six entries. The cell that spans two columns is 6020 wide.
  EXPECT_EQ(count(doc, "<w:gridCol w:w=\"3010\"/>"), 6u);
  EXPECT_NE(doc.find("<w:tcW w:w=\"6020\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"), std::string::npos);
  EXPECT_EQ(count(doc, "<w:vMerge w:val=\"restart\"/>"), 2u);
  // Word needs a cell in each row of a vertical merge, so the writer adds a continuation cell
  // where the model has none.
  EXPECT_EQ(count(doc, "<w:vMerge/>"), 2u);
  EXPECT_EQ(count(doc, "</w:tbl><w:p/>"), 2u);  // between the tables and after the last
  d.page = model::PageSize::Letter;
  d.blocks.push_back(para({text("end")}));
  doc = document_xml(d);
  EXPECT_NE(doc.find("<w:tblW w:w=\"9360\""), std::string::npos);
  // The last table is now followed by real text, so only the gap between the two tables still
  // needs an empty paragraph.
  EXPECT_EQ(count(doc, "</w:tbl><w:p/>"), 1u);
  EXPECT_NE(doc.find("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), std::string::npos);

  model::Table h = model::Table::make(1, 1);
  h.rows[0][0].header = true;
  h.rows[0][0].para = para({text("head")});
  d.blocks = {model::Block(h)};
  doc = document_xml(d);
  EXPECT_NE(doc.find("<w:trPr><w:tblHeader/></w:trPr>"), std::string::npos);
  EXPECT_NE(doc.find("w:fill=\"F8F9FA\""), std::string::npos);
  EXPECT_NE(doc.find("<w:b/>"), std::string::npos);
}

TEST(DocxExport, Pictures) {
  model::Doc d;
  std::map<std::string, std::string> images = {{"big.png", png(1204, 602)},
                                               {"small.png", png(300, 200)},
                                               {"odd.bin", "not an image"},
                                               {"x_640x480.webp", "RIFF0000WEBPjunk"}};
  // Images carry no width of their own here, so the sizes below come from the bytes or the name.
  auto img = [](std::string src, std::string alt = "") {
    return model::Run::image(model::Img{src, std::nullopt, alt});
  };
  docx::Writer w(d, images);
  std::string out = w.para(para({img("big.png"), img("small.png"), img("big.png"), img("odd.bin"),
                                 img("gone.png", "cat"), img("x_640x480.webp")}),
                           false, 0, false, false);
  // The 1204 by 602 picture is wider than the A4 text area of 602 pixels and is halved to 602 by
  // 301. At 9525 EMU per pixel that is 5734050 by 2867025; the 300 by 200 one keeps its size.
  EXPECT_NE(out.find("cx=\"5734050\" cy=\"2867025\""), std::string::npos);
  EXPECT_NE(out.find("cx=\"2857500\" cy=\"1905000\""), std::string::npos);
  // A picture that cannot be placed leaves its alt text in brackets, or a fixed word when it has
  // none. This covers both unrecognised bytes and a source absent from the map.
  EXPECT_NE(out.find("[ảnh]"), std::string::npos);
  EXPECT_NE(out.find("[cat]"), std::string::npos);
  // Drawing ids count placements, so the second use of big.png has id 3, while media parts and
  // relationships count distinct sources.
  EXPECT_NE(out.find("<wp:docPr id=\"3\" name=\"Picture 3\""), std::string::npos);
  ASSERT_EQ(w.media.size(), 3u);
  EXPECT_EQ(w.media[0].first, "word/media/image1.png");
  EXPECT_EQ(w.media[2].first, "word/media/image3.webp");
  // These bytes hold no readable size, so the 640 can only come from the "640x480" in the file
  // name.
  EXPECT_EQ(w.placed["x_640x480.webp"].width, 640u);
  EXPECT_EQ(w.rels.size(), 3u);
}

// Colours come out as six uppercase digits. Alpha is dropped unless it is zero, which means no
// colour; channels above 255 are clamped, while percentages, wrong digit counts, stray channels
// and a missing bracket give none.
TEST(DocxValues, Hex) {
  std::pair<const char*, std::optional<std::string>> cases[] = {{"#1a73e8", "1A73E8"},
                                                                {" #ABC ", "AABBCC"},
                                                                {"#abcd", "AABBCC"},
                                                                {"#11223344", "112233"},
                                                                {"#12345", {}},
                                                                {"#1234567", {}},
                                                                {"#ggg", {}},
                                                                {"rgba(0, 0, 0, 0)", {}},
                                                                {"rgba(0,0,0,0.5)", "000000"},
                                                                {"rgb(1,2)", {}},
                                                                {"rgb(1, x, 3, 4)", {}},
                                                                {"rgb(10%,0,0)", {}},
                                                                {"rgb(300,0,0)", "FF0000"},
                                                                {"Grey", "808080"},
                                                                {"brown", "A52A2A"},
                                                                {"Transparent", {}},
                                                                {"rgb(1,2,3", {}},
                                                                {"", {}}};
  for (auto& [in, want] : cases) EXPECT_EQ(docx::hex(in), want) << in;
}

TEST(DocxValues, ImageSize) {
  using S = std::optional<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(docx::image_size(png(640, 480)), S(std::pair{640u, 480u}));
  // The height ends at byte 24, so 23 bytes are one too few.
  EXPECT_EQ(docx::image_size(png(640, 480).substr(0, 23)), S());
  // GIF sizes are little-endian: 20 03 is 0x0320, or 800.
  EXPECT_EQ(docx::image_size(std::string("GIF89a\x20\x03\x58\x02", 10)), S(std::pair{800u, 600u}));
  // Only the low 14 bits of each number are the size. Bytes 80 C2 read as 0xC280, and masking off
  // the top two bits leaves 0x0280.
  std::string lossy =
      std::string("RIFF\0\0\0\0WEBPVP8 ", 16) + std::string(10, '\0') + std::string("\x80\xC2\x01\x41", 4);
  EXPECT_EQ(docx::image_size(lossy), S(std::pair{0x0280u, 0x0101u}));
  std::string lossless = std::string("RIFF\0\0\0\0WEBPVP8L", 16) + std::string(5, '\0');
  // The lossless form packs width minus one and height minus one into 14 bits each, so 99 and 49
  // stand for 100 by 50.
  uint32_t d = (99u) | (49u << 14);
  for (int i = 0; i < 4; ++i) lossless += static_cast<char>((d >> (8 * i)) & 0xFF);
  EXPECT_EQ(docx::image_size(lossless), S(std::pair{100u, 50u}));
  // The parser has to hop over two segments by their lengths, which include the two length bytes,
  // to reach the C0 frame header. There height comes before width: 01 E0 is 480 and 02 80 is 640.
  std::string jpeg =
      std::string("\xFF\xD8\xFF\xE0\x00\x04\0\0\xFF\xDB\x00\x03\0\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80", 22) +
      std::string(10, '\0');
  EXPECT_EQ(docx::image_size(jpeg), S(std::pair{640u, 480u}));
  // Fourteen bytes end just after the FF that opens the frame marker.
  EXPECT_EQ(docx::image_size(jpeg.substr(0, 14)), S());
  EXPECT_EQ(docx::image_size("abc"), S());
}

// Export then import keeps the document, apart from what Word files cannot say the same way.
TEST(DocxRoundTrip, GeneratedDocuments) {
  // A fixed seed and plain remainders, without library distributions, give the same documents on
  // each run, so the number printed by a failure identifies its document.
  std::mt19937 rng(42);
  for (int n = 0; n < 60; ++n) {
    model::Doc d;
    d.title = "Doc " + std::to_string(n);
    d.page = n % 2 ? model::PageSize::Letter : model::PageSize::A4;
    int blocks = 1 + static_cast<int>(rng() % 8);
    for (int b = 0; b < blocks; ++b) {
      int kind = static_cast<int>(rng() % 6);
      if (kind == 0) {
        d.blocks.emplace_back(model::Separator{rng() % 2 == 0});
        continue;
      }
      model::Para p;
      p.runs.clear();
      int runs = 1 + static_cast<int>(rng() % 3);
      for (int r = 0; r < runs; ++r) {
        model::Marks m;
        m.bold = rng() % 2;
        m.italic = rng() % 2;
        m.strike = rng() % 4 == 0;
        if (rng() % 3 == 0) m.color = "#c0392b";
        // The random marks stay clear of values the importer drops as defaults, such as 11 points,
        // so they can be compared exactly afterwards.
        if (rng() % 4 == 0) m.size = 14;
        if (rng() % 5 == 0) m.link = "https://example.org/" + std::to_string(r);
        if (rng() % 6 == 0) m.sup = true;
        p.runs.push_back(text("w" + std::to_string(b) + "_" + std::to_string(r) + " ", m));
      }
      // The comparison below takes runs one for one, so the source is put into the model's normal
      // form before it is exported.
      p.normalize();
      if (kind == 2) p.ptype = static_cast<model::PType::V>(1 + rng() % 4);
      if (kind == 3)
        p.list = model::ListInfo{rng() % 2 ? model::ListKind::bullet : model::ListKind::ordered,
                                 static_cast<uint8_t>(rng() % 3), false};
      if (kind == 4) p.align = static_cast<model::Align::V>(rng() % 4);
      d.blocks.emplace_back(std::move(p));
    }
    d.ensure_last();
    auto pkg = docx::write(d, {});
    ASSERT_TRUE(pkg);
    auto back = docx::read(*pkg);
    ASSERT_TRUE(back) << back.error;
    // Page breaks at the ends and runs of them collapse on import; compare the rest block by block.
    std::vector<const model::Block*> want;
    for (auto& b : d.blocks) {
      bool brk = b.as_sep() && b.as_sep()->page_break;
      // Mirrors the importer's clean-up: [page] [page] a [page] [page] b [page] is expected back
      // as a [page] b. The loop after this one removes the break at the end.
      if (brk && (want.empty() || (want.back()->as_sep() && want.back()->as_sep()->page_break))) continue;
      want.push_back(&b);
    }
    while (!want.empty() && want.back()->as_sep() && want.back()->as_sep()->page_break) want.pop_back();
    const auto& got = back->doc.blocks;
    EXPECT_EQ(back->doc.title, d.title);
    EXPECT_EQ(back->doc.page, d.page);
    // Extra blocks at the end are accepted, since the importer can add a closing paragraph, for
    // example after a separator.
    ASSERT_GE(got.size(), want.size()) << n;
    for (size_t i = 0; i < want.size(); ++i) {
      if (auto* p = want[i]->as_para()) {
        const model::Para* q = got[i].as_para();
        ASSERT_TRUE(q) << n << ":" << i;
        EXPECT_EQ(q->text(), p->text());
        EXPECT_EQ(q->ptype, p->ptype);
        EXPECT_EQ(q->align, p->align);
        EXPECT_EQ(q->list.has_value(), p->list.has_value());
        if (p->list && q->list) {
          EXPECT_EQ(q->list->level, p->list->level);
        }
        // Headings are compared by text only, because import drops font sizes in them and their
        // runs need not match.
        if (!p->ptype.is_heading()) {
          EXPECT_EQ(q->runs, p->runs) << n << ":" << i;
        }
      } else {
        EXPECT_EQ(got[i], *want[i]) << n << ":" << i;
      }
    }
  }
}
