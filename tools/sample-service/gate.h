// The sample service's stand-ins for a strict, unreliable service, decided
// before each answer: a per-client-address limit (--limit R, a token bucket
// of R requests a second with a burst of R / 10, at least 1, answering 429
// with Retry-After) and a flaky share (--flaky P: a share P of answers are a
// 503 or a connection reset, chosen by a seeded sequence, so a run with the
// same seed and the same requests fails the same ones).
//
// Thread-safe: the service's threads share one gate.
#ifndef RUZIDUZ_TOOLS_SAMPLE_SERVICE_GATE_H_
#define RUZIDUZ_TOOLS_SAMPLE_SERVICE_GATE_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class Gate {
 public:
  enum class Verdict { kServe, kRefuse, kUnavailable, kReset };
  struct Decision {
    Verdict verdict = Verdict::kServe;
    int retryAfterSeconds = 0;  // with kRefuse: when a request will be let through
  };

  // limit: requests a second per client address, 0 for none; flaky: 0..1.
  Gate(double limit, double flaky, std::uint64_t seed);

  // The fate of a request from client address `client` arriving at now. The
  // limit is looked at first: a refused request does not draw on the flaky
  // sequence.
  Decision Decide(const std::string& client, std::chrono::steady_clock::time_point now);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point updated;
  };

  const double limit_;
  const double burst_;
  const double flaky_;
  const std::uint64_t seed_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
  std::uint64_t answers_ = 0;
};

#endif  // RUZIDUZ_TOOLS_SAMPLE_SERVICE_GATE_H_
