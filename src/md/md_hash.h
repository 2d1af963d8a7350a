#pragma once
// A digest of typed fields on SipHash-1-3 (keys zero unless given), used for
// the layout cache keys and citation signatures of pages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/siphash.h"

namespace md {

using base::siphash;
using base::siphash13;

// Fields in order: a text is its bytes then 0xFF, an integer 8 little-endian bytes, a flag
// one byte, a float its 4 bytes.
class Digest {
 public:
  Digest& text(std::string_view s);
  Digest& u64(uint64_t v);
  Digest& flag(bool b);
  Digest& f32(float f);
  uint64_t finish() const { return siphash13(buf_.data(), buf_.size()); }

 private:
  std::string buf_;
};

}  // namespace md
