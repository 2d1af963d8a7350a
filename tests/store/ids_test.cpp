/*
 * Exercises id generation, the keyed hash and millisecond timestamp text by calling the store's
 * free functions, with no database opened. The id tests gather results in a set, so a repeated id
 * shows as a set smaller than the number of calls. The timestamp tests compare exact text, and the
 * last one relies on text order following time order.
 */
#include "store/ids.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

bool is_id(const std::string& s) {
  if (s.size() != 12) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

TEST(Ids, ManyCallsGiveDistinctTwelveDigitHexIds) {
  std::set<std::string> seen;
  for (int i = 0; i < 100000; ++i) {
    std::string id = store::new_id();
    ASSERT_TRUE(is_id(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100000u);
}

TEST(Ids, CallsFromSeveralThreadsStayDistinct) {
  // Sized before the threads start, so each lambda's reference stays valid and each thread appends
  // to a vector of its own without a lock.
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (auto& g : got)
    threads.emplace_back([&g] {
      for (int i = 0; i < 5000; ++i) g.push_back(store::new_id());
    });
  for (auto& t : threads) t.join();
  std::set<std::string> seen;
  for (auto& g : got) seen.insert(g.begin(), g.end());
  EXPECT_EQ(seen.size(), 20000u);
}

TEST(Ids, SipHashDependsOnBothKeysAndEveryByte) {
  const unsigned char msg[24] = {1, 2, 3};
  unsigned char other[24] = {1, 2, 3};
  // Byte 23 is the last of the message, so a hash that stopped short of the end would give both
  // buffers the same value.
  other[23] = 1;
  uint64_t h = store::siphash13(1, 2, msg, 24);
  EXPECT_EQ(h, store::siphash13(1, 2, msg, 24));
  EXPECT_NE(h, store::siphash13(2, 2, msg, 24));
  EXPECT_NE(h, store::siphash13(1, 3, msg, 24));
  EXPECT_NE(h, store::siphash13(1, 2, other, 24));
}

struct TimeCase {
  uint64_t millis;
  const char* text;
};

TEST(Timestamps, CivilDatesAcrossYearAndLeapBoundaries) {
  // The 2100 case takes midnight on 28 February and adds one day, 86400000 ms, which has to land
  // on 1 March.
  const TimeCase cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {946684799999, "1999-12-31T23:59:59.999Z"},  // last millisecond of a year
      {946684800000, "2000-01-01T00:00:00.000Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},              // 2000 is a leap year
      {4107456000000 + 86400000, "2100-03-01T00:00:00.000Z"},  // 2100 is not
      {1709210096789, "2024-02-29T12:34:56.789Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {253402300800000, "10000-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(store::timestamp_of_millis(c.millis), c.text) << c.millis;
}

TEST(Timestamps, ClockBeforeTheEpochGivesTheEpoch) {
  using namespace std::chrono;
  EXPECT_EQ(store::timestamp_of(system_clock::time_point(-seconds(5))), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(store::timestamp_of(system_clock::time_point(milliseconds(1500))), "1970-01-01T00:00:01.500Z");
}

TEST(Timestamps, NowHasTheFixedWidthFormAndOrdersAsText) {
  std::string a = store::now();
  // The text resolves to milliseconds, so without a pause both calls could give equal text and the
  // strict comparison would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  std::string b = store::now();
  ASSERT_EQ(a.size(), 24u);
  EXPECT_EQ(a[4], '-');
  EXPECT_EQ(a[10], 'T');
  EXPECT_EQ(a[19], '.');
  EXPECT_EQ(a.back(), 'Z');
  EXPECT_LT(a, b);
}

}  // namespace
