#include "views/doc_images.h"

#include "doc-core/utf8.h"

#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "base/tr.h"
#include "platform/dialogs.h"
#include "store/store.h"
#include "views/decode_image.h"

namespace views {
namespace {

// The largest image file an insertion reads.
constexpr uint64_t kImageFileLimit = 64ull << 20;

}  // namespace

std::string image_source(const DocView& doc, const std::string& name, const std::vector<uint8_t>& bytes) {
  for (const auto& [src, held] : doc.image_files())
    if (held == bytes) return src;
  const std::string base = "docx-media:";
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? std::string() : name.substr(stem.size());
  std::string src = base + name;
  for (int n = 2; doc.image_files().count(src) || doc.image_pixels().count(src); ++n)
    src = base + stem + "-" + std::to_string(n) + ext;
  return src;
}

bool add_image(DocView& doc, Store& store, const std::string& item_id, const std::string& src,
               std::vector<uint8_t> bytes, const render::ImageDecoder* decoder) {
  std::optional<shell::Image> pixels = decoder ? shell::decode_image(*decoder, bytes) : std::nullopt;
  if (!pixels) return false;
  if (!item_id.empty()) store.put_image(item_id, src, bytes);
  doc.images.insert_or_assign(src, std::move(*pixels));
  doc.image_bytes.insert_or_assign(src, std::move(bytes));
  return true;
}

void load_images(DocView& doc, Store& store, const std::string& item_id, const render::ImageDecoder* decoder) {
  if (!decoder) return;
  for (store::ItemImage& im : store.images(item_id)) {
    // An image that does not decode (kept from an imported Word file) still goes back into a
    // Word export.
    if (std::optional<shell::Image> pixels = shell::decode_image(*decoder, im.bytes))
      doc.images.insert_or_assign(im.src, std::move(*pixels));
    doc.image_bytes.insert_or_assign(std::move(im.src), std::move(im.bytes));
  }
}

bool DocView::adopt_media(ViewCtx& ctx, const std::string& key, std::vector<uint8_t> bytes) {
  // Kept with the item as inserted images are, so a restart and a later Word export still have
  // it; one that does not decode keeps its bytes only.
  if (!ctx.id.empty()) ctx.store.put_image(ctx.id, key, bytes);
  if (std::optional<shell::Image> pixels = ctx.decoder ? shell::decode_image(*ctx.decoder, bytes) : std::nullopt)
    images.insert_or_assign(key, std::move(*pixels));
  image_bytes.insert_or_assign(key, std::move(bytes));
  return true;
}

void insert_image(DocView& doc, ViewCtx& ctx) {
  // A document in viewing mode takes no image, so none is asked for.
  if (doc.ed.read_only || !ctx.dialogs) return;
  std::optional<std::string> path = ctx.dialogs->open_file(
      "", {platform::FileFilter{std::string(tr("Ảnh", "Images")), {"png", "jpg", "jpeg", "gif", "webp"}}});
  if (!path) return;
  std::optional<std::vector<uint8_t>> bytes = shell::read_regular_file(*path, kImageFileLimit);
  if (!bytes) return;
  std::string name = std::filesystem::path(*path).filename().string();
  if (name.empty() || !utf8::valid(name)) name = "image.png";
  const std::string src = image_source(doc, name, *bytes);
  if (!add_image(doc, ctx.store, ctx.id, src, std::move(*bytes), ctx.decoder)) return;
  doc.ed.insert_image(src, name, std::nullopt);
}

}  // namespace views
