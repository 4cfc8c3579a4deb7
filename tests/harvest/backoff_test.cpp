// The full-jitter schedule of the waits between tries.
#include "harvest/backoff.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Doubled, DoublesUpToTheCeilingWithoutOverflow) {
  static const struct {
    milliseconds first;
    int times;
    milliseconds longest;
    milliseconds doubled;
  } cases[] = {
      {seconds(1), 0, seconds(60), seconds(1)},        {seconds(1), -3, seconds(60), seconds(1)},
      {seconds(1), 5, seconds(60), seconds(32)},       {seconds(1), 6, seconds(60), seconds(60)},
      {seconds(1), 1000000, seconds(60), seconds(60)}, {seconds(90), 1, seconds(60), seconds(60)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Doubled(c.first, c.times, c.longest), c.doubled) << "times=" << c.times;
  }
}

TEST(FullJitter, WaitsStayUnderTheDoublingBoundAndFollowTheSeed) {
  static const struct {
    int k;
    milliseconds bound;
  } bounds[] = {{0, seconds(2)},  {1, seconds(2)},  {2, seconds(4)},   {3, seconds(8)},
                {5, seconds(32)}, {6, seconds(60)}, {20, seconds(60)}, {1000, seconds(60)}};
  for (const auto& b : bounds) EXPECT_EQ(FullJitter::Bound(b.k), b.bound) << "k=" << b.k;

  FullJitter a(42), again(42), other(43);
  std::vector<milliseconds> first, second, third;
  for (int round = 0; round < 200; ++round) {
    const int k = 1 + round % 7;
    first.push_back(a.WaitAfter(k));
    second.push_back(again.WaitAfter(k));
    third.push_back(other.WaitAfter(k));
    EXPECT_GE(first.back(), milliseconds(0)) << "round " << round;
    EXPECT_LE(first.back(), FullJitter::Bound(k)) << "round " << round;
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
  // Spread over the whole range, not bunched at one end.
  const auto [low, high] = std::minmax_element(first.begin(), first.begin() + 7 * 20);
  EXPECT_LT(*low, milliseconds(500));
  EXPECT_GT(*high, seconds(10));
}

}  // namespace
