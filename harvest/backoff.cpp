#include "harvest/backoff.h"

#include <algorithm>

std::chrono::milliseconds FullJitter::Bound(int k) {
  // 2^6 s is already past the 60 s ceiling, so larger k need no shift.
  const int exponent = std::clamp(k, 1, 6);
  return std::min<std::chrono::milliseconds>(std::chrono::seconds(1) * (1 << exponent),
                                             kLongestBackoff);
}

std::chrono::milliseconds FullJitter::WaitAfter(int k) {
  std::uniform_int_distribution<std::chrono::milliseconds::rep> pick(0, Bound(k).count());
  return std::chrono::milliseconds(pick(random_));
}
