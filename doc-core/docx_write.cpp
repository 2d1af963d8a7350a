// The Word export package: fixed parts, body, tables, numbering and relationships.
#include "doc-core/docx_util.h"
#include "doc-core/docx_writer.h"
#include "doc-core/xml.h"
#include "doc-core/zip.h"

namespace docx {

namespace {

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";

// Pictures get their type from the extension defaults, so a picture stored under an extension not
// listed here would have no content type. The overrides name the parts that need more than plain
// XML.
std::string content_types() {
  std::string s(kDecl);
  s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  s += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
  s += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  s += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  s += "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>";
  s += "<Default Extension=\"gif\" ContentType=\"image/gif\"/>";
  s += "<Default Extension=\"webp\" ContentType=\"image/webp\"/>";
  s += "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
  s += "<Override PartName=\"/word/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>";
  s += "<Override PartName=\"/word/numbering.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>";
  s += "<Override PartName=\"/docProps/core.xml\" "
       "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  return s + "</Types>";
}

// These targets are relative to the package root, unlike those in document_rels(), which are
// relative to the word folder.
std::string package_rels() {
  std::string s(kDecl);
  s += "<Relationships xmlns=\"" + std::string(kPkgRels) + "\">";
  s += "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"word/document.xml\"/>";
  s += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
       "core-properties\" Target=\"docProps/core.xml\"/>";
  return s + "</Relationships>";
}

std::string core(const model::Doc& doc) {
  std::string s(kDecl);
  s += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  s += "<dc:title>" + xml::escape(doc.title) + "</dc:title><dc:creator>Vornic</dc:creator>";
  return s + "</cp:coreProperties>";
}

// Writes two list definitions, 0 for bullets and 1 for ordered lists, then the numbering ids that
// paragraphs refer to. Id 1 is shared by all bullets; each of the ordered runs counted by body()
// has its own id from 2 up.
std::string numbering(size_t runs) {
  std::string s(kDecl);
  s += "<w:numbering xmlns:w=\"" + std::string(kW) + "\">";
  static const char* bullets[] = {"\xE2\x97\x8F", "\xE2\x97\x8B", "\xE2\x96\xA0"};
  static const char* formats[] = {"decimal", "lowerLetter", "lowerRoman"};
  for (int abs = 0; abs < 2; ++abs) {
    s +=
        "<w:abstractNum w:abstractNumId=\"" + std::to_string(abs) + "\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
    // Nine levels are defined and the three marks or formats repeat, so level 3 looks like level 0
    // again.
    for (int i = 0; i < 9; ++i) {
      s += "<w:lvl w:ilvl=\"" + std::to_string(i) + "\"><w:start w:val=\"1\"/>";
      if (abs == 0) {
        s += std::string("<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"") + bullets[i % 3] + "\"/>";
      } else {
        // Word replaces "%n" with the counter of level n, counted from one, while ilvl counts from
        // zero. Level 2 therefore uses "%3.".
        s += std::string("<w:numFmt w:val=\"") + formats[i % 3] + "\"/><w:lvlText w:val=\"%" + std::to_string(i + 1) +
             ".\"/>";
      }
      // Units are twentieths of a point, 720 to the half inch. Level 2 has its text at 2160 and
      // its marker 360 to the left, at 1800.
      s += "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (i + 1)) +
           "\" w:hanging=\"360\"/></w:pPr>";
      if (abs == 0) s += "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/></w:rPr>";
      s += "</w:lvl>";
    }
    s += "</w:abstractNum>";
  }
  // The schema wants every abstractNum before the first num, so the ids are written only after
  // both definitions.
  s += "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  for (size_t k = 0; k < runs; ++k) {
    // The first run (k = 0) gets id 2, matching the numbered.size() + 1 that body() computes just
    // after recording the run.
    s += "<w:num w:numId=\"" + std::to_string(k + 2) + "\"><w:abstractNumId w:val=\"1\"/>";
    // All ordered runs share one definition, and without these overrides Word would carry the
    // count on from the previous list instead of starting again at 1.
    for (int i = 0; i < 9; ++i)
      s += "<w:lvlOverride w:ilvl=\"" + std::to_string(i) + "\"><w:startOverride w:val=\"1\"/></w:lvlOverride>";
    s += "</w:num>";
  }
  return s + "</w:numbering>";
}

// rId1 and rId2 are taken here, and Writer::rel() numbers from rId10, so the two sets cannot
// collide.
std::string document_rels(const std::vector<Rel>& rels) {
  std::string s(kDecl);
  s += "<Relationships xmlns=\"" + std::string(kPkgRels) + "\">";
  s += "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
       "Target=\"styles.xml\"/>";
  s += "<Relationship Id=\"rId2\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
       "Target=\"numbering.xml\"/>";
  for (auto& r : rels) {
    // The target can be a link typed by the user, so it is escaped; a bare "&" in it would make
    // the part unreadable.
    s += "<Relationship Id=\"" + r.id + "\" Type=\"" + r.rel_type + "\" Target=\"" + xml::escape(r.target) + "\"";
    if (r.external) s += " TargetMode=\"External\"";
    s += "/>";
  }
  return s + "</Relationships>";
}

// The leading space lets calls be chained straight after an element name.
std::string twip_attr(const char* name, int v) { return std::string(" ") + name + "=\"" + std::to_string(v) + "\""; }

}  // namespace

// The ids defined here are the ones that style_id() and rpr() write into paragraphs and runs, so a
// rename must be made on both sides. Font sizes are in half-points: 22 is 11 pt.
std::string styles_xml() {
  std::string s(kDecl);
  s += "<w:styles xmlns:w=\"" + std::string(kW) + "\">";
  s += "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" "
       "w:cs=\"Arial\"/><w:color w:val=\"1F1F1F\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang "
       "w:val=\"vi-VN\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"276\" "
       "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>";
  s += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
       "</w:style>";
  // Spacing is in twentieths of a point and size in half-points. An outline of -1 means none, and
  // ppr and rpr are raw XML inserted without escaping.
  struct S {
    const char *id, *name;
    int before, after, outline;
    const char* color;
    int size;
    const char *ppr, *rpr;
  };
  static const S styles[] = {
      {"Heading1", "heading 1", 400, 120, 0, "1F1F1F", 40, "", "<w:b w:val=\"0\"/>"},
      {"Heading2", "heading 2", 360, 120, 1, "1F1F1F", 32, "", "<w:b w:val=\"0\"/>"},
      {"Heading3", "heading 3", 320, 80, 2, "434343", 28, "", "<w:b w:val=\"0\"/>"},
      {"Heading4", "heading 4", 280, 80, 3, "666666", 24, "", "<w:b w:val=\"0\"/>"},
      {"Quote", "Quote", 120, 120, -1, "444444", 22,
       "<w:pBdr><w:left w:val=\"single\" w:sz=\"18\" w:space=\"10\" w:color=\"DADCE0\"/></w:pBdr><w:ind "
       "w:left=\"280\"/>",
       ""},
      {"Code", "Code", 120, 120, -1, "1F1F1F", 20,
       "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F8F9FA\"/><w:ind w:left=\"200\" w:right=\"200\"/>",
       "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>"},
  };
  for (auto& st : styles) {
    s += std::string("<w:style w:type=\"paragraph\" w:styleId=\"") + st.id + "\"><w:name w:val=\"" + st.name +
         "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing" +
         twip_attr("w:before", st.before) + twip_attr("w:after", st.after) + "/>" + st.ppr;
    // The outline level is what lists headings in Word's navigation pane; Quote and Code stay out
    // of it.
    if (st.outline >= 0) s += "<w:outlineLvl w:val=\"" + std::to_string(st.outline) + "\"/>";
    std::string sz = std::to_string(st.size);
    s += std::string("</w:pPr><w:rPr>") + st.rpr + "<w:color w:val=\"" + st.color + "\"/><w:sz w:val=\"" + sz +
         "\"/><w:szCs w:val=\"" + sz + "\"/></w:rPr></w:style>";
  }
  s += "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/><w:rPr><w:color "
       "w:val=\"1155CC\"/><w:u w:val=\"single\"/></w:rPr></w:style>";
  s += "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/><w:tblPr>"
       "<w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" "
       "w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
       "</w:tblPr></w:style>";
  return s + "</w:styles>";
}

// Works from the grid, where each slot names the cell that covers it, so that merged cells can be
// written the way Word expects: one cell with gridSpan across, and a repeated vMerge cell in each
// row down.
std::string Writer::table(const model::Table& t) {
  model::Grid grid = t.grid();
  // Starting at 1 keeps the division below valid for a table without rows or columns.
  size_t cols = 1;
  for (auto& row : grid) cols = std::max(cols, row.size());
  // A pixel at 96 dpi is 15 twentieths of a point, so 624 pixels give 9360. Seven columns then get
  // 1337 each, and the remainder of the division is dropped.
  int width = round32(static_cast<double>(content_w) * 15);
  int col_w = width / static_cast<int>(cols);
  std::string s = "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/><w:tblBorders>";
  for (auto side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    s += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"C4C7C5\"/>";
  s += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"100\" w:type=\"dxa\"/><w:left "
       "w:w=\"120\" w:type=\"dxa\"/><w:bottom w:w=\"100\" w:type=\"dxa\"/><w:right w:w=\"120\" w:type=\"dxa\"/>"
       "</w:tblCellMar></w:tblPr><w:tblGrid>";
  for (size_t c = 0; c < cols; ++c) s += "<w:gridCol w:w=\"" + std::to_string(col_w) + "\"/>";
  s += "</w:tblGrid>";
  for (size_t r = 0; r < grid.size(); ++r) {
    s += "<w:tr>";
    // A single ordinary cell clears this. A row that keeps it is repeated by Word at the top of
    // each page the table continues on.
    bool all_header = true;
    if (r < t.rows.size())
      for (auto& cell : t.rows[r]) all_header = all_header && cell.header;
    if (all_header) s += "<w:trPr><w:tblHeader/></w:trPr>";
    // The step is taken inside the loop, because a merged cell moves on by its whole span.
    for (size_t c = 0; c < cols;) {
      const auto& row = grid[r];
      // A slot past the end of a short row, or one that no cell covers, is filled with a blank
      // cell so the row keeps its full width. The empty paragraph is required: a table cell must
      // contain at least one.
      if (c >= row.size() || !row[c]) {
        s += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(col_w) + "\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>";
        ++c;
        continue;
      }
      const model::CellIx ix = *row[c];
      const model::Cell& cell = t.rows[ix.row][ix.cell];
      // A span reaching past the last column is cut to what is left, so a row never claims more
      // columns than the table grid declares.
      size_t span = std::min<size_t>(cell.cols(), cols - c);
      std::string pr = "<w:tcW w:w=\"" + std::to_string(static_cast<int>(span) * col_w) + "\" w:type=\"dxa\"/>";
      if (span > 1) pr += "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>";
      // The slot belongs to a cell that began in an earlier row. A vMerge without a value
      // continues that merge, and the content is not written a second time.
      if (ix.row < r) {
        s += "<w:tc><w:tcPr>" + pr + "<w:vMerge/></w:tcPr><w:p/></w:tc>";
      } else {
        if (cell.rows() > 1) pr += "<w:vMerge w:val=\"restart\"/>";
        std::optional<std::string> fill;
        // A background that hex() cannot read, or that is fully transparent, leaves fill empty, so
        // a header cell still gets its default grey.
        if (cell.background) fill = hex(*cell.background);
        if (!fill && cell.header) fill = "F8F9FA";
        if (fill) pr += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + *fill + "\"/>";
        // The flags passed on mean no list numbering, no paragraph style inside a cell, and bold
        // text for header cells.
        s += "<w:tc><w:tcPr>" + pr + "</w:tcPr>" + para(cell.para, false, 0, true, cell.header) + "</w:tc>";
      }
      c += span;
    }
    s += "</w:tr>";
  }
  return s + "</w:tbl>";
}

// Writes the blocks in order while tracking whether an ordered list is still running. The start of
// each new run is recorded in numbered, and write() later uses that count to create the matching
// numbering ids.
std::string Writer::body() {
  std::string s;
  bool run_open = false;
  unsigned run_id = 0;
  const auto& blocks = doc.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const model::Block& b = blocks[i];
    if (auto* sep = b.as_sep()) {
      // A separator ends the running list, as do a table and a plain paragraph, so the next
      // ordered item starts again at 1.
      run_open = false;
      s += sep->page_break ? "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"
                           : "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" "
                             "w:color=\"C4C7C5\"/></w:pBdr><w:spacing w:before=\"160\" w:after=\"160\"/></w:pPr></w:p>";
    } else if (auto* t = b.as_table()) {
      run_open = false;
      s += table(*t);
      // Word merges two tables that touch and expects a paragraph after the last one, so an empty
      // paragraph is added unless a paragraph follows anyway.
      if (i + 1 == blocks.size() || !blocks[i + 1].is_para()) s += "<w:p/>";
    } else {
      const model::Para& p = *b.as_para();
      if (!p.list) {
        run_open = false;
        s += para(p, false, 0, false, false);
      } else if (p.list->kind == model::ListKind::ordered) {
        if (!run_open) {
          // The push must come before the id is computed: the first run makes the size 1 and so
          // gets id 2, leaving id 1 to the bullets.
          numbered.push_back(i);
          run_id = static_cast<unsigned>(numbered.size() + 1);
          run_open = true;
        }
        s += para(p, true, run_id, false, false);
      } else {
        // Only a top-level bullet or task ends the ordered run. With a nested bullet between items
        // 1 and 2, the run stays open and the second item still counts as 2.
        if (p.list->level == 0) run_open = false;
        if (p.list->kind == model::ListKind::bullet) {
          s += para(p, true, 1, false, false);
        } else {
          // Tasks are written as plain paragraphs with a box character in front. The copy leaves
          // the document unchanged, and clearing its list is what makes para() write the indent.
          model::Para task = p;
          task.list.reset();
          // Level 0 gives 48 pixels, which para() turns into 720, the same left edge as a level 0
          // list item.
          task.indent = static_cast<float>((p.list->level + 1) * 48);
          // The box takes the look of the first run but not its link, so it stays outside the
          // hyperlink.
          model::Marks m = p.runs.empty() ? model::Marks{} : p.runs.front().marks;
          m.link.reset();
          task.runs.insert(task.runs.begin(),
                           model::Run::text_run(p.list->checked ? "\xE2\x98\x91 " : "\xE2\x98\x90 ", m));
          s += para(task, false, 0, false, false);
        }
      }
    }
  }
  // Page sizes are in twentieths of a point: 12240 by 15840 is 8.5 by 11 inches, and the other
  // pair is A4. The section properties must be the last child of the body.
  bool letter = doc.page == model::PageSize::Letter;
  s += std::string("<w:sectPr><w:pgSz w:w=\"") + (letter ? "12240" : "11906") + "\" w:h=\"" +
       (letter ? "15840" : "16838") +
       "\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
       "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
  return s;
}

Result<std::string> write(const model::Doc& doc, const std::map<std::string, std::string>& images) {
  Writer w(doc, images);
  std::string document(kDecl);
  document += "<w:document xmlns:w=\"" + std::string(kW) + "\" xmlns:r=\"" + std::string(kRelNs) +
              "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
  // The body has to be built before the entries below, since building it fills the numbered, rels
  // and media lists that the other parts are made from.
  document += w.body();
  document += "</w:body></w:document>";
  std::vector<zip::Entry> entries = {
      {"[Content_Types].xml", content_types()},
      {"_rels/.rels", package_rels()},
      {"docProps/core.xml", core(doc)},
      {"word/document.xml", std::move(document)},
      {"word/styles.xml", styles_xml()},
      {"word/numbering.xml", numbering(w.numbered.size())},
      {"word/_rels/document.xml.rels", document_rels(w.rels)},
  };
  // These names already begin with "word/", put there by picture().
  for (auto& [name, bytes] : w.media) entries.push_back({name, bytes});
  return zip::write(entries);
}

}  // namespace docx
