#include "base/prefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace {

std::vector<unsigned char> pattern(std::size_t n) {
  std::vector<unsigned char> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + 3);
  return v;
}

}  // namespace

// Whatever part of a buffer is given its pages, on however many threads, its bytes stay as they
// were, and so do the bytes beside it.
TEST(Prefault, BytesStayAsTheyWere) {
  constexpr std::size_t kSize = 3 << 20;
  const std::vector<unsigned char> expected = pattern(kSize);
  struct Case {
    std::size_t from, n, parts;
  } cases[] = {{0, kSize, 4}, {1, kSize - 2, 3}, {4095, 4097, 2}, {100, 0, 4}, {100, 10, 4}, {5000, kSize / 2, 1}};
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = expected;
    base::prefault(bytes.data() + c.from, c.n, c.parts);
    EXPECT_EQ(bytes, expected) << c.from << " " << c.n;
  }
  // Fresh memory reads as zeros after.
  auto fresh = std::make_unique<unsigned char[]>(kSize);
  base::prefault(fresh.get(), kSize, 4);
  for (std::size_t i = 0; i < kSize; i += 4096) ASSERT_EQ(fresh[i], 0) << i;
}

// Pages handed out ahead while the owner writes, and the owner done before its threads have
// started: the writes stand and the memory may go at once.
TEST(Prefault, AheadGivesWayToTheWriterAndItsEnd) {
  constexpr std::size_t kSize = 2 << 20;
  for (int round = 0; round < 50; ++round) {
    auto bytes = std::make_unique<unsigned char[]>(kSize);
    {
      base::PrefaultAhead ahead(bytes.get(), kSize, 3);
      if (round % 2)
        for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<unsigned char>(i);
    }
    if (round % 2) {
      for (std::size_t i = 0; i < kSize; i += 4093) ASSERT_EQ(bytes[i], static_cast<unsigned char>(i)) << round;
    }
  }
}
