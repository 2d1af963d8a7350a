/*
 * Computes SipHash with a chosen number of rounds. Each whole 8-byte word is mixed into the
 * four-word state, then a last word made of the leftover bytes and the length, and the
 * finalisation rounds follow.
 */
#include "base/siphash.h"

namespace base {

namespace {

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
  uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

// Building the word bytewise gives the same value on every byte order and needs no alignment. n
// may be 0 to 8.
inline uint64_t load_le(const unsigned char* p, std::size_t n) {
  uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

uint64_t siphash(const void* data, std::size_t len, uint64_t k0, uint64_t k1, int c_rounds, int d_rounds) {
  const auto* p = static_cast<const unsigned char*>(data);
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  // For 13 bytes `full` is 8: one whole word, with 5 bytes left over.
  std::size_t full = len & ~std::size_t{7};
  for (std::size_t i = 0; i < full; i += 8) {
    uint64_t m = load_le(p + i, 8);
    s.v3 ^= m;
    for (int r = 0; r < c_rounds; ++r) s.round();
    s.v0 ^= m;
  }
  // The length's low byte takes the top byte; at most 7 leftover bytes fill the rest, so they
  // never overlap.
  uint64_t b = static_cast<uint64_t>(len & 0xff) << 56;
  b |= load_le(p + full, len - full);
  s.v3 ^= b;
  for (int r = 0; r < c_rounds; ++r) s.round();
  s.v0 ^= b;
  s.v2 ^= 0xff;
  for (int r = 0; r < d_rounds; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

uint64_t siphash13(const void* data, std::size_t len, uint64_t k0, uint64_t k1) {
  return siphash(data, len, k0, k1, 1, 3);
}

}  // namespace base
