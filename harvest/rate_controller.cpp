#include "harvest/rate_controller.h"

#include <algorithm>

namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

// What a cut keeps of the accepted pace: just under what the service took.
constexpr double kCut = 0.9;
// The fast rise before the limit is known.
constexpr double kFastRise = 1.5;
constexpr auto kStep = milliseconds(250);
// Additive rise each step after the second cut: a fiftieth of the cut pace
// a second, and at least half a request a second, so the run stays near the
// limit for several seconds between refusals, each of which costs a pause.
constexpr double kRiseShare = 0.02 * 0.25;
constexpr double kLeastRise = 0.5 * 0.25;
// A refusal with nothing accepted yet to go by starts from one a second.
constexpr double kUnknownPace = 1.0;
constexpr auto kWindow = std::chrono::seconds(1);
// Never slower than one request in ten seconds.
constexpr double kSlowest = 0.1;

}  // namespace

RateController::RateController(double ceiling)
    : ceiling_(std::max(ceiling, 0.0)), rate_(ceiling_) {}

FetchClock::time_point RateController::NextStart(FetchClock::time_point now) const {
  FetchClock::time_point next = std::max(now, pausedUntil_);
  if (rate_ > 0 && started_) {
    const auto gap =
        std::chrono::duration_cast<FetchClock::duration>(duration<double>(1.0 / rate_));
    next = std::max(next, lastStart_ + gap);
  }
  return next;
}

void RateController::OnStart(FetchClock::time_point now) {
  Grow(now);
  if (rate_ > 0 && started_) {
    const auto gap =
        std::chrono::duration_cast<FetchClock::duration>(duration<double>(1.0 / rate_));
    // A start on its slot (or a little late, as a caller wakes up late)
    // counts from the slot, so late wake-ups do not lower the pace; one
    // after an idle spell starts afresh.
    const FetchClock::time_point slot = std::max(lastStart_ + gap, pausedUntil_);
    if (now - slot < gap) {
      lastStart_ = std::max(slot, now - gap / 2);
      paceBound_ = true;
      return;
    }
  }
  lastStart_ = now;
  started_ = true;
}

void RateController::OnAccepted(FetchClock::time_point now) {
  accepted_.push_back(now);
  while (!accepted_.empty() && accepted_.front() <= now - kWindow) accepted_.pop_front();
  Grow(now);
}

void RateController::OnRefusal(FetchClock::time_point now, FetchClock::time_point startedAt) {
  if (cuts_ > 0 && startedAt < lastCut_) return;
  while (!accepted_.empty() && accepted_.front() <= now - kWindow) accepted_.pop_front();
  const double seen = static_cast<double>(accepted_.size());
  double base = std::max(seen, lastGoodRate_);
  if (base == 0) base = kUnknownPace;
  double next = kCut * base;
  if (rate_ > 0) next = std::min(next, kCut * rate_);
  next = std::max(next, kSlowest);
  if (ceiling_ > 0) next = std::min(next, ceiling_);
  rate_ = next;
  lastGoodRate_ = next;
  ++cuts_;
  if (cuts_ >= 2) risePerStep_ = std::max(kLeastRise, kRiseShare * next);
  lastCut_ = now;
  lastChange_ = now;
  paceBound_ = false;
}

void RateController::PauseUntil(FetchClock::time_point until) {
  pausedUntil_ = std::max(pausedUntil_, until);
}

void RateController::Grow(FetchClock::time_point now) {
  // Only a pace that held requests back has been tried: one the jobs never
  // reached proves nothing about the service.
  if (rate_ == 0 || cuts_ == 0 || !paceBound_) return;
  // Time spent paused is no evidence that the pace is safe.
  const FetchClock::time_point from = std::max(lastChange_, pausedUntil_);
  if (now - from < kStep) return;
  // Every whole step since the last change counts, so a slow pace after a
  // long wait catches up at once; at most a minute's worth.
  const auto steps = std::min<long long>((now - from) / kStep, 240);
  lastGoodRate_ = rate_;
  for (long long i = 0; i < steps && (ceiling_ == 0 || rate_ < ceiling_); ++i) {
    rate_ = cuts_ >= 2 ? rate_ + risePerStep_ : rate_ * kFastRise;
  }
  if (ceiling_ > 0) rate_ = std::min(rate_, ceiling_);
  lastChange_ = now;
  paceBound_ = false;
}
