// The chunked block sequence of undo steps: random replacements give the same sequence as a plain
// vector, copies keep what they held when the original changes later, and the shared ends found
// by pointer match a plain comparison.
#include "doc-core/block_seq.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using editor::BlockPtr;
using editor::BlockSeq;

std::vector<BlockPtr> as_vector(const BlockSeq& s) { return {s.begin(), s.end()}; }

BlockPtr block() { return std::make_shared<const model::Block>(model::Para{}); }

TEST(BlockSeq, RandomReplacementsMatchAVectorAndLeaveCopiesAlone) {
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  for (std::size_t start : {0u, 1u, 200u, 3000u}) {
    std::vector<BlockPtr> want;
    for (std::size_t i = 0; i < start; ++i) want.push_back(block());
    BlockSeq seq(want);
    std::vector<std::pair<BlockSeq, std::vector<BlockPtr>>> copies;
    for (int step = 0; step < 400; ++step) {
      const std::size_t pos = pick(want.size());
      // Mostly small edits, sometimes a long stretch removed or added.
      const std::size_t count = pick(step % 17 == 0 ? want.size() - pos : std::min<std::size_t>(3, want.size() - pos));
      std::vector<BlockPtr> with(pick(step % 13 == 0 ? 300 : 3));
      for (BlockPtr& p : with) p = block();
      if (step % 10 == 0) copies.emplace_back(seq, want);
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(pos),
                 want.begin() + static_cast<std::ptrdiff_t>(pos + count));
      want.insert(want.begin() + static_cast<std::ptrdiff_t>(pos), with.begin(), with.end());
      seq.replace(pos, count, with);
      ASSERT_EQ(seq.size(), want.size()) << "step " << step;
      ASSERT_EQ(as_vector(seq), want) << "step " << step;
      for (std::size_t i = 0; i < want.size(); i += 1 + want.size() / 50) ASSERT_EQ(seq[i], want[i]) << "step " << step;
    }
    for (const auto& [copy, held] : copies) ASSERT_EQ(as_vector(copy), held);
  }
}

TEST(BlockSeq, SharedEndsAreCountedByPointer) {
  std::vector<BlockPtr> base;
  for (int i = 0; i < 1000; ++i) base.push_back(block());
  const BlockSeq a(base);
  struct Case {
    std::size_t pos, count, added, limit;
  };
  // Edits in the first chunk, the middle, the last, at both ends; a limit below the shared tail.
  for (const Case c : {Case{3, 1, 1, 1000}, Case{500, 0, 2, 1000}, Case{990, 10, 0, 1000}, Case{0, 1000, 5, 1000},
                       Case{700, 2, 2, 100}, Case{0, 0, 0, 1000}}) {
    BlockSeq b = a;
    std::vector<BlockPtr> want = base, with(c.added);
    for (BlockPtr& p : with) p = block();
    b.replace(c.pos, c.count, with);
    want.erase(want.begin() + static_cast<std::ptrdiff_t>(c.pos),
               want.begin() + static_cast<std::ptrdiff_t>(c.pos + c.count));
    want.insert(want.begin() + static_cast<std::ptrdiff_t>(c.pos), with.begin(), with.end());
    std::size_t pre = 0, suf = 0;
    while (pre < base.size() && pre < want.size() && base[pre] == want[pre]) ++pre;
    const std::size_t room = std::min({base.size(), want.size()}) - pre;
    while (suf < room && base[base.size() - 1 - suf] == want[want.size() - 1 - suf]) ++suf;
    EXPECT_EQ(a.same_prefix(b), pre) << c.pos;
    EXPECT_EQ(b.same_prefix(a), pre) << c.pos;
    EXPECT_EQ(a.same_suffix(b, std::min(room, c.limit)), std::min(suf, c.limit)) << c.pos;
    EXPECT_EQ(b.same_suffix(a, std::min(room, c.limit)), std::min(suf, c.limit)) << c.pos;
  }
}

}  // namespace
