// The wait between two tries of one page: "full jitter", a random time in
// [0, min(60 s, 1 s x 2^k)] before try k + 1, so that pages refused together
// do not all come back together. The random source is seeded once, so a
// run's waits follow from its seed. Not thread-safe.
#ifndef RUZIDUZ_HARVEST_BACKOFF_H_
#define RUZIDUZ_HARVEST_BACKOFF_H_

#include <chrono>
#include <cstdint>
#include <random>

inline constexpr std::chrono::milliseconds kLongestBackoff = std::chrono::seconds(60);

// first doubled times times, but never past longest: the ceiling of every
// wait that grows with each failure in a row (the wait between tries, a
// proxy's rest). times of 0 or less gives first.
std::chrono::milliseconds Doubled(std::chrono::milliseconds first, int times,
                                  std::chrono::milliseconds longest);

class FullJitter {
 public:
  explicit FullJitter(std::uint64_t seed) : random_(seed) {}

  // The wait before try k + 1, after k tries (k of 1 or more; a smaller k
  // counts as 1), to the millisecond.
  std::chrono::milliseconds WaitAfter(int k);

  // The longest WaitAfter(k) can give.
  static std::chrono::milliseconds Bound(int k);

 private:
  std::mt19937_64 random_;
};

#endif  // RUZIDUZ_HARVEST_BACKOFF_H_
