// One paragraph of the Word export: properties, runs, links and pictures.
#include <cmath>

#include "doc-core/docx_util.h"
#include "doc-core/docx_writer.h"
#include "doc-core/image_type.h"
#include "doc-core/xml.h"

namespace docx {

namespace {

std::string attr_num(int64_t v) { return std::to_string(v); }

// Null stands for ordinary text: no style is written and Word applies the default paragraph style.
const char* style_id(model::PType t) {
  switch (t) {
    case model::PType::H1: return "Heading1";
    case model::PType::H2: return "Heading2";
    case model::PType::H3: return "Heading3";
    case model::PType::H4: return "Heading4";
    case model::PType::Quote: return "Quote";
    case model::PType::Pre: return "Code";
    default: return nullptr;
  }
}

// The 64-bit accumulator is tested after each digit, so it cannot wrap before the limit is
// noticed.
std::optional<uint32_t> parse_u32(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

// A size written into an image's source name, as in "photo_640x480.webp".
std::optional<std::pair<uint32_t, uint32_t>> size_from_name(std::string_view src) {
  size_t slash = src.rfind('/');
  std::string_view s = slash == std::string_view::npos ? src : src.substr(slash + 1);
  // Cutting at the first dot and then after the last underscore turns "photo_640x480.webp" into
  // "640x480". A name without an underscore is tried whole.
  s = s.substr(0, s.find('.'));
  size_t us = s.rfind('_');
  if (us != std::string_view::npos) s = s.substr(us + 1);
  size_t x = s.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = parse_u32(s.substr(0, x)), h = parse_u32(s.substr(x + 1));
  if (!w || !h) return std::nullopt;
  // Zero is raised to 1 because picture() divides by the width.
  return std::pair{std::max<uint32_t>(*w, 1), std::max<uint32_t>(*h, 1)};
}

}  // namespace

// The schema fixes the order of run properties, so a new one must go in at its proper place and
// not simply at the end. With no marks set the result is empty, without an rPr element.
std::string Writer::rpr(const model::Marks& m) const {
  std::string p;
  if (m.link) p += "<w:rStyle w:val=\"Hyperlink\"/>";
  // Code text is always monospaced, whatever font the run names.
  if (m.code) {
    p += "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>";
  } else if (m.font) {
    std::string_view f = *m.font;
    // The font may be a CSS list, of which only the first family is used, without its quotes:
    // "'Open Sans', serif" gives Open Sans.
    f = utf8::trim(f.substr(0, f.find(',')));
    while (!f.empty() && (f.front() == '\'' || f.front() == '"')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == '\'' || f.back() == '"')) f.remove_suffix(1);
    if (!f.empty()) {
      std::string e = xml::escape(f);
      p += "<w:rFonts w:ascii=\"" + e + "\" w:hAnsi=\"" + e + "\" w:eastAsia=\"" + e + "\" w:cs=\"" + e + "\"/>";
    }
  }
  if (m.bold) p += "<w:b/>";
  if (m.italic) p += "<w:i/>";
  if (m.strike) p += "<w:strike/>";
  if (m.color)
    if (auto h = hex(*m.color)) p += "<w:color w:val=\"" + *h + "\"/>";
  if (m.size) {
    // Word counts font size in half-points, so 10.5 becomes 21.
    std::string hp = attr_num(round32(static_cast<double>(*m.size) * 2));
    p += "<w:sz w:val=\"" + hp + "\"/><w:szCs w:val=\"" + hp + "\"/>";
  }
  if (m.underline) p += "<w:u w:val=\"single\"/>";
  if (m.background)
    if (auto h = hex(*m.background)) p += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + *h + "\"/>";
  // Word has one setting for both, so superscript wins when a run carries both marks.
  if (m.sup) p += "<w:vertAlign w:val=\"superscript\"/>";
  else if (m.sub) p += "<w:vertAlign w:val=\"subscript\"/>";
  return p.empty() ? p : "<w:rPr>" + p + "</w:rPr>";
}

// A tab or line break needs its own element, so the text is split around them: "a", a tab and "b"
// give three runs with the same properties. Going byte by byte is fine for UTF-8, whose multi-byte
// characters never contain these two values.
std::string Writer::text_runs(std::string_view text, std::string_view props) {
  std::string out, pending;
  auto flush = [&] {
    if (pending.empty()) return;
    out += "<w:r>";
    out += props;
    // Without the preserve attribute, spaces at the ends of a run would be lost and words in
    // neighbouring runs would join.
    out += "<w:t xml:space=\"preserve\">" + xml::escape(pending) + "</w:t></w:r>";
    pending.clear();
  };
  for (char c : text) {
    if (c == '\t' || c == '\n') {
      flush();
      out += "<w:r>";
      out += props;
      out += c == '\t' ? "<w:tab/>" : "<w:br/>";
      out += "</w:r>";
    } else {
      pending += c;
    }
  }
  flush();
  return out;
}

// An identical relationship is reused, so a link repeated in the text is stored once.
std::string Writer::rel(std::string_view rel_type, std::string_view target, bool external) {
  for (auto& r : rels)
    if (r.rel_type == rel_type && r.target == target && r.external == external) return r.id;
  // Nothing is ever removed from rels, so its size gives an unused number.
  std::string id = "rId" + std::to_string(rels.size() + 10);
  rels.push_back({id, std::string(rel_type), std::string(target), external});
  return id;
}

// Stores the image the first time its source is met and places it at the wanted size. If the bytes
// are absent or not of a supported type, the alternative text in brackets takes its place.
std::string Writer::picture(const model::Run& run, std::string_view props) {
  const model::Img& img = *run.img;
  auto fallback = [&] { return text_runs(img.alt.empty() ? "[ảnh]" : "[" + img.alt + "]", props); };
  Placed pl;
  // An image used several times shares one part and one relationship; only the placement is
  // written again.
  if (auto it = placed.find(img.src); it != placed.end()) {
    pl = it->second;
  } else {
    auto bytes = images.find(img.src);
    if (bytes == images.end()) return fallback();
    const char* ext = image_type::web_ext(bytes->second);
    if (!ext) return fallback();
    auto size = image_size(bytes->second);
    if (size) {
      size->first = std::max<uint32_t>(size->first, 1);
      size->second = std::max<uint32_t>(size->second, 1);
    } else {
      // When the header gives no size, the file name is tried, then a fixed 400 by 300.
      size = size_from_name(img.src);
      if (!size) size = std::pair<uint32_t, uint32_t>{400, 300};
    }
    // Relationship targets are relative to the word folder, so the name goes without "word/" there
    // and with it in the package entry.
    std::string name = "media/image" + std::to_string(media.size() + 1) + "." + ext;
    media.emplace_back("word/" + name, bytes->second);
    pl = {rel(kImageRel, name, false), size->first, size->second};
    placed[img.src] = pl;
  }
  // A width set in the document wins and the height follows the natural ratio: an 800 by 600 image
  // set to 400 wide becomes 300 high.
  float dw = img.width ? static_cast<float>(*img.width) : static_cast<float>(pl.width);
  float dh = static_cast<float>(pl.height) * dw / static_cast<float>(pl.width);
  // A picture wider than the text area is shrunk on both sides by one factor, which keeps its
  // proportions.
  if (dw > content_w) {
    float k = content_w / dw;
    dw *= k;
    dh *= k;
  }
  // Drawing sizes are in EMU, 914400 to the inch, which is 9525 per pixel at 96 dpi.
  std::string cx = attr_num(round_sat(static_cast<double>(dw) * 9525, INT64_MIN, INT64_MAX));
  std::string cy = attr_num(round_sat(static_cast<double>(dh) * 9525, INT64_MIN, INT64_MAX));
  // Counted per placement, not per image, so two uses of one image still have different ids.
  unsigned n = ++pic_id;
  std::string ids = "id=\"" + std::to_string(n) + "\" name=\"Picture " + std::to_string(n) + "\" descr=\"" +
                    xml::escape(img.alt) + "\"";
  std::string out = "<w:r>";
  out += props;
  out += "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + cx + "\" cy=\"" +
         cy + "\"/><wp:docPr " + ids +
         "/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
         "<pic:nvPicPr><pic:cNvPr " +
         ids + "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + pl.rel_id +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"" +
         cx + "\" cy=\"" + cy +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
         "</a:graphic></wp:inline></w:drawing></w:r>";
  return out;
}

// Builds the paragraph properties first, then the runs, gathering neighbours that share a link.
// The numbering id is used only if the paragraph also has a list.
std::string Writer::para(const model::Para& p, bool use_numbering, unsigned num_id, bool in_cell, bool force_bold) {
  std::string pr;
  if (!in_cell)
    if (const char* s = style_id(p.ptype)) pr += std::string("<w:pStyle w:val=\"") + s + "\"/>";
  if (use_numbering && p.list)
    pr += "<w:numPr><w:ilvl w:val=\"" + std::to_string(p.list->level) + "\"/><w:numId w:val=\"" +
          std::to_string(num_id) + "\"/></w:numPr>";
  // With the "auto" rule 240 is one line, so a factor of 1.5 becomes 360.
  if (p.line_height)
    pr += "<w:spacing w:line=\"" + attr_num(round32(static_cast<double>(*p.line_height) * 240)) +
          "\" w:lineRule=\"auto\"/>";
  // List items take their indent from the numbering level, so a second one is not written here.
  if (!p.list && p.indent > 0)
    pr += "<w:ind w:left=\"" + attr_num(round32(static_cast<double>(p.indent) * 15)) + "\"/>";
  if (p.align == model::Align::Center) pr += "<w:jc w:val=\"center\"/>";
  else if (p.align == model::Align::Right) pr += "<w:jc w:val=\"right\"/>";
  else if (p.align == model::Align::Justify) pr += "<w:jc w:val=\"both\"/>";

  std::string out = "<w:p>";
  if (!pr.empty()) out += "<w:pPr>" + pr + "</w:pPr>";
  std::vector<const model::Run*> kept;
  // The test looks at the text alone, so a picture run must carry some text to be kept.
  for (auto& r : p.runs)
    if (!r.text.empty()) kept.push_back(&r);
  // Runs with equal links go into one hyperlink, so a link with a bold word inside stays a single
  // link. The inner loop takes at least run i, so the outer one always advances.
  for (size_t i = 0; i < kept.size();) {
    size_t j = i;
    const auto& link = kept[i]->marks.link;
    std::string runs;
    while (j < kept.size() && kept[j]->marks.link == link) {
      model::Marks m = kept[j]->marks;
      // Bold is set on the copy, so the document's own marks stay as they were.
      if (force_bold) m.bold = true;
      std::string props = rpr(m);
      runs += kept[j]->img ? picture(*kept[j], props) : text_runs(kept[j]->text, props);
      ++j;
    }
    // "#top" becomes an internal anchor named "top". Other links, a lone "#" included, go through
    // an external relationship.
    if (!link) {
      out += runs;
    } else if (link->size() > 1 && (*link)[0] == '#') {
      out += "<w:hyperlink w:anchor=\"" + xml::escape(link->substr(1)) + "\">" + runs + "</w:hyperlink>";
    } else {
      out += "<w:hyperlink r:id=\"" + rel(kHyperlinkRel, *link, true) + "\">" + runs + "</w:hyperlink>";
    }
    i = j;
  }
  return out + "</w:p>";
}

}  // namespace docx
