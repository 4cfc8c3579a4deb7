/*
 * Decides each request's fate in two stages under one mutex. The first is a per-client token
 * bucket kept in buckets_. The second is a seeded pseudo-random draw indexed by answers_. Because
 * both sit behind the same lock, the buckets and the counter stay consistent when the service's
 * threads call Decide at once.
 */
#include "tools/sample-service/gate.h"

#include <algorithm>
#include <cmath>

namespace {

// splitmix64: a well-mixed 64-bit value for each position of the sequence.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

Gate::Gate(double limit, double flaky, std::uint64_t seed)
    : limit_(limit), burst_(std::max(1.0, limit / 10)), flaky_(flaky), seed_(seed) {}

Gate::Decision Gate::Decide(const std::string& client, std::chrono::steady_clock::time_point now) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (limit_ > 0) {
    // A client seen for the first time starts with a full bucket, so its first burst_ requests
    // pass at once.
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& bucket = it->second;
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // Refills at limit_ tokens a second, capped at burst_. Example: limit 20, burst 2, 0.2 tokens
    // left and 0.03 s elapsed gives 0.2 + 0.6 = 0.8 tokens, which is refused.
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed * limit_);
    bucket.updated = now;
    if (bucket.tokens < 1) {
      // Continuing the example: (1 - 0.8) / 20 = 0.01 s, which ceil turns into a Retry-After of 1
      // second.
      const double wait = (1 - bucket.tokens) / limit_;
      return {Verdict::kRefuse, std::max(1, static_cast<int>(std::ceil(wait)))};
    }
    bucket.tokens -= 1;
  }
  if (flaky_ > 0) {
    // answers_ advances only for requests that got past the limit. So with the same seed, the nth
    // admitted request always gets the same draw.
    const std::uint64_t draw = Mix(seed_ ^ Mix(answers_++));
    // The top 53 bits as a fraction in [0, 1); the lowest bit picks the kind.
    const double share = static_cast<double>(draw >> 11) / 9007199254740992.0;
    if (share < flaky_) return {(draw & 1) ? Verdict::kReset : Verdict::kUnavailable, 0};
  }
  return {};
}
