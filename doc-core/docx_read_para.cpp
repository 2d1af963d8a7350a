// Word import of one paragraph: properties, style chain, lists, runs, links and pictures.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "doc-core/docx_reader.h"
#include "doc-core/docx_util.h"
#include "doc-core/html_css.h"

namespace docx {

namespace {

// The point size that text of each type is taken to have without a size mark. para() compares run
// sizes with it and drops those that match.
float base_size(model::PType t) {
  switch (t) {
    case model::PType::H1: return 20;
    case model::PType::H2: return 16;
    case model::PType::H3: return 14;
    case model::PType::H4: return 12;
    case model::PType::Pre: return 10;
    default: return 11;
  }
}

// Gives the six digits without the #, which the caller adds. The match is case-sensitive, and a
// name outside the table, such as "none", gives nullptr, leaving the background as it was.
const char* highlight(std::string_view v) {
  static const std::pair<const char*, const char*> table[] = {
      {"yellow", "ffff00"},   {"green", "00ff00"},      {"cyan", "00ffff"},      {"magenta", "ff00ff"},
      {"blue", "0000ff"},     {"red", "ff0000"},        {"black", "000000"},     {"white", "ffffff"},
      {"darkBlue", "000080"}, {"darkCyan", "008080"},   {"darkGreen", "008000"}, {"darkMagenta", "800080"},
      {"darkRed", "800000"},  {"darkYellow", "808000"}, {"darkGray", "808080"},  {"lightGray", "c0c0c0"}};
  for (auto [k, d] : table)
    if (v == k) return d;
  return nullptr;
}

// Also turns away "auto", a common value for w:color, so such a run keeps the colour it came with.
bool six_hex(std::string_view v) {
  if (v.size() != 6) return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Allows letters, digits, spaces and hyphens, in any script, up to 60 bytes. Quotes, commas and
// semicolons fail, which matters because marks() puts the name between single quotes without
// escaping it.
bool font_name_ok(std::string_view name) {
  if (name.empty() || name.size() > 60) return false;
  std::u32string cs = model::to_u32(name);
  for (char32_t c : cs) {
    if (c == ' ' || c == '-') continue;
    if (c < 0x80) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    } else {
      auto u = static_cast<UChar32>(c);
      int t = u_charType(u);
      bool numeric = t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
      if (!u_hasBinaryProperty(u, UCHAR_ALPHABETIC) && !numeric) return false;
    }
  }
  return true;
}

double round2(double v) { return std::round(v * 100) / 100; }

// Looks at the first piece only. A paragraph that opens with a page break or a picture gives
// nullptr, even when text follows.
const model::Run* first_text_run(const std::vector<Piece>& pieces) {
  if (pieces.empty()) return nullptr;
  const model::Run* r = std::get_if<model::Run>(&pieces.front());
  return r && !r->img ? r : nullptr;
}

}  // namespace

// Changes m in place. Most properties are tested for presence first, so one that is absent keeps
// the value m came with, while one that is present but switched off clears it.
void Reader::marks(const xml::X& rpr, model::Marks& m) const {
  if (rpr.child("w:b")) m.bold = rpr.on("w:b");
  if (rpr.child("w:i")) m.italic = rpr.on("w:i");
  if (const xml::X* u = rpr.child("w:u")) {
    auto v = u->val();
    // A w:u without a value still underlines; only "0" and "none" turn it off.
    m.underline = !(v && (*v == "0" || *v == "none"));
  }
  if (rpr.child("w:strike") || rpr.child("w:dstrike")) m.strike = rpr.on("w:strike") || rpr.on("w:dstrike");
  if (const xml::X* va = rpr.child("w:vertAlign"))
    if (auto v = va->val()) {
      // Both flags are set from the one value, so "baseline" clears them together.
      m.sup = *v == "superscript";
      m.sub = *v == "subscript";
    }
  if (const xml::X* c = rpr.child("w:color"))
    if (auto v = c->val(); v && six_hex(*v)) {
      std::string low = ascii_lower(*v);
      // These two near-black values count as the default text colour and leave no mark, so the run
      // follows the document's own colour.
      if (low == "000000" || low == "1f1f1f") m.color.reset();
      else m.color = "#" + low;
    }
  if (const xml::X* sz = rpr.child("w:sz"))
    if (auto v = sz->val())
      if (auto f = parse_float(*v)) m.size = static_cast<float>(std::clamp(*f * 0.5, 1.0, 999.99));
  if (const xml::X* f = rpr.child("w:rFonts")) {
    auto name = f->attr("w:ascii");
    if (!name) name = f->attr("w:hAnsi");
    if (name) {
      std::string low = ascii_lower(*name);
      if (low.find("courier") != std::string::npos || low.find("consolas") != std::string::npos ||
          low.find("mono") != std::string::npos) {
        // A monospaced font turns into the code mark and leaves no font name. Arial sets nothing,
        // and a name with spaces is stored in quotes, as in 'Times New Roman'.
        m.code = true;
        m.font.reset();
      } else if (low != "arial" && font_name_ok(*name)) {
        m.font = name->find(' ') != std::string::npos ? "'" + std::string(*name) + "'" : std::string(*name);
      }
    }
  }
  if (const xml::X* h = rpr.child("w:highlight"))
    if (auto v = h->val())
      if (const char* d = highlight(*v)) m.background = std::string("#") + d;
  // Comes after the highlight on purpose of order: when a run has both, the shading's colour
  // replaces the highlight's. White shading is ignored, so it does not wipe out a highlight.
  if (const xml::X* shd = rpr.child("w:shd"))
    if (auto fill = shd->attr("w:fill"); fill && six_hex(*fill) && ascii_lower(*fill) != "ffffff")
      m.background = "#" + ascii_lower(*fill);
}

// Adds at most one picture piece. If the relationship or the picture's bytes can't be found,
// nothing is added and the paragraph goes on without it. Bytes are stored in media once per path,
// so a picture used twice shares one entry.
void Reader::image(const xml::X& el, const model::Marks& m, std::vector<Piece>& out) {
  const xml::X* blip = el.find("a:blip");
  if (!blip) return;
  auto id = blip->attr("r:embed");
  if (!id) return;
  auto rel = rels.find(std::string(*id));
  if (rel == rels.end()) return;
  const std::string& target = rel->second.first;
  // A leading slash marks a path from the package root; other targets are relative to the word
  // folder. "media/a.png" becomes word/media/a.png.
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : "word/" + target;
  // Two parts with one file name (word/media/a.png, word/other/a.png) get names of their own, so
  // neither picture shows the other's bytes.
  std::string name;
  if (auto it = media_names.find(path); it != media_names.end()) {
    name = it->second;
  } else {
    std::optional<std::string> bytes = image_part(path);
    if (!bytes) return;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path becomes the
    // name.
    std::string base = path.substr(path.rfind('/') + 1);
    name = base;
    size_t dot = base.rfind('.');
    // The number goes before the extension and grows until the name is free: a second a.png
    // becomes a-2.png, a third a-3.png. A name without a dot, or with its only dot at the start,
    // gets the number at its end.
    for (int k = 2; taken_names.count(name); ++k)
      name = dot == std::string::npos || dot == 0 ? base + "-" + std::to_string(k)
                                                  : base.substr(0, dot) + "-" + std::to_string(k) + base.substr(dot);
    taken_names.insert(name);
    media_names[path] = name;
    media.emplace_back(name, std::move(*bytes));
  }

  model::Img img;
  img.src = "docx-media:" + name;
  if (const xml::X* ext = el.find("wp:extent"))
    if (auto cx = ext->attr("cx"))
      if (auto v = parse_float(*cx)) {
        // Extents are in EMU, 9525 to a pixel at 96 per inch, so 1905000 gives a width of 200. A
        // result outside 1 to 9999 leaves the width unset.
        int64_t w = round_sat(*v / 9525, 0, 4294967295LL);
        if (w >= 1 && w <= 9999) img.width = static_cast<uint32_t>(w);
      }
  if (const xml::X* pr = el.find("wp:docPr")) {
    auto alt = pr->attr("descr");
    if (!alt) alt = pr->attr("title");
    // byte_at() turns the limit of 300 characters into a byte offset, so the cut never splits a
    // UTF-8 sequence.
    if (alt) img.alt = std::string(std::string_view(*alt).substr(0, model::byte_at(*alt, 300)));
  }
  out.emplace_back(model::Run::image(std::move(img), m));
}

// Flattens runs and their wrappers into pieces in reading order, carrying the enclosing link down
// through the recursion. Elements not named here are skipped, including w:pPr and deleted text in
// w:del, so para() can pass the whole paragraph.
void Reader::inline_content(const xml::X& parent, const model::Marks& base, const std::optional<std::string>& link,
                            std::vector<Piece>& out) {
  for (auto& node : parent.children()) {
    const xml::X* el = node.el();
    if (!el) continue;
    std::string_view n = el->name();
    if (n == "w:r") {
      // Each run starts from a fresh copy of base, so one run's marks do not reach the next.
      model::Marks m = base;
      if (const xml::X* rpr = el->child("w:rPr")) marks(*rpr, m);
      if (link) {
        m.link = link;
        // The link mark stands for the usual link look, so the underline and these four blues are
        // dropped. A link in another colour keeps it.
        m.underline = false;
        if (m.color &&
            (*m.color == "#1155cc" || *m.color == "#0563c1" || *m.color == "#0000ff" || *m.color == "#467886"))
          m.color.reset();
      }
      for (auto& cn : el->children()) {
        const xml::X* c = cn.el();
        if (!c) continue;
        std::string_view cname = c->name();
        if (cname == "w:t") {
          out.emplace_back(model::Run::text_run(c->text(), m));
        } else if (cname == "w:br") {
          auto type = c->attr("w:type");
          // Only a page break cuts the paragraph; column and plain line breaks both become a
          // newline in the text.
          if (type && *type == "page") out.emplace_back(PageBreak{});
          else out.emplace_back(model::Run::text_run("\n", m));
        } else if (cname == "w:cr") {
          out.emplace_back(model::Run::text_run("\n", m));
        } else if (cname == "w:tab" || cname == "w:ptab") {
          out.emplace_back(model::Run::text_run("\t", m));
        } else if (cname == "w:noBreakHyphen") {
          out.emplace_back(model::Run::text_run("-", m));
        } else if (cname == "w:drawing" || cname == "w:pict" || cname == "mc:AlternateContent") {
          // The whole element goes to image() in one call, so an mc:AlternateContent that holds a
          // picture and a fallback for it adds one picture, not two.
          image(*c, m, out);
        }
      }
    } else if (n == "w:hyperlink") {
      std::optional<std::string> candidate;
      if (auto rid = el->attr("r:id")) {
        auto it = rels.find(std::string(*rid));
        // A relationship serves as a link only when it is external. Otherwise the anchor is tried,
        // giving "#name" for a place inside the document.
        if (it != rels.end() && it->second.second) candidate = it->second.first;
      }
      if (!candidate)
        if (auto anchor = el->attr("w:anchor")) candidate = "#" + std::string(*anchor);
      std::optional<std::string> inner = link;
      if (candidate)
        if (auto safe = html::safe_href(*candidate)) inner = std::move(safe);
      inline_content(*el, base, inner, out);
    } else if (n == "w:sdt") {
      if (const xml::X* c = el->child("w:sdtContent")) inline_content(*c, base, link, out);
    } else if (n == "w:ins" || n == "w:dir" || n == "w:bdo" || n == "w:moveTo" || n == "w:smartTag" ||
               n == "w:fldSimple" || n == "w:customXml") {
      inline_content(*el, base, link, out);
    }
  }
}

// Settles the paragraph's type, list and layout in tpl first, then collects the pieces, then cuts
// them at page breaks. One w:p can therefore add several blocks, each part with tpl's settings.
void Reader::para(const xml::X& p, std::vector<model::Block>& out) {
  if (!count_paragraph()) return;
  const xml::X* ppr = p.child("w:pPr");
  std::string style_id = "Normal";
  if (ppr)
    if (const xml::X* ps = ppr->child("w:pStyle"))
      if (auto v = ps->val()) style_id = *v;

  std::optional<model::PType> kind;
  std::optional<std::pair<std::string, uint8_t>> style_num;
  auto st = styles.find(style_id);
  if (st == styles.end()) {
    // An unknown style has no stored name, so its id is tried as both id and name.
    kind = style_kind(style_id, style_id);
  } else {
    // Climbs the based-on chain, and the nearest style that sets a value wins, separately for type
    // and numbering. The limit of ten styles also ends a chain that loops back on itself.
    for (int k = 0; k < 10 && st != styles.end(); ++k) {
      if (!kind) kind = st->second.kind;
      if (!style_num) style_num = st->second.numbering;
      if (!st->second.based_on) break;
      st = styles.find(*st->second.based_on);
    }
  }

  model::Para tpl;
  tpl.ptype = kind.value_or(model::PType::P);
  std::optional<std::pair<std::string, uint8_t>> num = style_num;
  if (ppr) {
    if (ppr->on("w:pageBreakBefore")) out.emplace_back(model::Separator{true});
    if (const xml::X* jc = ppr->child("w:jc"))
      if (auto v = jc->val()) {
        if (*v == "end" || *v == "right") tpl.align = model::Align::Right;
        else if (*v == "center") tpl.align = model::Align::Center;
        else if (*v == "both" || *v == "distribute") tpl.align = model::Align::Justify;
      }
    if (const xml::X* sp = ppr->child("w:spacing")) {
      auto rule = sp->attr("w:lineRule");
      // Without a rule, or with "auto", the value is in 240ths of a line: 360 gives 1.5. Other
      // rules give fixed heights, which are ignored. 276 gives 1.15, which counts as the default
      // and is left unset.
      if (!rule || *rule == "auto")
        if (auto line = sp->attr("w:line"))
          if (auto v = parse_float(*line)) {
            double h = round2(static_cast<double>(static_cast<float>(*v)) / 240);
            if (std::fabs(h - 1.15) > 0.01) tpl.line_height = static_cast<float>(std::clamp(h, 0.5, 5.0));
          }
    }
    if (const xml::X* ind = ppr->child("w:ind")) {
      auto left = ind->attr("w:left");
      if (!left) left = ind->attr("w:start");
      if (left)
        if (auto v = parse_float(*left)) {
          // Twentieths of a point become pixels by 15, then whole steps of 48 pixels. 720 gives
          // one step, 48; 1100 gives 1.53, rounded to two steps, 96. Negative indents become 0,
          // and ten steps are the most.
          double steps = std::round(*v / 15 / 48);
          tpl.indent = static_cast<float>(std::clamp(steps * 48, 0.0, 480.0));
        }
    }
    if (const xml::X* np = ppr->child("w:numPr")) {
      std::string id = "0";
      if (const xml::X* nid = np->child("w:numId"))
        if (auto v = nid->val()) id = *v;
      uint8_t level = 0;
      if (const xml::X* il = np->child("w:ilvl"))
        if (auto v = il->val())
          if (auto lv = parse_u8(*v)) level = *lv;
      // Numbering on the paragraph replaces the style's as a whole, level included. An id of "0",
      // also used when w:numId is missing, takes the paragraph out of its style's list.
      num = std::pair{id, level};
    }
  }
  if (num && num->first != "0") {
    auto it = nums.find(num->first);
    if (it != nums.end() && !it->second.empty()) {
      const auto& kinds = it->second;
      // A level without a marker leaves the paragraph as its style and indent make it.
      if (auto lk = num->second < kinds.size() ? kinds[num->second] : kinds.back()) {
        tpl.list = model::ListInfo{*lk, static_cast<uint8_t>(std::min<unsigned>(num->second, 8)), false};
        tpl.indent = 0;
        // A list item that is a heading stays a heading, while quote and code types give way to
        // the list.
        if (!tpl.ptype.is_heading()) tpl.ptype = model::PType::P;
      }
    }
  }

  std::vector<Piece> pieces;
  inline_content(p, model::Marks{}, std::nullopt, pieces);

  float base;
  // A check list can only come from a plain paragraph that is not already in a list.
  if (tpl.list || tpl.ptype != model::PType::P) {
    base = base_size(tpl.ptype);
  } else {
    base = 11;
    if (const model::Run* first = first_text_run(pieces)) {
      std::u32string cs = model::to_u32(first->text);
      // A ballot box and a space at the start make a check item, and both are cut from the text.
      // U+2610 is the empty box; the other two count as checked, so "☑ Milk" becomes a checked
      // "Milk".
      if (cs.size() >= 2 && (cs[0] == 0x2610 || cs[0] == 0x2611 || cs[0] == 0x2612) && cs[1] == U' ') {
        auto& r = std::get<model::Run>(pieces.front());
        r.text = model::to_utf8(std::u32string_view(cs).substr(2));
        // The first step of indent belongs to the list itself: 48 gives level 0 and 96 gives level
        // 1. No indent gives -1, which is clamped to 0.
        long level = std::lround(tpl.indent / 48.0f) - 1;
        tpl.list =
            model::ListInfo{model::ListKind::check, static_cast<uint8_t>(std::clamp(level, 0L, 8L)), cs[0] != 0x2610};
        tpl.indent = 0;
      }
    }
  }
  for (auto& pc : pieces)
    if (auto* r = std::get_if<model::Run>(&pc)) {
      // A size equal to the type's own is redundant, and headings drop every size. The tolerance
      // absorbs float rounding.
      if (r->marks.size && (std::fabs(*r->marks.size - base) <= 0.01f || tpl.ptype.is_heading())) r->marks.size.reset();
      if (tpl.ptype == model::PType::Pre) r->marks.code = false;
    }

  // Cut at page breaks.
  std::vector<std::vector<model::Run>> segments(1);
  // Counts the page breaks inside the paragraph; there is always one more segment than there are
  // markers. Runs are moved out of pieces here, so pieces must not be read afterwards.
  size_t markers = 0;
  for (auto& pc : pieces) {
    if (std::holds_alternative<PageBreak>(pc)) {
      ++markers;
      segments.emplace_back();
    } else {
      segments.back().push_back(std::move(std::get<model::Run>(pc)));
    }
  }
  const xml::X* bdr = ppr ? ppr->child("w:pBdr") : nullptr;
  bool rule = bdr && (bdr->child("w:bottom") || bdr->child("w:top"));

  auto emit_para = [&](std::vector<model::Run> runs) {
    model::Para para = tpl;
    para.runs = runs.empty() ? std::vector<model::Run>{model::Run{}} : std::move(runs);
    para.normalize();
    // Consecutive code paragraphs grow into one block, joined by newlines. This looks only at the
    // last block in out, so a page break or any other block between them starts a new one.
    if (para.ptype == model::PType::Pre && !out.empty())
      if (model::Para* last = out.back().as_para(); last && last->ptype == model::PType::Pre) {
        last->runs.push_back(model::Run::text_run("\n"));
        last->runs.insert(last->runs.end(), para.runs.begin(), para.runs.end());
        last->normalize();
        return;
      }
    out.emplace_back(std::move(para));
  };
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out.emplace_back(model::Separator{true});
    auto& seg = segments[i];
    bool has_text = false;
    for (auto& r : seg) has_text = has_text || !r.text.empty();
    if (has_text) {
      emit_para(std::move(seg));
    } else if (markers > 0) {
      // A segment without text at either end adds nothing, so a paragraph holding just a page
      // break becomes a single separator. Between two breaks it still gives a paragraph, which
      // keeps read() from collapsing those breaks into one.
      if (i != 0 && i != segments.size() - 1) emit_para(std::move(seg));
    } else if (rule) {
      // A paragraph without text but with a top or bottom border stands for a horizontal rule, so
      // the separator takes its place.
      out.emplace_back(model::Separator{false});
    } else {
      emit_para(std::move(seg));
    }
  }
}

}  // namespace docx
