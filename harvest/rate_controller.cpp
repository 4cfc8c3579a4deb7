#include "harvest/rate_controller.h"

#include <algorithm>

namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

// What a cut keeps of the accepted pace: just under what the service took.
constexpr double kCut = 0.9;
// What a cut keeps of a pace refused with nothing to tell how far too fast.
constexpr double kHalve = 0.5;
// The fast rise while nothing tells where the limit lies.
constexpr double kFastRise = 1.5;
constexpr auto kStep = milliseconds(250);
// Additive rise each step after a cut, as shares of the pace last
// refused a second: 5% while below 95% of it, 0.2% above, and at least
// 0.02 requests a second (more would climb past a limit of one a second
// within seconds of each cut).
constexpr double kQuickShare = 0.05 * 0.25;
constexpr double kSlowShare = 0.002 * 0.25;
constexpr double kNear = 0.95;
constexpr double kLeastRise = 0.02 * 0.25;
constexpr auto kShortestSpan = milliseconds(100);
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
  if (!started_) firstStart_ = now;
  lastStart_ = now;
  started_ = true;
}

std::ptrdiff_t RateController::AcceptedSince(FetchClock::time_point from) const {
  return std::count_if(accepted_.begin(), accepted_.end(),
                       [&](FetchClock::time_point t) { return t >= from; });
}

double RateController::Seen(FetchClock::time_point now) {
  while (!accepted_.empty() && accepted_.front() <= now - kWindow) accepted_.pop_front();
  // Time paused accepted nothing, so it does not count: the span runs from
  // the run's start or the latest pause's end.
  const FetchClock::time_point from =
      pausedUntil_ <= now ? std::max(firstStart_, pausedUntil_) : firstStart_;
  const auto inSpan = AcceptedSince(from);
  // A tenth of a second at least, about the burst a limit lets through at
  // once, so a refusal on the first requests does not take those few for
  // the whole rate.
  const auto span = std::clamp<FetchClock::duration>(now - from, kShortestSpan, kWindow);
  return static_cast<double>(inSpan) / std::chrono::duration<double>(span).count();
}

void RateController::OnAccepted(FetchClock::time_point now) {
  accepted_.push_back(now);
  const double seen = Seen(now);
  // The answers of the opening burst are read in any order: those read
  // after its refusal count as if read before it, so the cut is taken again
  // from them while the run is in its first second.
  if (openingCut_ && now - firstStart_ < kWindow && kCut * seen > rate_) {
    rate_ = kCut * seen;
    refusedRate_ = std::max(refusedRate_, seen);
    known_ = true;
    probing_ = true;
  }
  Grow(now);
}

bool RateController::OnRefusal(FetchClock::time_point now, FetchClock::time_point startedAt) {
  if (cuts_ > 0 && startedAt < lastCut_) return false;
  const bool risingQuickly = cuts_ > 0 && known_ && rate_ < kNear * refusedRate_;
  double base = Seen(now);
  // Between the last pace that held and the one refused lies the limit;
  // but a quick rise while probing ran on past it as long as the service's
  // burst lasted, so only what it accepted tells.
  if (rate_ > 0 && !probing_) base = std::max(base, (lastGoodRate_ + rate_) / 2);
  known_ = base > 0;
  if (!known_) base = kUnknownPace;
  // A refusal in the second after a pause, with at most one request taken
  // since (what the service's allowance had filled to), says only that the
  // pace is too fast, not by how much: halve it rather than come back into
  // pause after pause.
  const bool pausedJustBefore = pausedUntil_ > firstStart_ && pausedUntil_ <= now &&
                                now - pausedUntil_ < kWindow && AcceptedSince(pausedUntil_) <= 1;
  double next = kCut * base;
  if (rate_ > 0) next = std::min(next, (pausedJustBefore ? kHalve : kCut) * rate_);
  next = std::max(next, kSlowest);
  if (ceiling_ > 0) next = std::min(next, ceiling_);
  openingCut_ = rate_ == 0 && now - firstStart_ < kWindow;
  const bool probed = probing_;
  probing_ = openingCut_ && known_;
  // A refusal on the quick way back says the limit lies below even that:
  // the pace goes on from the cut at the slow rise, instead of climbing
  // quickly into the next refusal, as each costs the service's pause.
  refusedRate_ = risingQuickly || probed || pausedJustBefore ? next / kNear
                 : rate_ > 0                                 ? rate_
                                                             : next / kCut;
  rate_ = next;
  lastGoodRate_ = std::min(lastGoodRate_, next);
  ++cuts_;
  lastCut_ = now;
  lastChange_ = now;
  paceBound_ = false;
  return true;
}

void RateController::Learn(const RateController& other, FetchClock::time_point now) {
  // A pace still probing from a burst's rough limit takes any surer one.
  const bool surer = probing_ && !other.probing_;
  if (other.rate_ <= 0 || (rate_ > 0 && rate_ <= other.rate_ && !surer)) return;
  rate_ = ceiling_ > 0 ? std::min(other.rate_, ceiling_) : other.rate_;
  refusedRate_ = other.refusedRate_;
  lastGoodRate_ = std::min(other.lastGoodRate_, rate_);
  known_ = other.known_;
  probing_ = other.probing_;
  ++cuts_;
  // A faster pace of this client's own emptied the service's allowance:
  // refusals while it fills again tell nothing new.
  lastCut_ = started_ ? now + kWindow : now;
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
    if (!known_) {
      rate_ *= kFastRise;
    } else {
      // Quickly back to just under the pace last refused, then slowly on,
      // so the run stays there for long between refusals. A pace cut in
      // the opening burst rises quickly until refused again, as a burst
      // tells its limit only roughly.
      const bool near = !probing_ && rate_ >= kNear * refusedRate_;
      rate_ += std::max(kLeastRise, (near ? kSlowShare : kQuickShare) * refusedRate_);
    }
  }
  if (ceiling_ > 0) rate_ = std::min(rate_, ceiling_);
  lastChange_ = now;
  paceBound_ = false;
}
