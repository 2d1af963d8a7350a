/*
 * Tells picture formats apart by their leading bytes alone. The four web formats are tested first,
 * and the two wider lookups build on that answer before trying formats of their own.
 */
#include "doc-core/image_type.h"

namespace image_type {

const char* web_ext(std::string_view b) {
  if (b.size() >= 4 && b.starts_with("\x89PNG")) return "png";
  if (b.size() >= 2 && b.starts_with("\xFF\xD8")) return "jpeg";
  if (b.starts_with("GIF8")) return "gif";
  // RIFF is a container that other formats share, so the tag at byte 8 decides.
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return "webp";
  return nullptr;
}

namespace {

bool is_tiff(std::string_view b) {
  return b.starts_with(std::string_view("II*\0", 4)) || b.starts_with(std::string_view("MM\0*", 4));
}

}  // namespace

const char* decoded_ext(std::string_view b) {
  if (const char* ext = web_ext(b)) return ext;
  return is_tiff(b) ? "tiff" : nullptr;
}

std::string_view media_type(std::string_view b) {
  if (const char* ext = web_ext(b)) {
    std::string_view e = ext;
    if (e == "png") return "image/png";
    if (e == "jpeg") return "image/jpeg";
    if (e == "gif") return "image/gif";
    return "image/webp";
  }
  if (b.starts_with("BM")) return "image/bmp";
  if (is_tiff(b)) return "image/tiff";
  // The explicit length keeps the zero bytes in the signature: read as a plain C string it would
  // be empty and match every input.
  if (b.starts_with(std::string_view("\0\0\1\0", 4))) return "image/vnd.microsoft.icon";
  // An SVG drawing is text: its root element follows an optional declaration and comments.
  std::string_view head = b.substr(0, 1024);
  if (head.find("<svg") != std::string_view::npos) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace image_type
