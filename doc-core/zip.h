#pragma once
// The ZIP container of Word packages: one disk, no encryption, no ZIP64, methods stored and
// deflated. Works on whole packages held in memory.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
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

// What the reads of one package have used so far: the inflate budget left and the byte ranges
// of the entries already read. Reads that share one stay inside one budget together and never
// read the same bytes twice.
struct Budget {
  size_t left = kTotalLimit;
  std::vector<std::pair<size_t, size_t>> taken;
};

struct ReadOptions {
  // Entries whose name this refuses are left out without being inflated; empty takes all.
  std::function<bool(std::string_view)> wanted;
  size_t total_limit = kTotalLimit;  // the budget of a read that shares none
  Budget* budget = nullptr;          // shared with other reads of the same package
};

Result<std::vector<Entry>> read(std::string_view bytes, const ReadOptions& opts = {});
// Fails only past the format's limits (4 GiB, 65,535 entries, names of 64 KiB).
Result<std::string> write(const std::vector<Entry>& entries);

uint32_t crc32(std::string_view data);

}  // namespace zip
