// Feeds the picture header reader (type sniffing and pixel size) any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "md/md_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  (void)md::media::sniff(bytes);
  if (auto sz = md::media::header_size(bytes)) (void)md::media::fit_size(sz->w, sz->h);
  return 0;
}
