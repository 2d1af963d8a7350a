/*
 * Writes a document as a complete HTML page, first replacing each picture source found in `images`
 * with a base64 data address in a copy of the document, so the caller's document stays unchanged.
 */
#include "doc-core/html_page.h"

#include "doc-core/base64.h"
#include "doc-core/html_write.h"
#include "doc-core/image_type.h"

namespace html {

namespace {

// A picture the page carries: its file as a data address.
void inline_images(model::Para& p, const std::map<std::string, std::string>& images) {
  // A source that is not a key of the map keeps its address as it is.
  for (model::Run& r : p.runs)
    if (r.img)
      if (auto it = images.find(r.img->src); it != images.end())
        r.img->src =
            "data:" + std::string(image_type::media_type(it->second)) + ";base64," + base64::encode(it->second);
}

}  // namespace

std::string to_page(const model::Doc& doc, const std::map<std::string, std::string>& images) {
  std::string out = head_line(doc);
  out += "\n<!doctype html><html><head><meta charset=\"utf-8\"><title>";
  out += esc_text(doc.title);
  out += "</title></head><body>\n";
  if (images.empty()) {
    out += to_body(doc);
  } else {
    // The copy is made only when there are pictures to put in, since inline_images overwrites
    // `src` in place.
    model::Doc page = doc;
    for (model::Block& b : page.blocks) {
      if (model::Para* p = b.as_para()) inline_images(*p, images);
      if (model::Table* t = b.as_table())
        for (auto& row : t->rows)
          for (model::Cell& c : row) inline_images(c.para, images);
    }
    out += to_body(page);
  }
  out += "\n</body></html>\n";
  return out;
}

}  // namespace html
