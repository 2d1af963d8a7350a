/*
 * Keeps a document's pictures under source names, in two maps with the same keys: decoded pixels
 * and the original bytes. image_source picks the name, giving back the one in use when the same
 * bytes are already held; add_image then fills both maps and the store, and load_images refills
 * the maps from the store. Bytes that do not decode are left out of both.
 */
#include "shell/doc_images.h"

#include "shell/decode_image.h"
#include "store/store.h"

namespace shell {

std::string image_source(const views::DocView& doc, const std::string& name, const std::vector<uint8_t>& bytes) {
  for (const auto& [src, held] : doc.image_bytes)
    if (held == bytes) return src;
  const std::string base = "docx-media:";
  const size_t dot = name.rfind('.');
  // A dot in first place starts no extension: ".png" is all stem, "a.b.png" is "a.b" and ".png".
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? std::string() : name.substr(stem.size());
  std::string src = base + name;
  // With "a.png" taken, "a-2.png" is tried next, then "a-3.png".
  for (int n = 2; doc.image_bytes.count(src) || doc.images.count(src); ++n)
    src = base + stem + "-" + std::to_string(n) + ext;
  return src;
}

bool add_image(views::DocView& doc, Store& store, const std::string& item_id, const std::string& src,
               std::vector<uint8_t> bytes) {
  std::optional<Image> pixels = decode_image(bytes);
  if (!pixels) return false;
  if (!item_id.empty()) store.put_image(item_id, src, bytes);
  doc.images.insert_or_assign(src, std::move(*pixels));
  doc.image_bytes.insert_or_assign(src, std::move(bytes));
  return true;
}

void load_images(views::DocView& doc, Store& store, const std::string& item_id) {
  for (store::ItemImage& im : store.images(item_id)) {
    std::optional<Image> pixels = decode_image(im.bytes);
    if (!pixels) continue;
    doc.images.insert_or_assign(im.src, std::move(*pixels));
    doc.image_bytes.insert_or_assign(std::move(im.src), std::move(im.bytes));
  }
}

}  // namespace shell
