#pragma once
// SipHash, for hash keys that must not collide by accident: page layout caches and citation
// signatures, and the store's identifiers.
#include <cstddef>
#include <cstdint>

namespace base {

// SipHash with c compression and d finalisation rounds.
uint64_t siphash(const void* data, std::size_t len, uint64_t k0, uint64_t k1, int c_rounds, int d_rounds);
uint64_t siphash13(const void* data, std::size_t len, uint64_t k0 = 0, uint64_t k1 = 0);

}  // namespace base
