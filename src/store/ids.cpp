#include "store/ids.h"

#include <sys/random.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/siphash.h"

namespace store {
namespace {

uint64_t random_u64() {
  uint64_t v = 0;
  if (getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v)) return v;
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

// The two hash keys of this process. The first key moves on by one for every identifier, so no
// two identifiers of a run are hashed under the same keys.
struct Keys {
  std::atomic<uint64_t> k0{random_u64()};
  uint64_t k1 = random_u64();
};

Keys& keys() {
  static Keys k;
  return k;
}

std::atomic<uint64_t> counter{0};

void put_le(unsigned char* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

uint64_t siphash13(uint64_t k0, uint64_t k1, const unsigned char* data, size_t len) {
  return base::siphash13(data, len, k0, k1);
}

std::string new_id() {
  uint64_t n = counter.fetch_add(1);
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  unsigned __int128 nanos = ns > 0 ? static_cast<unsigned __int128>(ns) : 0;
  unsigned char msg[24];
  put_le(msg, n);
  put_le(msg + 8, static_cast<uint64_t>(nanos));
  put_le(msg + 16, static_cast<uint64_t>(nanos >> 64));
  Keys& k = keys();
  uint64_t k0 = k.k0.fetch_add(1);
  uint64_t h = siphash13(k0, k.k1, msg, sizeof msg) & 0xffffffffffffULL;
  char out[16];
  std::snprintf(out, sizeof out, "%012llx", static_cast<unsigned long long>(h));
  return out;
}

std::string timestamp_of_millis(uint64_t millis) {
  uint64_t secs = millis / 1000;
  unsigned ms = static_cast<unsigned>(millis % 1000);
  uint64_t days = secs / 86400;
  unsigned sod = static_cast<unsigned>(secs % 86400);
  // Civil date from a day count (H. Hinnant): day 0 of the shifted count is 0000-03-01.
  int64_t z = static_cast<int64_t>(days) + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char out[128];
  std::snprintf(out, sizeof out, "%04lld-%02lld-%02lldT%02u:%02u:%02u.%03uZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), sod / 3600, sod / 60 % 60, sod % 60, ms);
  return out;
}

std::string timestamp_of(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  // duration_cast truncates toward zero; a moment before the epoch counts as the epoch anyway.
  return timestamp_of_millis(ms > 0 ? static_cast<uint64_t>(ms) : 0);
}

std::string now() { return timestamp_of(std::chrono::system_clock::now()); }

}  // namespace store
