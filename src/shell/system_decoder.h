#pragma once
// The platform's image decoder, which the shell hands to pages and views.
#include <cstdint>
#include <optional>
#include <span>

#include "render/image_decoder.h"
#include "views/decode_image.h"

namespace shell {

render::ImageDecoder system_image_decoder();
// The same decoder handing over rows as they are decoded.
render::RowDecoder system_row_decoder();

// Image file bytes to pixels through the platform's decoder.
std::optional<Image> decode_image(std::span<const uint8_t> bytes);

}  // namespace shell
