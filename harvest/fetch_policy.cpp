#include "harvest/fetch_policy.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "harvest/fetch_failure.h"
#include "harvest/retry_after.h"
#include "text/decimal.h"
#include "text/message_text.h"
#include "text/number_range.h"

namespace {

using std::chrono::milliseconds;

constexpr int kFailuresBeforeRest = 3;
constexpr auto kFirstRest = std::chrono::seconds(1);
constexpr auto kLongestRest = std::chrono::seconds(60);

// How long the other proxies wait for the first one's pace while the
// service refuses nothing at full speed.
constexpr auto kOpening = std::chrono::seconds(1);

constexpr char kNoProxyFree[] = "no proxy free in time: every proxy is resting";

// A proxy that refuses the login answers 407, or, as tinyproxy does, 401:
// the ranking pages themselves never ask for one.
bool IsLoginRefusal(const WebResponse& response) {
  return response.failure.empty() && (response.status == 407 || response.status == 401);
}

// A failure of the proxy itself rather than of the page: no connection to
// it, its name unresolved, a gateway's complaint or its login refused. A
// time-out is not among them: a domain that never answers times out through
// every proxy alike.
bool ProxyFault(const WebResponse& response) {
  if (response.failureKind != TransferFailure::kNone) {
    return response.failureKind == TransferFailure::kConnect ||
           response.failureKind == TransferFailure::kResolve;
  }
  return response.failure.empty() &&
         (response.status == 502 || response.status == 504 || IsLoginRefusal(response));
}

}  // namespace

Result<int> ParseRetries(std::string_view text) { return NumberFromTo(text, 0, kMaxRetries); }

Result<int> ParseRetryMaxTime(std::string_view text) {
  return NumberFromTo(text, 1, kMaxRetryMaxTimeSeconds, "seconds");
}

Result<double> ParseRate(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  const std::optional<std::int64_t> wholeValue = DecimalDigits(whole, 9);
  const std::optional<std::int64_t> partValue =
      part.size() <= 6 ? DecimalDigits(part, 6) : std::nullopt;
  if (!wholeValue || !partValue || *wholeValue > kMaxRate) {
    return Fail(Quoted(text) + " is not a number of requests a second from 0 to " +
                std::to_string(static_cast<int>(kMaxRate)) + " (0: no cap)");
  }
  double fraction = static_cast<double>(*partValue);
  for (std::size_t i = 0; i < part.size(); ++i) fraction /= 10;
  const double rate = static_cast<double>(*wholeValue) + fraction;
  if (rate > kMaxRate)
    return Fail(Quoted(text) + " is more than " + std::to_string(static_cast<int>(kMaxRate)) +
                " requests a second");
  return rate;
}

FetchPolicy::FetchPolicy(FetchSettings settings, std::uint64_t seed,
                         std::function<std::chrono::system_clock::time_point()> wallClock)
    : settings_(std::move(settings)), wallClock_(std::move(wallClock)), jitter_(seed) {
  settings_.retries = std::clamp(settings_.retries, 0, kMaxRetries);
  settings_.retryMaxTimeSeconds =
      std::clamp(settings_.retryMaxTimeSeconds, 1, kMaxRetryMaxTimeSeconds);
  if (settings_.proxies.empty()) {
    lanes_.push_back(Lane{RateController(settings_.rate), std::nullopt});
  } else {
    // The cap is over all jobs, so each of n proxies gets its nth.
    const double share = settings_.rate / static_cast<double>(settings_.proxies.size());
    for (const ProxyAddress& proxy : settings_.proxies) {
      lanes_.push_back(Lane{RateController(share), proxy});
    }
  }
}

FetchPolicy::Page FetchPolicy::Begin(FetchClock::time_point now) const {
  Page page;
  page.deadline = now + std::chrono::seconds(settings_.retryMaxTimeSeconds);
  page.notBefore = now;
  return page;
}

std::optional<FetchPolicy::Slot> FetchPolicy::NextSlot(const Page& page,
                                                       FetchClock::time_point now) const {
  const FetchClock::time_point from = std::max(now, page.notBefore);
  std::optional<Slot> best;
  const auto rank = [&](std::size_t i, FetchClock::time_point at) {
    const bool failedHere = page.tries > 0 && i == page.lane && !page.last.failure.empty();
    return std::make_tuple(at, failedHere, lanes_[i].lastStart);
  };
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    const Lane& lane = lanes_[i];
    FetchClock::time_point at = lane.pace.NextStart(std::max(from, lane.restingUntil));
    if (HeldForOpening(i)) at = std::max(at, openingEnds_);
    if (!best || rank(i, at) < rank(best->lane, best->at)) best = Slot{i, at};
  }
  if (!best || best->at > page.deadline) return std::nullopt;
  return best;
}

bool FetchPolicy::HeldForOpening(std::size_t i) const {
  return opener_ && *opener_ != i && lanes_[i].pace.Rate() == 0;
}

void FetchPolicy::Start(Page& page, const Slot& slot, FetchClock::time_point now,
                        WebRequest& request) {
  Lane& lane = lanes_[slot.lane];
  if (!opener_ && lanes_.size() > 1 && lane.pace.Rate() == 0) {
    opener_ = slot.lane;
    openingEnds_ = now + kOpening;
  }
  lane.pace.OnStart(now);
  lane.lastStart = now;
  ++lane.inFlight;
  ++page.tries;
  page.lane = slot.lane;
  page.startedAt = now;
  if (lane.proxy) {
    request.proxyAddress = lane.proxy->server;
    request.proxyUser = lane.proxy->user;
    request.proxyPassword = lane.proxy->password;
  }
}

void FetchPolicy::JudgeSetup(Lane& lane, const WebResponse& response) {
  if (otherAnswer_) return;
  SetupFault fault = SetupFaultOf(response);
  if (lane.proxy && IsLoginRefusal(response)) fault = SetupFault::kProxyLogin;
  if (fault == SetupFault::kNone || (setupFault_ && setupFault_->fault != fault)) {
    otherAnswer_ = true;
    setupFault_.reset();
    return;
  }
  lane.metSetupFault = true;
  const std::size_t tries = setupFault_ ? setupFault_->tries + 1 : 1;
  std::string failure = response.failure.empty()
                            ? "HTTP " + std::to_string(response.status)
                            : RedactPasswords(response.failure, settings_.proxies);
  setupFault_ = CommonFault{fault, std::move(failure), tries};
}

std::optional<FetchPolicy::CommonFault> FetchPolicy::SetupFaultSoFar() const {
  for (const Lane& lane : lanes_) {
    if (!lane.metSetupFault) return std::nullopt;
  }
  return setupFault_;
}

bool FetchPolicy::Account(Lane& lane, const Page& page, const WebResponse& response,
                          FetchClock::time_point now) {
  JudgeSetup(lane, response);
  if (IsRefusal(response)) {
    ++refusals_;
    lane.failuresInRow = 0;
    const bool cut = lane.pace.OnRefusal(now, page.startedAt);
    if (const auto wait = ParseRetryAfter(response.retryAfter, wallClock_())) {
      lane.pace.PauseUntil(now + *wait);
    }
    return cut;
  }
  // The first proxy's own failure ends the opening: its pages go to the
  // others at once.
  if (lane.proxy && (ProxyFault(response) || !response.failure.empty())) {
    openingEnds_ = std::min(openingEnds_, now);
  }
  if (lane.proxy && ProxyFault(response)) {
    if (++lane.failuresInRow >= kFailuresBeforeRest) {
      const auto rest = Doubled(kFirstRest, lane.rests, kLongestRest);
      lane.restingUntil = now + rest;
      ++lane.rests;
      lane.failuresInRow = 0;
    }
    return false;
  }
  lane.failuresInRow = 0;
  lane.rests = 0;
  lane.pace.OnAccepted(now);
  return false;
}

void FetchPolicy::ShareCut(Lane& lane, const Page& page, bool cut, FetchClock::time_point now) {
  if (cut) {
    lane.answersDue = lane.inFlight;
    lane.cutAt = now;
    lane.cutUnshared = true;
  } else if (lane.answersDue > 0 && page.startedAt < lane.cutAt) {
    --lane.answersDue;
  }
  if (!lane.cutUnshared || lane.answersDue > 0) return;
  lane.cutUnshared = false;
  // The others' limits are alike: a proxy need not learn its pace from
  // refusals of its own, each of which costs it the service's pause.
  for (Lane& other : lanes_) {
    if (&other != &lane) other.pace.Learn(lane.pace, now);
  }
}

bool FetchPolicy::Settle(Page& page, WebResponse&& response, FetchClock::time_point now) {
  Lane& lane = lanes_[page.lane];
  --lane.inFlight;
  ShareCut(lane, page, Account(lane, page, response, now), now);
  const bool laneFault = lane.proxy && lanes_.size() > 1 && ProxyFault(response);
  page.last = std::move(response);
  const std::optional<milliseconds> wait = NextWait(page, laneFault);
  if (!wait || now + *wait > page.deadline) return true;
  page.notBefore = now + *wait;
  // No address free again before the deadline (a pause that outlasts it)
  // ends the page now, with this answer.
  if (!NextSlot(page, now)) return true;
  ++retries_;
  return false;
}

std::optional<milliseconds> FetchPolicy::NextWait(Page& page, bool laneFault) {
  const TryOutcome outcome = ClassifyTry(page.last);
  if (outcome == TryOutcome::kDone) return std::nullopt;
  // A proxy's own failure says nothing against the page: it goes to another
  // proxy at once, once for each of the others, before it counts.
  if (laneFault && ++page.proxyFaults < static_cast<int>(lanes_.size())) return milliseconds(0);
  if (outcome == TryOutcome::kFinal) return std::nullopt;
  // A 429, or a 503 with a Retry-After, asks the client to slow down and
  // says nothing against the page.
  if (IsRefusal(page.last)) {
    const auto asked = ParseRetryAfter(page.last.retryAfter, wallClock_());
    if (page.last.status == 429 || asked) {
      // The refused address's pace and pause hold it back, not the page,
      // which another proxy may take at once; a short jitter keeps the
      // refused pages from all coming back on one tick.
      return jitter_.WaitAfter(1) / 4;
    }
  }
  if (++page.failedTries > settings_.retries) return std::nullopt;
  return jitter_.WaitAfter(page.failedTries);
}

WebResponse FetchPolicy::Answer(Page& page) const {
  WebResponse answer = std::move(page.last);
  if (page.tries == 0) {
    answer = WebResponse{};
    answer.failure = kNoProxyFree;
    answer.failureKind = TransferFailure::kNotSent;
  }
  answer.tries = std::max(page.tries, 1);
  answer.failure = RedactPasswords(std::move(answer.failure), settings_.proxies);
  return answer;
}

double FetchPolicy::Rate() const {
  double total = 0;
  for (const Lane& lane : lanes_) {
    if (lane.pace.Rate() == 0) return 0;
    total += lane.pace.Rate();
  }
  return total;
}

WebResponse FetchWithPolicy(
    FetchPolicy& policy, const WebRequest& request,
    const std::function<WebResponse(WebRequest&)>& fetchOnce,
    const std::function<void(std::chrono::milliseconds, const FetchPolicy::Page&)>& wait,
    const std::function<FetchClock::time_point()>& now) {
  FetchPolicy::Page page = policy.Begin(now());
  for (;;) {
    const FetchClock::time_point t = now();
    const std::optional<FetchPolicy::Slot> slot = policy.NextSlot(page, t);
    if (!slot) return policy.Answer(page);
    if (slot->at > t) {
      wait(std::chrono::ceil<milliseconds>(slot->at - t), page);
      continue;
    }
    WebRequest attempt = request;
    policy.Start(page, *slot, t, attempt);
    WebResponse response = fetchOnce(attempt);
    if (policy.Settle(page, std::move(response), now())) return policy.Answer(page);
  }
}
