/*
 * Computes capped doubling and draws full-jitter waits from the seeded 64-bit generator.
 */
#include "harvest/backoff.h"

#include <algorithm>

std::chrono::milliseconds Doubled(std::chrono::milliseconds first, int times,
                                  std::chrono::milliseconds longest) {
  // Doubling stops at the ceiling, so no count of times can overflow.
  std::chrono::milliseconds wait = first;
  for (int i = 0; i < times && wait < longest; ++i) wait *= 2;
  return std::min(wait, longest);
}

std::chrono::milliseconds FullJitter::Bound(int k) {
  // A k below 1 counts as 1, so the bound is 2 s for k = 1 and 32 s for k = 5. From k = 6 on it is
  // 60 s, because 64 s is capped.
  return Doubled(std::chrono::seconds(1), std::max(k, 1), kLongestBackoff);
}

std::chrono::milliseconds FullJitter::WaitAfter(int k) {
  std::uniform_int_distribution<std::chrono::milliseconds::rep> pick(0, Bound(k).count());
  return std::chrono::milliseconds(pick(random_));
}
