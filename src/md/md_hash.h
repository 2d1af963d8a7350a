#pragma once
// SipHash-1-3 (keys zero unless given) and a digest of typed fields built on it, used for
// the layout cache keys and citation signatures of pages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace md {

// SipHash with c compression and d finalisation rounds.
uint64_t siphash(const void* data, std::size_t len, uint64_t k0, uint64_t k1, int c_rounds, int d_rounds);
uint64_t siphash13(const void* data, std::size_t len, uint64_t k0 = 0, uint64_t k1 = 0);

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
