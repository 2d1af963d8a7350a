/*
 * Feeds handwritten WordprocessingML to docx::read and checks the model that comes back. Most
 * tests wrap a body fragment in a package, import it and compare a one-line outline of the blocks,
 * or look at the marks and fields of a single paragraph, cell or picture. Styles, numbering,
 * relationships and media go in as extra package entries, because the reader resolves ids in the
 * body through them. Other tests cover refusals with their exact messages and the limits on style
 * chains, tables, picture bytes and paragraph counts. Many expected values are importer defaults
 * or clamps, so changing one of those constants means changing the matching rows here.
 */
#include <gtest/gtest.h>

#include "doc-core/docx.h"
#include "doc-core/docx_reader.h"
#include "docx_test_util.h"

using docx_test::package;

namespace {

// Failure is reported with EXPECT because ASSERT returns void and cannot be used in a function
// with a result. A failed read still yields an empty document, after its error message has been
// logged.
model::Doc import(const std::string& body, std::vector<zip::Entry> more = {}) {
  auto r = docx::read(package(body, std::move(more)));
  EXPECT_TRUE(r) << r.error;
  return r ? r->doc : model::Doc{};
}

// A readable outline of blocks: P:text, H1:text, ---, [page], table sizes.
std::string outline(const model::Doc& d) {
  std::string out;
  for (auto& b : d.blocks) {
    if (!out.empty()) out += " | ";
    if (auto* p = b.as_para()) {
      // Indexed by the numeric value of the paragraph type, so the order of these names has to
      // follow the enum.
      static const char* types[] = {"P", "H1", "H2", "H3", "H4", "Q", "Pre"};
      out += types[p->ptype];
      // Picks one letter by list kind: b for bullet, o for ordered, c for check. An ordered item
      // at level 1 with the text "item" prints as P/o1:item.
      if (p->list) out += std::string("/") + "boc"[p->list->kind] + std::to_string(p->list->level);
      out += ":" + p->text();
    } else if (auto* s = b.as_sep()) {
      out += s->page_break ? "[page]" : "---";
    } else {
      out += "table" + std::to_string(b.as_table()->rows.size());
    }
  }
  return out;
}

// Property wrappers are written only when there is something to put in them. The text goes in
// unescaped, so callers pass text that is already valid XML, and xml:space keeps its leading and
// trailing spaces.
std::string p(const std::string& text, const std::string& ppr = "", const std::string& rpr = "") {
  return "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + "<w:r>" +
         (rpr.empty() ? "" : "<w:rPr>" + rpr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r></w:p>";
}

const std::string kBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

}  // namespace

// Failures are told apart in stages: the archive must open, the main part must exist and parse,
// and it must have a body. A main part that is not XML gives the same message as a missing one.
TEST(DocxImport, PackageLevelFailures) {
  EXPECT_EQ(docx::read("not a zip at all, just some bytes").error, "Không phải tệp ZIP (.docx)");
  EXPECT_EQ(docx::read(*zip::write({{"other.xml", "<a/>"}})).error,
            "Tệp không có phần tài liệu Word (word/document.xml)");
  EXPECT_EQ(docx::read(*zip::write({{"word/document.xml", "no xml here"}})).error,
            "Tệp không có phần tài liệu Word (word/document.xml)");
  EXPECT_EQ(docx::read(*zip::write({{"word/document.xml", "<w:document/>"}})).error, "document.xml không có w:body");
  EXPECT_EQ(docx::read(*zip::write({{"word/media/a.png", "png"}})).error,
            "Tệp không có phần tài liệu Word (word/document.xml)");
}

TEST(DocxImport, MainPartFromRelationships) {
  // The leading slash makes the target relative to the package root. A document also sits at the
  // usual path, so the result shows that the relationship takes precedence over the default name.
  std::string rels =
      "<Relationships><Relationship Id=\"r1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"/doc/main.xml\"/></Relationships>";
  auto r = docx::read(*zip::write({{"_rels/.rels", rels},
                                   {"doc/main.xml", docx_test::document(p("moved"))},
                                   {"word/document.xml", docx_test::document(p("default"))}}));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(outline(r->doc), "P:moved");
  // Two entries of one name: the later wins.
  auto twice = docx::read(*zip::write({{"word/document.xml", docx_test::document(p("first"))},
                                       {"word/document.xml", docx_test::document(p("second"))}}));
  EXPECT_EQ(outline(twice->doc), "P:second");
}

// Page breaks at either end are dropped and neighbouring ones collapse into one, which also
// removes the break asked for before the very first paragraph. A break inside a run splits its
// paragraph in two. An empty body gives one empty paragraph, and a document ending in a rule gets
// a paragraph after it. Content controls and insertions are unwrapped, while deleted text is left
// out.
TEST(DocxImport, BlockCleanupAndPageSize) {
  struct Case {
    std::string body;
    std::string outline;
  } cases[] = {
      {kBreak + kBreak + p("x") + kBreak, "P:x"},
      {p("a") + kBreak + kBreak + p("b"), "P:a | [page] | P:b"},
      {"", "P:"},
      {p("t", "<w:pBdr><w:bottom w:val=\"single\"/></w:pBdr>") +
           "<w:p><w:pPr><w:pBdr><w:bottom/></w:pBdr></w:pPr></w:p>" +
           "<w:p><w:pPr><w:pBdr><w:top/></w:pBdr></w:pPr></w:p>",
       "P:t | --- | --- | P:"},
      {"<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t></w:r></w:p>", "P:a | [page] | P:b"},
      {"<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>" + p("y") +
           p("z", "<w:pageBreakBefore/>"),
       "P:x | P:y | [page] | P:z"},
      {"<w:sdt><w:sdtContent>" + p("in sdt") + "</w:sdtContent></w:sdt><w:ins>" + p("ins") + "</w:ins><w:del>" +
           p("del") + "</w:del>",
       "P:in sdt | P:ins"},
  };
  for (auto& c : cases) EXPECT_EQ(outline(import(c.body)), c.outline) << c.body;

  // Letter is recognised by width alone, within less than 200 twips of 12240: 12041 is 199 away
  // and passes, while 12040 and 12440 are exactly 200 away and fall back to A4, as does a width
  // that is not a number.
  std::pair<std::string, model::PageSize> sizes[] = {{"12240", model::PageSize::Letter}, {"12440", model::PageSize::A4},
                                                     {"12041", model::PageSize::Letter}, {"12040", model::PageSize::A4},
                                                     {"11906", model::PageSize::A4},     {"wide", model::PageSize::A4}};
  for (auto& [w, size] : sizes)
    EXPECT_EQ(import(p("x") + "<w:sectPr><w:pgSz w:w=\"" + w + "\"/></w:sectPr>").page, size) << w;
}

TEST(DocxImport, TitleFromCoreProperties) {
  auto core = [](std::string t) {
    return zip::Entry{"docProps/core.xml", "<cp:coreProperties><dc:title>" + t + "</dc:title></cp:coreProperties>"};
  };
  // Surrounding spaces are trimmed, a blank title becomes empty, and a long one is cut to 200
  // characters.
  EXPECT_EQ(import(p("x"), {core("  Báo cáo  ")}).title, "Báo cáo");
  EXPECT_EQ(import(p("x"), {core("   ")}).title, "");
  EXPECT_EQ(model::char_len(import(p("x"), {core(std::string(300, 'a'))}).title), 200u);
}

TEST(DocxImport, StylesAndNumbering) {
  // "Mine" is based on Heading1, which is declared after it, so resolving a base must not depend
  // on the order in the file. "Title" is declared as a character style, which does not describe
  // paragraphs.
  std::string styles = std::string("<w:styles ") + docx_test::kW + ">" +
                       "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>"
                       "<w:style w:type=\"paragraph\" w:styleId=\"Mine\"><w:name w:val=\"Mine\"/><w:basedOn "
                       "w:val=\"Heading1\"/></w:style>"
                       "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>"
                       "<w:style w:type=\"paragraph\" w:styleId=\"QuoteX\"><w:name w:val=\"Intense Quote\"/></w:style>"
                       "<w:style w:type=\"paragraph\" w:styleId=\"Src\"><w:name w:val=\"Source Code\"/></w:style>"
                       "<w:style w:type=\"character\" w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>"
                       "<w:style w:type=\"paragraph\" w:styleId=\"ListStyle\"><w:pPr><w:numPr><w:numId "
                       "w:val=\"3\"/></w:numPr></w:pPr></w:style>"
                       "</w:styles>";
  // Numbering takes two steps: numId leads to a w:num, which names an abstract numbering with the
  // format of each level. Id 4 points at an abstract numbering that is not defined.
  std::string numbering =
      std::string("<w:numbering ") + docx_test::kW + ">" +
      "<w:abstractNum w:abstractNumId=\"7\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/></w:lvl><w:lvl w:ilvl=\"2\"><w:numFmt "
      "w:val=\"none\"/></w:lvl><w:lvl w:ilvl=\"3\"/></w:abstractNum>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"7\"/></w:num>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"99\"/></w:num></w:numbering>";
  // The paragraphs go through the ways a kind is found: by style id, through the base style, by
  // style name, and by the id alone when no paragraph style matches. Later ones add numbering
  // directly, through a style, or both.
  std::string body = p("h2", "<w:pStyle w:val=\"Heading2\"/>", "<w:sz w:val=\"48\"/>") +
                     p("mine", "<w:pStyle w:val=\"Mine\"/>") + p("quote", "<w:pStyle w:val=\"QuoteX\"/>") +
                     p("code1", "<w:pStyle w:val=\"Src\"/>") + p("code2", "<w:pStyle w:val=\"Src\"/>") +
                     p("undefined title", "<w:pStyle w:val=\"Title\"/>") +
                     p("item", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>") +
                     p("deep", "<w:numPr><w:ilvl w:val=\"12\"/><w:numId w:val=\"3\"/></w:numPr>") +
                     p("styled list", "<w:pStyle w:val=\"ListStyle\"/>") +
                     p("no list", "<w:pStyle w:val=\"ListStyle\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr>") +
                     p("unknown num", "<w:numPr><w:numId w:val=\"4\"/></w:numPr>") +
                     p("numbered quote", "<w:pStyle w:val=\"QuoteX\"/><w:numPr><w:numId w:val=\"3\"/></w:numPr>") +
                     p("numbered heading", "<w:pStyle w:val=\"Heading1\"/><w:numPr><w:numId w:val=\"3\"/></w:numPr>");
  auto doc = import(body, {{"word/styles.xml", styles}, {"word/numbering.xml", numbering}});
  // Neighbouring code paragraphs merge into one block joined by a line break. Level 12 is held to
  // 8, numId 0 cancels the list given by the style, and an undefined numbering makes no list. A
  // numbered quote turns into a plain list item, while a numbered heading stays a heading.
  EXPECT_EQ(outline(doc),
            "H2:h2 | H1:mine | Q:quote | Pre:code1\ncode2 | H1:undefined title | P/o1:item | P/b8:deep | "
            "P/b0:styled list | P:no list | P:unknown num | P/b0:numbered quote | H1/b0:numbered heading");
  EXPECT_FALSE(doc.blocks[0].as_para()->runs[0].marks.size);  // heading sizes dropped
}

// A level whose format is "none" draws no marker (LibreOffice ties its headings to such an
// outline numbering): the paragraph keeps its style's kind and its own indent, and is no list item.
TEST(DocxImport, NumberingLevelWithoutMarkerIsNoList) {
  std::string styles = std::string("<w:styles ") + docx_test::kW + ">" +
                       "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr>"
                       "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
                       "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn "
                       "w:val=\"Heading1\"/><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>"
                       "</w:pPr></w:style></w:styles>";
  std::string numbering =
      std::string("<w:numbering ") + docx_test::kW + ">" +
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"none\"/></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"none\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";
  // 1440 twips are 96 pixels, or two indent steps, which makes it visible below whether a
  // paragraph kept its own indent.
  const std::string ind = "<w:ind w:left=\"1440\" w:hanging=\"360\"/>";
  std::string body = p("Quarterly report", "<w:pStyle w:val=\"Heading1\"/>") +
                     p("Summary", "<w:pStyle w:val=\"Heading2\"/>" + ind) +
                     p("numbered", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>" + ind) +
                     p("unmarked", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/></w:numPr>" + ind) +
                     p("past the last", "<w:numPr><w:ilvl w:val=\"7\"/><w:numId w:val=\"2\"/></w:numPr>") +
                     p("\xE2\x98\x90 task", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/></w:numPr>" + ind);
  auto doc = import(body, {{"word/styles.xml", styles}, {"word/numbering.xml", numbering}});
  EXPECT_EQ(outline(doc),
            "H1:Quarterly report | H2:Summary | P/o0:numbered | P:unmarked | P:past the last | P/c1:task");
  std::vector<float> indents;
  for (auto& b : doc.blocks) indents.push_back(b.as_para()->indent);
  // List items report 0 because their level already stands for the indent. "Summary" and
  // "unmarked" are no list items and keep their 96 pixels.
  EXPECT_EQ(indents, (std::vector<float>{0, 96, 0, 96, 0, 0}));
}

// s1 reaches the heading name only at s12, eleven steps up the chain. The walk gives up before
// that, so the paragraph stays plain, and the same bound ends the loop between loopA and loopB.
// Raising the limit far enough would turn "far" into a heading.
TEST(DocxImport, StyleChainIsBounded) {
  std::string styles = std::string("<w:styles ") + docx_test::kW + ">";
  for (int i = 1; i <= 12; ++i) {
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"s" + std::to_string(i) + "\">";
    if (i < 12) styles += "<w:basedOn w:val=\"s" + std::to_string(i + 1) + "\"/>";
    else styles += "<w:name w:val=\"heading 1\"/>";
    styles += "</w:style>";
  }
  styles +=
      "<w:style w:type=\"paragraph\" w:styleId=\"loopA\"><w:basedOn w:val=\"loopB\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"loopB\"><w:basedOn w:val=\"loopA\"/></w:style></w:styles>";
  auto doc = import(p("far", "<w:pStyle w:val=\"s1\"/>") + p("loop", "<w:pStyle w:val=\"loopA\"/>"),
                    {{"word/styles.xml", styles}});
  EXPECT_EQ(outline(doc), "P:far | P:loop");
}

TEST(DocxImport, ParagraphProperties) {
  // Line spacing is in 240ths of a line, so 360 gives 1.5, and results are held between 0.5 and 5:
  // 100 would be about 0.42 and 1440 would be 6. The value 276 counts as the default and is not
  // stored, and exact spacing is ignored. Indents snap to steps of 720 twips, or 48 pixels: 1000
  // is 1.39 steps and rounds to one, 1080 is 1.5 and rounds up to two. Ten steps are the most, and
  // negative indents become 0.
  struct Case {
    std::string ppr;
    model::Align align;
    std::optional<float> line_height;
    float indent;
  } cases[] = {
      {"<w:jc w:val=\"both\"/>", model::Align::Justify, std::nullopt, 0},
      {"<w:jc w:val=\"start\"/>", model::Align::Left, std::nullopt, 0},
      {"<w:jc w:val=\"end\"/>", model::Align::Right, std::nullopt, 0},
      {"<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>", model::Align::Left, std::nullopt, 0},
      {"<w:spacing w:line=\"360\"/>", model::Align::Left, 1.5f, 0},
      {"<w:spacing w:line=\"100\"/>", model::Align::Left, 0.5f, 0},
      {"<w:spacing w:line=\"1440\"/>", model::Align::Left, 5.0f, 0},
      {"<w:spacing w:line=\"264\"/>", model::Align::Left, 1.1f, 0},
      {"<w:spacing w:line=\"360\" w:lineRule=\"exact\"/>", model::Align::Left, std::nullopt, 0},
      {"<w:ind w:left=\"720\"/>", model::Align::Left, std::nullopt, 48},
      {"<w:ind w:left=\"1000\"/>", model::Align::Left, std::nullopt, 48},
      {"<w:ind w:left=\"1080\"/>", model::Align::Left, std::nullopt, 96},
      {"<w:ind w:start=\"1500\"/>", model::Align::Left, std::nullopt, 96},
      {"<w:ind w:left=\"9000\"/>", model::Align::Left, std::nullopt, 480},
      {"<w:ind w:left=\"-720\"/>", model::Align::Left, std::nullopt, 0},
  };
  for (auto& c : cases) {
    auto doc = import(p("x", c.ppr));
    const model::Para& para = *doc.blocks[0].as_para();
    EXPECT_EQ(para.align, c.align) << c.ppr;
    EXPECT_EQ(para.line_height, c.line_height) << c.ppr;
    EXPECT_EQ(para.indent, c.indent) << c.ppr;
  }
}

// A paragraph becomes a check item when it starts with a box character followed by a space; both
// are then removed from the text. The ticked and the crossed box both count as checked. A box
// alone, or one joined directly to a word, stays ordinary text.
TEST(DocxImport, CheckBoxItems) {
  struct Case {
    std::string text;
    std::string ppr;
    std::string outline;
    bool checked;
  } cases[] = {
      {"\xE2\x98\x90 milk", "", "P/c0:milk", false},
      {"\xE2\x98\x91 done", "", "P/c0:done", true},
      {"\xE2\x98\x92 x", "<w:ind w:left=\"1440\"/>", "P/c1:x", true},
      {"\xE2\x98\x90", "", "P:\xE2\x98\x90", false},
      {"\xE2\x98\x90milk", "", "P:\xE2\x98\x90milk", false},
  };
  for (auto& c : cases) {
    auto doc = import(p(c.text, c.ppr));
    EXPECT_EQ(outline(doc), c.outline) << c.text;
    const model::Para& para = *doc.blocks[0].as_para();
    if (para.list) {
      EXPECT_EQ(para.list->checked, c.checked);
      // The indent has been turned into the list level, so it must not remain on the paragraph as
      // well.
      EXPECT_EQ(para.indent, 0);
    }
  }
}

TEST(DocxImport, RunMarks) {
  // Imports a single paragraph with one run and returns that run's marks. The second argument sets
  // paragraph properties, for marks that depend on the paragraph's kind.
  auto marks_of = [](const std::string& rpr, const std::string& ppr = "") {
    auto doc = import(p("x", ppr, rpr));
    return doc.blocks[0].as_para()->runs[0].marks;
  };
  EXPECT_TRUE(marks_of("<w:b/><w:i w:val=\"1\"/>").bold);
  // The element's presence turns the mark on, but an explicit value of 0 turns it off again.
  EXPECT_FALSE(marks_of("<w:b w:val=\"0\"/>").bold);
  EXPECT_TRUE(marks_of("<w:u w:val=\"single\"/>").underline);
  EXPECT_FALSE(marks_of("<w:u w:val=\"none\"/>").underline);
  EXPECT_TRUE(marks_of("<w:dstrike/>").strike);
  EXPECT_TRUE(marks_of("<w:vertAlign w:val=\"superscript\"/>").sup);
  EXPECT_TRUE(marks_of("<w:vertAlign w:val=\"subscript\"/>").sub);
  EXPECT_EQ(marks_of("<w:color w:val=\"FF0000\"/>").color, "#ff0000");
  // This near-black is taken as the default text colour and is not stored, so plain text carries
  // no colour mark. The value "auto" is left out too.
  EXPECT_FALSE(marks_of("<w:color w:val=\"1F1F1F\"/>").color);
  EXPECT_FALSE(marks_of("<w:color w:val=\"auto\"/>").color);
  EXPECT_EQ(marks_of("<w:sz w:val=\"21\"/>").size, 10.5f);
  // Sizes are half points, so 22 means 11 points, the default, and leaves no mark, whereas 24
  // gives 12.
  EXPECT_FALSE(marks_of("<w:sz w:val=\"22\"/>").size);
  EXPECT_EQ(marks_of("<w:sz w:val=\"24\"/>").size, 12.0f);
  EXPECT_EQ(marks_of("<w:sz w:val=\"1e9\"/>").size, 999.99f);  // held to a sane range
  // -4 half points would be -2 points; sizes below 1 are raised to 1.
  EXPECT_EQ(marks_of("<w:sz w:val=\"-4\"/>").size, 1.0f);
  // A monospaced font is read as the code mark, the counterpart of the Courier New that export
  // writes for it.
  EXPECT_TRUE(marks_of("<w:rFonts w:ascii=\"Courier New\"/>").code);
  // The font is stored as a CSS family, so a name with spaces gets quotes and a single word does
  // not. Arial counts as the default, and a name with a semicolon is dropped, since that character
  // would end a CSS declaration.
  EXPECT_EQ(marks_of("<w:rFonts w:ascii=\"Times New Roman\"/>").font, "'Times New Roman'");
  EXPECT_EQ(marks_of("<w:rFonts w:hAnsi=\"Georgia\"/>").font, "Georgia");
  EXPECT_FALSE(marks_of("<w:rFonts w:ascii=\"Arial\"/>").font);
  EXPECT_FALSE(marks_of("<w:rFonts w:ascii=\"Bad;Font\"/>").font);
  EXPECT_EQ(marks_of("<w:highlight w:val=\"yellow\"/>").background, "#ffff00");
  EXPECT_EQ(marks_of("<w:highlight w:val=\"yellow\"/><w:shd w:fill=\"00FF00\"/>").background, "#00ff00");
  // Shading normally beats the highlight, but a white fill counts as no shading, so the highlight
  // remains.
  EXPECT_EQ(marks_of("<w:highlight w:val=\"yellow\"/><w:shd w:fill=\"FFFFFF\"/>").background, "#ffff00");
  // The paragraph is already a code block through its style, so its runs do not repeat the code
  // mark.
  EXPECT_FALSE(marks_of("<w:rFonts w:ascii=\"Consolas\"/>", "<w:pStyle w:val=\"Code\"/>").code);
}

TEST(DocxImport, Hyperlinks) {
  // The three relationships cover an external target, an internal part and a script address.
  std::string rels =
      "<Relationships><Relationship Id=\"rL\" Type=\"x/hyperlink\" Target=\"https://example.com/a\" "
      "TargetMode=\"External\"/><Relationship Id=\"rI\" Type=\"x/hyperlink\" Target=\"inside.xml\"/>"
      "<Relationship Id=\"rJ\" Type=\"x/hyperlink\" Target=\"javascript:alert(1)\" TargetMode=\"External\"/>"
      "</Relationships>";
  std::string body =
      "<w:p><w:hyperlink r:id=\"rL\"><w:r><w:rPr><w:color w:val=\"0563C1\"/><w:u "
      "w:val=\"single\"/></w:rPr><w:t>link</w:t></w:r></w:hyperlink>"
      "<w:hyperlink w:anchor=\"top\"><w:r><w:t>anchor</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rI\" w:anchor=\"back\"><w:r><w:t>internal</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rJ\"><w:r><w:t>bad</w:t></w:r></w:hyperlink></w:p>";
  auto doc = import(body, {{"word/_rels/document.xml.rels", rels}});
  const auto& runs = doc.blocks[0].as_para()->runs;
  ASSERT_EQ(runs.size(), 4u);
  // The blue colour and underline are Word's usual link look, so they are dropped and not stored
  // as the author's own formatting.
  EXPECT_EQ(runs[0].marks.link, "https://example.com/a");
  EXPECT_FALSE(runs[0].marks.underline);
  EXPECT_FALSE(runs[0].marks.color);
  EXPECT_EQ(runs[1].marks.link, "#top");
  // A relationship that is not external gives no address, so the anchor on the same element is
  // used.
  EXPECT_EQ(runs[2].marks.link, "#back");
  // The javascript: target is not kept as a link, but the run and its text stay, which is why
  // there are still four runs.
  EXPECT_FALSE(runs[3].marks.link);
}

TEST(DocxImport, Tables) {
  auto tc = [](std::string text, std::string pr = "") {
    return "<w:tc>" + (pr.empty() ? "" : "<w:tcPr>" + pr + "</w:tcPr>") + p(text) + "</w:tc>";
  };
  // Row by row: a header row; a cell that starts a vertical merge beside one with a span of 0; a
  // continuation beside a span of 51; an explicit continuation beside a cell with two paragraphs
  // and a nested table; and a row with no cells.
  std::string body = "<w:tbl><w:tr><w:trPr><w:tblHeader/></w:trPr>" + tc("h1", "<w:shd w:fill=\"F8F9FA\"/>") +
                     "<w:tc><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>h2</w:t></w:r></w:p></w:tc></w:tr>" + "<w:tr>" +
                     tc("a", "<w:vMerge w:val=\"restart\"/><w:shd w:fill=\"F8F9FA\"/>") +
                     tc("b", "<w:gridSpan w:val=\"0\"/>") + "</w:tr><w:tr>" + tc("", "<w:vMerge/>") +
                     tc("c", "<w:gridSpan w:val=\"51\"/>") + "</w:tr><w:tr>" +
                     tc("", "<w:vMerge w:val=\"continue\"/>") + "<w:tc>" + p("two") + p("paras") + "<w:tbl><w:tr>" +
                     tc("nested") + "</w:tr></w:tbl></w:tc>" + "</w:tr><w:tr></w:tr></w:tbl>";
  auto doc = import(body);
  ASSERT_EQ(doc.blocks.size(), 2u);  // the table, then the empty paragraph after it
  const model::Table& t = *doc.blocks[0].as_table();
  ASSERT_EQ(t.rows.size(), 5u);
  // This fill and the bold text are what export itself adds to header cells. Import removes both
  // there, otherwise a round trip would turn them into the user's formatting; the same fill on the
  // body cell below is kept.
  EXPECT_FALSE(t.rows[0][0].background);
  EXPECT_TRUE(t.rows[0][0].header);
  EXPECT_FALSE(t.rows[0][1].para.runs[0].marks.bold);
  EXPECT_EQ(t.rows[1][0].background, "#f8f9fa");
  // The merge starts in row 1 and continues through rows 2 and 3, so it spans three. The
  // continuation cells are removed, leaving one cell in each of those rows. A w:vMerge without a
  // value also means continue.
  EXPECT_EQ(t.rows[1][0].rowspan, 3);
  EXPECT_EQ(t.rows[1][1].colspan, 1);
  ASSERT_EQ(t.rows[2].size(), 1u);
  // Column spans are held between 1 and 50: the 0 above became 1 and 51 becomes 50.
  EXPECT_EQ(t.rows[2][0].colspan, 50);
  ASSERT_EQ(t.rows[3].size(), 1u);
  // A model cell holds one paragraph, so its paragraphs and the text of the nested table are
  // joined with line breaks.
  EXPECT_EQ(t.rows[3][0].para.text(), "two\nparas\nnested");
  // A row without cells still gets one, so no row of this table ends up empty.
  ASSERT_EQ(t.rows[4].size(), 1u);

  // 600 rows with 60 cells in the first exceed both limits. The surplus is cut off at 500 rows and
  // 50 columns, and the table is still imported.
  std::string big = "<w:tbl>";
  for (int r = 0; r < 600; ++r)
    big += "<w:tr>" + (r == 0 ? [&] {
    std::string row;
    for (int c = 0; c < 60; ++c) row += tc("x");
    return row;
  }() : tc("y")) + "</w:tr>";
  big += "</w:tbl>";
  auto bigdoc = import(big);
  const model::Table& bt = *bigdoc.blocks[0].as_table();
  EXPECT_EQ(bt.rows.size(), 500u);
  EXPECT_EQ(bt.rows[0].size(), 50u);
}

TEST(DocxImport, Images) {
  // The header gives 16 by 8 pixels, unlike the extents below, so a width of 100 can only have
  // come from the drawing.
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(8, '\0') + std::string("\0\0\0\x10\0\0\0\x08", 8);
  std::string rels =
      "<Relationships><Relationship Id=\"rImg\" Type=\"x/image\" Target=\"media/pic.png\"/>"
      "<Relationship Id=\"rGone\" Type=\"x/image\" Target=\"media/missing.png\"/></Relationships>";
  auto drawing = [](std::string id, std::string cx, std::string descr) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx + "\" cy=\"1\"/><wp:docPr id=\"1\" descr=\"" + descr +
           "\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + id +
           "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  };
  // The same picture is placed twice, first with a usable width and then with width 0 and an
  // overlong description. The third drawing names a relationship whose part is not in the package.
  std::string body = "<w:p>" + drawing("rImg", "952500", "a cat") + drawing("rImg", "0", std::string(400, 'd')) +
                     drawing("rGone", "952500", "") + "</w:p>";
  auto r = docx::read(package(body, {{"word/_rels/document.xml.rels", rels}, {"word/media/pic.png", png}}));
  ASSERT_TRUE(r) << r.error;
  // Two uses of one part give a single media entry. The runs refer to it by its name after the
  // "docx-media:" prefix.
  ASSERT_EQ(r->media.size(), 1u);
  EXPECT_EQ(r->media[0].first, "pic.png");
  EXPECT_EQ(r->media[0].second, png);
  const auto& runs = r->doc.blocks[0].as_para()->runs;
  // The drawing whose part is missing leaves no run behind.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].img->src, "docx-media:pic.png");
  // At 9525 EMU per pixel, 952500 is 100 pixels. A width of 0 is treated as not given, so the
  // second run stores none.
  EXPECT_EQ(runs[0].img->width, 100u);
  EXPECT_EQ(runs[0].img->alt, "a cat");
  EXPECT_FALSE(runs[1].img->width);
  EXPECT_EQ(runs[1].img->alt.size(), 300u);

  // Two parts that share a file name keep their own bytes under names of their own.
  std::string rels2 =
      "<Relationships><Relationship Id=\"a\" Type=\"x/image\" Target=\"media/pic.png\"/>"
      "<Relationship Id=\"b\" Type=\"x/image\" Target=\"/other/pic.png\"/></Relationships>";
  // Part a is used again after b, which shows that the new name belongs to the part and not to
  // each use: the third run goes back to pic.png.
  std::string body2 = "<w:p>" + drawing("a", "1", "") + drawing("b", "1", "") + drawing("a", "1", "") + "</w:p>";
  auto two = docx::read(package(
      body2, {{"word/_rels/document.xml.rels", rels2}, {"word/media/pic.png", png}, {"other/pic.png", "second"}}));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->media.size(), 2u);
  EXPECT_EQ(two->media[1], (std::pair<std::string, std::string>{"pic-2.png", "second"}));
  const auto& r2 = two->doc.blocks[0].as_para()->runs;
  ASSERT_EQ(r2.size(), 3u);
  EXPECT_EQ(r2[1].img->src, "docx-media:pic-2.png");
  EXPECT_EQ(r2[2].img->src, "docx-media:pic.png");
}

TEST(DocxImport, PicturesShareOnePackageBudget) {
  // Ten picture entries in the central directory all point at one local entry of 30 MiB of zeros:
  // the bytes are inflated once, not ten times.
  std::string rels = "<Relationships>", body = "<w:p>";
  std::vector<zip::Entry> more;
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i);
    rels += "<Relationship Id=\"r" + n + "\" Type=\"x/image\" Target=\"media/p" + n + ".bin\"/>";
    body += "<w:r><w:drawing><a:blip r:embed=\"r" + n + "\"/></w:drawing></w:r>";
    // Only the first entry really holds the 30 MiB. The others start with one byte and are
    // redirected to it further down.
    more.push_back({"word/media/p" + n + ".bin", i == 0 ? std::string(30u << 20, '\0') : "x"});
  }
  more.insert(more.begin(), {"word/_rels/document.xml.rels", rels + "</Relationships>"});
  std::string pkg = package(body + "</w:p>", more);
  // Reads a little-endian 32-bit number. Bytes go through unsigned char to avoid sign extension,
  // and the top one is widened first because shifting it by 24 as an int could overflow.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(pkg[at]) | static_cast<unsigned char>(pkg[at + 1]) << 8 |
                                 static_cast<unsigned char>(pkg[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<unsigned char>(pkg[at + 3])) << 24);
  };
  size_t p0 = std::string::npos;
  // The archive's end record is 22 bytes when it has no comment, with the directory offset at byte
  // 16, hence six bytes from the end. The fixed part of each directory entry is 46 bytes, after
  // which the name starts.
  for (size_t at = u32(pkg.size() - 6); at != std::string::npos && at + 46 < pkg.size();
       at = pkg.find("PK\x01\x02", at + 4)) {
    size_t name_len = static_cast<unsigned char>(pkg[at + 28]) | static_cast<unsigned char>(pkg[at + 29]) << 8;
    std::string name = pkg.substr(at + 46, name_len);
    if (name == "word/media/p0.bin") p0 = at;
    if (name.starts_with("word/media/p") && name != "word/media/p0.bin") {
      // The redirection copies from the entry of p0, so p0 has to come first in the directory. It
      // does, because it was added before the others.
      ASSERT_NE(p0, std::string::npos);
      // Both replacements are as long as what they overwrite, so the offsets in the archive stay
      // valid while the loop goes on. The names in the directory are left alone, so there still
      // seem to be ten separate pictures.
      pkg.replace(at + 10, 18, pkg.substr(p0 + 10, 18));  // method, time, crc and sizes
      pkg.replace(at + 42, 4, pkg.substr(p0 + 42, 4));    // local header offset
    }
  }
  auto r = docx::read(pkg);
  ASSERT_TRUE(r) << r.error;
  // One picture is kept with its bytes, and the other nine leave neither a media entry nor a run.
  ASSERT_EQ(r->media.size(), 1u);
  EXPECT_EQ(r->media[0].second.size(), 30u << 20);
  EXPECT_EQ(r->doc.blocks[0].as_para()->runs.size(), 1u);
}

TEST(DocxImport, ParagraphsAndCellsAreBounded) {
  // Up to the bound a package reads; one paragraph or table cell more and it is refused as damaged.
  auto paras = [](size_t n) {
    std::string body;
    body.reserve(n * 6);
    for (size_t i = 0; i < n; ++i) body += "<w:p/>";
    return body;
  };
  EXPECT_TRUE(docx::read(package(paras(docx::kMaxParagraphs))));
  EXPECT_EQ(docx::read(package(paras(docx::kMaxParagraphs + 1))).error, "Tệp Word bị hỏng: quá nhiều đoạn văn");
  std::string table = "<w:tbl><w:tr><w:tc/><w:tc><w:p/></w:tc></w:tr></w:tbl>";  // two cells, one paragraph
  // Cells and paragraphs count against one total, so the small table costs three. With
  // kMaxParagraphs - 3 before it the sum is exactly the limit; with one more paragraph it is over
  // by one.
  EXPECT_TRUE(docx::read(package(paras(docx::kMaxParagraphs - 3) + table)));
  EXPECT_EQ(docx::read(package(paras(docx::kMaxParagraphs - 2) + table)).error, "Tệp Word bị hỏng: quá nhiều đoạn văn");
}

// Either the id or the display name can settle the kind, and case does not matter. Heading 5 is
// held to H4, the deepest heading in the model, but heading7 is not recognised. An empty result
// means that the style itself says nothing about the kind.
TEST(DocxImport, StyleKind) {
  using P = model::PType;
  struct Case {
    const char *id, *name;
    std::optional<P> kind;
  } cases[] = {{"Heading1", "whatever", P::H1},  {"x", "heading 5", P::H4}, {"Subtitle", "", P::H2},
               {"a", "Intense Quote", P::Quote}, {"MyCode", "", P::Pre},    {"Normal", "Normal", std::nullopt},
               {"x", "Source", P::Pre},          {"TITLE", "", P::H1},      {"heading7", "", std::nullopt}};
  for (auto& c : cases) EXPECT_EQ(docx::style_kind(c.id, c.name), c.kind) << c.id << "/" << c.name;
}
