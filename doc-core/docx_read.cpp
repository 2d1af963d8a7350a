// Word package import: parts, relationships, styles, numbering, body blocks and tables.
#include <algorithm>

#include "doc-core/docx_reader.h"
#include "doc-core/docx_util.h"
#include "doc-core/html_css.h"
#include "doc-core/utf8.h"
#include "doc-core/zip.h"

namespace docx {

namespace {

// UTF-8 with invalid sequences replaced, and leading byte-order marks dropped.
std::string clean_text(std::string_view s) {
  std::string out = utf8::lossy(s);
  // The marks are counted first and cut off in one go: text that opens with two of them gives a
  // skip of 6, and text without any is returned as it is.
  size_t skip = 0;
  while (out.compare(skip, 3, "\xEF\xBB\xBF") == 0) skip += 3;
  return skip ? out.substr(skip) : out;
}

// Decides what read() inflates up front. Pictures and other entries stay packed until image_part()
// asks for one by name.
bool is_part_name(std::string_view n) { return n.ends_with(".xml") || n.ends_with(".rels"); }

// Folder and file name of a part: "word/document.xml" -> ("word", "document.xml").
std::pair<std::string, std::string> split_name(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  // A slash at the very start gives an empty folder, just as no slash does, so "/a.xml" and
  // "a.xml" both give ("", "a.xml").
  return {slash == 0 ? "" : name.substr(0, slash), name.substr(slash + 1)};
}

// Takes bare RRGGBB digits in either case. A word such as "auto" or a value with a leading #
// fails, and the cell then gets no background.
bool six_hex(std::string_view v) {
  if (v.size() != 6) return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Reads the whole string as a decimal number with an optional sign. Empty text, a sign alone, any
// other character or a value outside 32 bits gives nullopt rather than a partial number.
std::optional<int32_t> parse_i32(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Testing after each digit keeps v far from overflowing 64 bits however long the text is. The
    // bound is one above INT32_MAX so that "-2147483648" gets through; the range test below turns
    // away the same digits without the minus.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

void drop_bold(model::Para& p) {
  for (auto& r : p.runs) r.marks.bold = false;
  // Runs that differed in bold alone may carry equal marks now, so the paragraph is normalized
  // again.
  p.normalize();
}

// A colour that fails the test is dropped while its run and text stay.
void check_colors(model::Para& p) {
  for (auto& r : p.runs)
    if (r.marks.color && !html::is_color(*r.marks.color)) r.marks.color.reset();
}

// The first n characters of a UTF-8 text.
std::string first_chars(std::string_view s, size_t n) { return std::string(s.substr(0, model::byte_at(s, n))); }

}  // namespace

// Returns nullopt both for a missing part and for one that does not parse, so callers can't tell
// the two apart. Because the entry is erased, a second call for the same name also gives nullopt;
// keep the tree if it is needed again.
std::optional<xml::Tree> Reader::read_xml(const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  // Each part is read once: its text moves into the tree, and the inflated bytes go.
  std::string text = clean_text(it->second);
  files.erase(it);
  auto r = xml::parse_owned(std::move(text));
  if (!r) return std::nullopt;
  return std::move(*r.value);
}

// Goes through the package again with a filter that passes one name, so a picture is inflated only
// when a paragraph uses it. It draws on the same budget as the XML parts. A failure is remembered,
// and later uses of that path return at once.
std::optional<std::string> Reader::image_part(const std::string& path) {
  if (unreadable_images.count(path)) return std::nullopt;
  zip::ReadOptions opts;
  opts.wanted = [&](std::string_view n) { return n == path; };
  opts.budget = &budget;
  auto r = zip::read(package, opts);
  if (r) return std::move(r->back().data);  // the later of two equal names wins
  unreadable_images.insert(path);
  return std::nullopt;
}

// The id and the display name are compared in lower case, and either may match. Exact heading and
// title names are tried before the looser substring tests. Levels 4 to 6 all become H4, so
// "heading 5" gives H4, while "Intense Quote" gives Quote through the substring.
std::optional<model::PType> style_kind(std::string_view id_in, std::string_view name_in) {
  std::string id = ascii_lower(id_in), name = ascii_lower(name_in);
  using P = model::PType;
  for (int n = 1; n <= 6; ++n) {
    std::string d(1, static_cast<char>('0' + n));
    if (name == "heading " + d || id == "heading" + d) return n == 1 ? P::H1 : n == 2 ? P::H2 : n == 3 ? P::H3 : P::H4;
  }
  if (name == "title" || id == "title") return P::H1;
  if (name == "subtitle" || id == "subtitle") return P::H2;
  if (name.find("quote") != std::string::npos || id.find("quote") != std::string::npos) return P::Quote;
  if (name.find("code") != std::string::npos || name.find("preformatted") != std::string::npos ||
      id.find("code") != std::string::npos || id.find("preformatted") != std::string::npos || name == "source")
    return P::Pre;
  return std::nullopt;
}

// Walks block-level children in document order and appends to out. Wrappers such as content
// controls and insertions are entered as if their content stood here directly. Elements not named
// here, among them w:del and w:moveFrom, are skipped with their content, so moved text appears
// just at its new place.
void Reader::blocks(const xml::X& parent, std::vector<model::Block>& out, bool in_cell) {
  for (auto& node : parent.children()) {
    if (too_many) return;
    const xml::X* el = node.el();
    if (!el) continue;
    std::string_view n = el->name();
    if (n == "w:p") {
      para(*el, out);
    } else if (n == "w:tbl") {
      if (!in_cell) {
        table(*el, out);
        continue;
      }
      // A table inside a cell is flattened: the blocks of its cells are appended row by row to the
      // outer cell's content. Passing true keeps deeper tables flattened too.
      for (auto& row : el->children())
        if (const xml::X* tr = row.el(); tr && tr->name() == "w:tr")
          for (auto& cell : tr->children())
            if (const xml::X* tc = cell.el(); tc && tc->name() == "w:tc") blocks(*tc, out, true);
    } else if (n == "w:sdt") {
      if (const xml::X* c = el->child("w:sdtContent")) blocks(*c, out, in_cell);
    } else if (n == "w:ins" || n == "w:moveTo" || n == "w:customXml") {
      blocks(*el, out, in_cell);
    }
  }
}

// Builds one table, keeping at most 500 rows and 50 w:tc elements a row; the rest is dropped.
// Cells are stored without gaps for merged positions, so col tracks the grid column while
// row.size() is the index in the stored row, and the two drift apart after a span.
void Reader::table(const xml::X& tbl, std::vector<model::Block>& out) {
  model::Table t;
  t.rows.clear();
  std::unordered_map<size_t, model::CellIx> open;  // grid column -> cell of a vertical merge
  for (auto& rn : tbl.children()) {
    const xml::X* tr = rn.el();
    if (!tr || tr->name() != "w:tr") continue;
    if (t.rows.size() >= 500) break;
    const xml::X* trpr = tr->child("w:trPr");
    bool header = trpr && trpr->child("w:tblHeader");
    std::vector<model::Cell> row;
    size_t col = 0, taken = 0;
    for (auto& cn : tr->children()) {
      const xml::X* tc = cn.el();
      if (!tc || tc->name() != "w:tc") continue;
      if (taken++ >= 50) break;
      // Each cell counts as a paragraph, even a merged one with no content of its own, so bare
      // cells also use up the limit. Returning here discards the table built so far; read() fails
      // the import once too_many is set.
      if (!count_paragraph()) return;
      const xml::X* pr = tc->child("w:tcPr");
      size_t span = 1;
      if (pr)
        if (const xml::X* gs = pr->child("w:gridSpan"))
          if (auto v = gs->val())
            if (auto n = parse_u8(*v); n && *n > 0) span = std::min<size_t>(*n, 50);
      const xml::X* vm = pr ? pr->child("w:vMerge") : nullptr;
      bool restart = vm && vm->val() && *vm->val() == "restart";
      // A w:vMerge without the value "restart" continues the cell above. It adds no cell of its
      // own but lengthens the one that opened the merge in this grid column, up to 99 rows. For
      // three rows marked restart, continue, continue, the first row's cell ends with rowspan 3.
      if (vm && !restart) {
        if (auto it = open.find(col); it != open.end()) {
          model::CellIx ix = it->second;
          if (ix.row < t.rows.size() && ix.cell < t.rows[ix.row].size()) {
            auto& c = t.rows[ix.row][ix.cell];
            if (c.rowspan < 99) ++c.rowspan;
          }
        }
        // The merged cell still fills its grid columns, so the cells after it keep their right
        // column for the lookup in open.
        col += span;
        continue;
      }
      std::vector<model::Block> content;
      blocks(*tc, content, true);
      // A cell holds one paragraph, so the paragraphs found are joined with line breaks and the
      // first one sets the alignment. Blocks that are not paragraphs, such as page breaks, are
      // left out, and so are list and heading types.
      model::Para cp;
      bool first = true;
      for (auto& b : content) {
        const model::Para* p = b.as_para();
        if (!p) continue;
        if (first) {
          cp.runs = p->runs;
          cp.align = p->align;
          first = false;
        } else {
          cp.runs.push_back(model::Run::text_run("\n"));
          cp.runs.insert(cp.runs.end(), p->runs.begin(), p->runs.end());
        }
      }
      cp.normalize();
      model::Cell cell;
      cell.para = std::move(cp);
      if (pr)
        if (const xml::X* shd = pr->child("w:shd"))
          if (auto fill = shd->attr("w:fill"); fill && six_hex(*fill) && ascii_lower(*fill) != "ffffff") {
            std::string bg = "#" + ascii_lower(*fill);
            // On a header row this grey is not stored as a background of the cell; on other rows
            // it is.
            if (!(header && bg == "#f8f9fa")) cell.background = bg;
          }
      // The position is recorded before the row is added to t.rows, so t.rows.size() is the index
      // this row is about to get. A cell that starts no merge closes an older one in its column.
      if (restart) open[col] = {t.rows.size(), row.size()};
      else open.erase(col);
      cell.header = header;
      cell.colspan = static_cast<uint8_t>(span);
      cell.rowspan = 1;
      row.push_back(std::move(cell));
      col += span;
    }
    // A row whose cells all continue merges from above would be empty; it gets one default cell,
    // so no stored row is without cells.
    if (row.empty()) row.emplace_back();
    t.rows.push_back(std::move(row));
  }
  // Bold goes from header cells because the header flag already marks them.
  for (auto& row : t.rows)
    for (auto& c : row)
      if (c.header) drop_bold(c.para);
  if (!t.rows.empty()) out.emplace_back(std::move(t));
}

// Parts are read in order of need: the package relationships name the main part, its own
// relationships name the styles and numbering, and both of those must be in rd before the body is
// walked, since para() looks them up. Only the main part and its w:body are required; the other
// parts may be absent.
Result<Imported> read(std::string_view bytes) {
  using R = Result<Imported>;
  Reader rd;
  zip::ReadOptions opts;
  opts.wanted = is_part_name;
  opts.budget = &rd.budget;
  auto entries = zip::read(bytes, opts);
  if (!entries) {
    // Only XML parts were inflated; a package whose other entries read is still a package.
    if (entries.error == "ZIP không có tệp nào đọc được" &&
        zip::read(bytes, {.wanted = [](std::string_view n) { return !is_part_name(n); }}))
      return R::fail("Tệp không có phần tài liệu Word (word/document.xml)");
    return R::fail(entries.error);
  }
  rd.package = bytes;
  // With two entries of one name the later overwrites the earlier, the same choice image_part()
  // makes.
  for (auto& e : *entries) rd.files[e.name] = std::move(e.data);

  std::string main = "word/document.xml";
  if (auto rels = rd.read_xml("_rels/.rels")) {
    for (auto& n : rels->children()) {
      const xml::X* r = n.el();
      if (!r || r->name() != "Relationship" || !r->has_attrs()) continue;
      auto type = r->attr("Type");
      // The first relationship whose type ends this way decides. Matching the ending accepts any
      // namespace in front of it. Without such a relationship, or without a Target on it, main
      // stays word/document.xml.
      if (!type || type->size() < 15 || !type->ends_with("/officeDocument")) continue;
      if (auto target = r->attr("Target")) {
        std::string_view t = *target;
        while (!t.empty() && t.front() == '/') t.remove_prefix(1);
        main = std::string(t);
      }
      break;
    }
  }
  auto [folder, file] = split_name(main);
  // For word/document.xml this gives word/_rels/document.xml.rels. The styles and numbering names
  // are defaults that relationships may replace below.
  std::string rels_part = folder + "/_rels/" + file + ".rels";
  std::string styles_part = folder + "/styles.xml";
  std::string numbering_part = folder + "/numbering.xml";

  auto doc_xml = rd.read_xml(main);
  if (!doc_xml) return R::fail("Tệp không có phần tài liệu Word (word/document.xml)");

  if (auto rels = rd.read_xml(rels_part)) {
    for (auto& n : rels->children()) {
      const xml::X* r = n.el();
      if (!r || r->name() != "Relationship") continue;
      auto id = r->attr("Id");
      auto target = r->attr("Target");
      if (!id || !target) continue;
      auto mode = r->attr("TargetMode");
      bool external = mode && *mode == "External";
      if (auto type = r->attr("Type")) {
        if (type->ends_with("/styles")) styles_part = folder + "/" + std::string(*target);
        else if (type->ends_with("/numbering")) numbering_part = folder + "/" + std::string(*target);
      }
      // image() puts "word/" before a target unless it starts with a slash, which means a path
      // from the package root. So with the main part in folder doc, "media/a.png" is stored as
      // "/doc/media/a.png". External targets are kept as written, because they are links.
      std::string stored =
          external || folder == "word" ? std::string(*target) : "/" + folder + "/" + std::string(*target);
      rd.rels[std::string(*id)] = {std::move(stored), external};
    }
  }

  if (auto st = rd.read_xml(styles_part)) {
    for (auto& n : st->children()) {
      const xml::X* s = n.el();
      if (!s || s->name() != "w:style") continue;
      auto type = s->attr("w:type");
      auto id = s->attr("w:styleId");
      // Only paragraph styles matter here; para() looks up nothing else by style id.
      if (!type || *type != "paragraph" || !id) continue;
      Style style;
      std::string name;
      if (const xml::X* nm = s->child("w:name"))
        if (auto v = nm->val()) name = *v;
      if (const xml::X* ppr = s->child("w:pPr"))
        if (const xml::X* np = ppr->child("w:numPr"))
          if (const xml::X* nid = np->child("w:numId"); nid && nid->val() && *nid->val() != "0") {
            uint8_t level = 0;
            if (const xml::X* il = np->child("w:ilvl"))
              if (auto v = il->val())
                if (auto lv = parse_u8(*v)) level = *lv;
            style.numbering = std::pair{*nid->val(), level};
          }
      style.kind = style_kind(*id, name);
      if (const xml::X* b = s->child("w:basedOn"))
        if (auto v = b->val()) style.based_on = *v;
      rd.styles[std::string(*id)] = std::move(style);
    }
  }

  if (auto nb = rd.read_xml(numbering_part)) {
    // Abstract definitions are gathered in a first pass, so a w:num finds its definition wherever
    // the two stand in the part. Kinds are indexed by the order of the w:lvl elements.
    std::unordered_map<std::string, std::vector<std::optional<model::ListKind>>> abstract;
    for (auto& n : nb->children()) {
      const xml::X* a = n.el();
      if (!a || a->name() != "w:abstractNum") continue;
      auto aid = a->attr("w:abstractNumId");
      if (!aid) continue;
      std::vector<std::optional<model::ListKind>> kinds;
      for (auto& ln : a->children()) {
        const xml::X* lvl = ln.el();
        if (!lvl || lvl->name() != "w:lvl") continue;
        const xml::X* fmt = lvl->child("w:numFmt");
        auto v = fmt ? fmt->val() : std::nullopt;
        // LibreOffice ties its heading styles to an outline numbering whose levels are "none".
        if (v && *v == "none") kinds.push_back(std::nullopt);
        else kinds.push_back(!v || *v == "bullet" ? model::ListKind::bullet : model::ListKind::ordered);
      }
      // A definition without levels counts as a bullet list, so the list is never empty when
      // para() falls back to its last kind.
      if (kinds.empty()) kinds.push_back(model::ListKind::bullet);
      abstract[std::string(*aid)] = std::move(kinds);
    }
    for (auto& n : nb->children()) {
      const xml::X* num = n.el();
      if (!num || num->name() != "w:num") continue;
      auto nid = num->attr("w:numId");
      const xml::X* abs = num->child("w:abstractNumId");
      auto aid = abs ? abs->val() : std::nullopt;
      if (!nid || !aid) continue;
      // The kinds are copied under the w:num id, the one paragraphs refer to. A number whose
      // definition is unknown gets no entry, and its paragraphs do not become list items.
      if (auto it = abstract.find(std::string(*aid)); it != abstract.end()) rd.nums[std::string(*nid)] = it->second;
    }
  }

  model::Doc doc;
  if (auto core = rd.read_xml("docProps/core.xml"))
    if (const xml::X* t = core->child("dc:title")) doc.title = first_chars(utf8::trim(t->text()), 200);

  const xml::X* body = doc_xml->child("w:body");
  if (!body) return R::fail("document.xml không có w:body");
  std::vector<model::Block> blocks;
  rd.blocks(*body, blocks, false);
  if (rd.too_many) return R::fail(kTooManyParagraphs);

  // Page breaks: runs of them collapse to one, and none stays at either end.
  auto is_break = [](const model::Block& b) { return b.as_sep() && b.as_sep()->page_break; };
  std::vector<model::Block> clean;
  for (auto& b : blocks) {
    // For break, P, break, break, Q, break this loop drops the second of the middle pair, and the
    // trims below drop the outer two, leaving P, break, Q. Horizontal rules are separators as well
    // but are not page breaks, so they stay.
    if (is_break(b) && !clean.empty() && is_break(clean.back())) continue;
    clean.push_back(std::move(b));
  }
  size_t lead = 0;
  while (lead < clean.size() && is_break(clean[lead])) ++lead;
  clean.erase(clean.begin(), clean.begin() + lead);
  while (!clean.empty() && is_break(clean.back())) clean.pop_back();
  doc.blocks = std::move(clean);

  if (const xml::X* sect = body->child("w:sectPr"))
    if (const xml::X* pg = sect->child("w:pgSz"))
      if (auto w = pg->attr("w:w"))
        if (auto v = parse_i32(*w); v && *v > 12040 && *v < 12440) doc.page = model::PageSize::Letter;

  // A body with nothing usable still yields one empty paragraph, added before ensure_last() looks
  // at the blocks.
  if (doc.blocks.empty()) doc.blocks.emplace_back(model::Para{});
  doc.ensure_last();
  // Runs after the blocks are final, so it covers body paragraphs and table cells alike.
  for (auto& b : doc.blocks) {
    if (auto* p = b.as_para()) check_colors(*p);
    if (auto* t = b.as_table())
      for (auto& row : t->rows)
        for (auto& c : row) check_colors(c.para);
  }
  doc.touch();
  return R::ok({std::move(doc), std::move(rd.media)});
}

}  // namespace docx
