#pragma once
// The ZIP container of Word packages: one disk, no encryption, no ZIP64, methods stored and
// deflated. Works on whole packages held in memory.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-core/result.h"

namespace zip {

struct Entry {
  std::string name;
  std::string data;  // uncompressed bytes
  bool operator==(const Entry&) const = default;
};

inline constexpr size_t kEntryLimit = 64u << 20;   // inflated size of one entry
inline constexpr size_t kTotalLimit = 256u << 20;  // inflated size of all entries together
inline constexpr size_t kMaxEntries = 10000;

struct ReadOptions {
  // Entries whose name this refuses are left out without being inflated; empty takes all.
  std::function<bool(std::string_view)> wanted;
  size_t total_limit = kTotalLimit;
};

Result<std::vector<Entry>> read(std::string_view bytes, const ReadOptions& opts = {});
// Fails only past the format's limits (4 GiB, 65,535 entries, names of 64 KiB).
Result<std::string> write(const std::vector<Entry>& entries);

uint32_t crc32(std::string_view data);

}  // namespace zip
