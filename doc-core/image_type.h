#pragma once
// What kind of picture a file holds, told by its first bytes.
#include <string_view>

namespace image_type {

// "png", "jpeg", "gif" or "webp" (the formats a Word package carries), or nullptr.
const char* web_ext(std::string_view bytes);
// "png", "jpeg", "gif", "webp" or "tiff" (the formats the program decodes), or nullptr.
const char* decoded_ext(std::string_view bytes);
// The media type of a picture file ("image/png" ...), "application/octet-stream" when its
// format is not known.
std::string_view media_type(std::string_view bytes);

}  // namespace image_type
