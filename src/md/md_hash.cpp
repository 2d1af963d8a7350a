/*
 * Appends each field's bytes to one buffer that finish hashes, so the order of the calls matters
 * as much as the values. Calls can be chained.
 */
#include "md/md_hash.h"

#include <cstring>

namespace md {

Digest& Digest::text(std::string_view s) {
  buf_.append(s);
  buf_.push_back(static_cast<char>(0xFF));
  return *this;
}

Digest& Digest::u64(uint64_t v) {
  for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return *this;
}

Digest& Digest::flag(bool b) {
  buf_.push_back(b ? 1 : 0);
  return *this;
}

Digest& Digest::f32(float f) {
  char b[4];
  std::memcpy(b, &f, 4);
  buf_.append(b, 4);
  return *this;
}

}  // namespace md
