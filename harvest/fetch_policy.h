// The fetch policy: how a page is asked for when the service limits or
// fails. Both programs use it: the batch command beneath its scheduler, many
// pages at once, and the window one page at a time (FetchWithPolicy).
//
// - Retries: a try that fails for a passing reason (harvest/fetch_failure.h)
//   is made again, at most `retries` more times, after a full-jitter wait
//   (harvest/backoff.h). A refusal that asks the client to slow down (a 429,
//   or a 503 with a Retry-After) is pace, not failure: it is tried again
//   once an address may ask (the refused one after its Retry-After, or
//   another proxy), however often, and does not count against `retries`.
//   A page's tries and waits together end by its deadline, retryMaxTime
//   after it was first asked for; a wait that would pass it, or an address
//   free only past it, ends the page with its last answer.
// - Pace: each client address (the run's own, or each proxy's) has its own
//   pace (harvest/rate_controller.h), capped by `rate`, cut by refusals, and
//   paused whole by a Retry-After, since the limit is the client's.
// - Proxies: a page's try goes to the address free soonest; among those free
//   as soon, to one other than the address of the page's failed try, then
//   to the one used least recently. A proxy that fails three times in a row
//   for its own reasons (no connection to it, its name unresolved, its 502
//   or 504, its login refused) rests, 1 s the first time and twice as long
//   each time after (60 s at most), so its pages go to the others; a page
//   with no address free before its deadline ends. A page a proxy failed
//   for its own reasons goes to another at once, and that try counts
//   against its retries only once every proxy has failed it so. A page's
//   time-out is the page's own and rests nothing, and the run's own address
//   never rests: there is no other to turn to.
// - The service limits each proxy alike, so proxies learn their pace from
//   one another. While no pace is known, the first proxy used opens alone:
//   the others start once it is refused, from the pace it learnt, or once it
//   has gone a second unrefused, or at its first failure. Each refusal costs
//   only the proxy refused its pause, where an opening on every proxy at
//   once would cost each of them one. A cut on one proxy's pace slows every
//   proxy faster than it, before its own refusal.
// - Set-up faults: while no try has had any other answer, the policy tells
//   when every address failed the same way that no domain can cure
//   (SetupFault), so a run set up wrongly can stop at once.
// - Passwords: no answer the policy hands on holds a proxy's password.
//
// The policy keeps no clock: every call is told the time, and the random
// source is seeded by the caller, so tests replay a run exactly. Not
// thread-safe.
#ifndef RUZIDUZ_HARVEST_FETCH_POLICY_H_
#define RUZIDUZ_HARVEST_FETCH_POLICY_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "harvest/backoff.h"
#include "harvest/fetch_failure.h"
#include "harvest/proxy_list.h"
#include "harvest/rate_controller.h"
#include "harvest/request_policy.h"
#include "web/web_access.h"
#include "web/web_response.h"

inline constexpr int kMaxRetries = 20;
inline constexpr int kMaxRetryMaxTimeSeconds = kLongestSetSeconds;
inline constexpr double kMaxRate = 100000;

struct FetchSettings {
  int retries = 2;                    // 0..kMaxRetries
  int retryMaxTimeSeconds = 300;      // 1..kMaxRetryMaxTimeSeconds
  double rate = 0;                    // requests a second over all jobs; 0: no cap
  std::vector<ProxyAddress> proxies;  // empty: no proxy of the policy's own
};

// The values of the fetch settings, as the command line and the settings
// file write them: decimal digits only (the rate may have one decimal
// point), within range. A refused value gives the reason, without the
// option or key: `"x" is not a number from 0 to 20`.
Result<int> ParseRetries(std::string_view text);
Result<int> ParseRetryMaxTime(std::string_view text);
Result<double> ParseRate(std::string_view text);

class FetchPolicy {
 public:
  // One page on its way: its tries so far and when it may try again.
  struct Page {
    FetchClock::time_point deadline;
    FetchClock::time_point notBefore;
    int tries = 0;
    int failedTries = 0;   // those that count against `retries`: not refusals
    int proxyFaults = 0;   // tries a proxy failed for its own reasons
    std::size_t lane = 0;  // of the latest try
    FetchClock::time_point startedAt;
    WebResponse last;  // the latest try's answer
  };
  // Where and when a page's next try may start.
  struct Slot {
    std::size_t lane;
    FetchClock::time_point at;
  };

  // wallClock gives the time of day against which Retry-After dates are read.
  FetchPolicy(
      FetchSettings settings, std::uint64_t seed,
      std::function<std::chrono::system_clock::time_point()> wallClock = [] {
        return std::chrono::system_clock::now();
      });

  // A page first asked for at now.
  Page Begin(FetchClock::time_point now) const;
  // The soonest slot for the page's next try, or nothing when none comes by
  // its deadline.
  std::optional<Slot> NextSlot(const Page& page, FetchClock::time_point now) const;
  // Records the page's try starting in slot at now, and gives request the
  // slot's proxy (a request without one keeps its own proxy fields).
  void Start(Page& page, const Slot& slot, FetchClock::time_point now, WebRequest& request);
  // Takes the answer to the page's latest try. Gives true when the page is
  // done (the answer is to be handed on: Answer), false when it is to be
  // tried again from page.notBefore.
  bool Settle(Page& page, WebResponse&& response, FetchClock::time_point now);
  // The answer to hand on for a settled page, or for one that NextSlot gave
  // up on: the latest try's, with its tries and with passwords taken out of
  // its failure; a page never tried fails as "no proxy free in time".
  WebResponse Answer(Page& page) const;

  // Tries made again so far, over all pages.
  std::size_t Retries() const { return retries_; }
  // Answers 429 or 503 so far.
  std::size_t Refusals() const { return refusals_; }
  // The requests a second now allowed over all addresses; 0 while any of
  // them is free of a pace.
  double Rate() const;

  // The fault that every try so far met, on every address, with the latest
  // such failure's text (passwords taken out); nothing once any try had
  // another answer or failure, or before every address was tried.
  struct CommonFault {
    SetupFault fault;
    std::string failure;
    std::size_t tries;  // that met it
  };
  std::optional<CommonFault> SetupFaultSoFar() const;
  // Whether the tries go through proxies of the policy's own.
  bool UsesProxies() const { return !settings_.proxies.empty(); }

 private:
  struct Lane {
    RateController pace;
    std::optional<ProxyAddress> proxy;
    int failuresInRow = 0;
    int rests = 0;
    FetchClock::time_point restingUntil{};
    FetchClock::time_point lastStart{};
    bool metSetupFault = false;
    int inFlight = 0;
    // A cut not yet shared with the other proxies waits for the answers to
    // the tries in flight when it was made, which tell the pace better.
    bool cutUnshared = false;
    int answersDue = 0;
    FetchClock::time_point cutAt{};
  };

  // Records the answer against the lane; gives whether it cut the lane's pace.
  bool Account(Lane& lane, const Page& page, const WebResponse& response,
               FetchClock::time_point now);
  void JudgeSetup(Lane& lane, const WebResponse& response);
  // Counts every answer of the lane, and shares its cut (cut: this answer
  // made one) with the other lanes once the answers to the tries in flight
  // at the cut are in, whatever they were.
  void ShareCut(Lane& lane, const Page& page, bool cut, FetchClock::time_point now);
  // Whether lane i waits for the opening proxy's pace.
  bool HeldForOpening(std::size_t i) const;
  // The wait before the page's next try, or nothing when it gets none.
  std::optional<std::chrono::milliseconds> NextWait(Page& page, bool laneFault);

  FetchSettings settings_;
  std::function<std::chrono::system_clock::time_point()> wallClock_;
  FullJitter jitter_;
  std::vector<Lane> lanes_;
  std::size_t retries_ = 0;
  std::size_t refusals_ = 0;
  bool otherAnswer_ = false;  // a try met no set-up fault, or another one
  std::optional<CommonFault> setupFault_;
  std::optional<std::size_t> opener_;  // the lane that opened the run alone
  FetchClock::time_point openingEnds_{};
};

// Fetches one request under the policy, one try at a time: fetchOnce makes
// a try, wait spends the time until the next one may start (the window
// keeps answering in it, and tells from the page what it waits for), now
// tells the time. Gives the answer to hand on.
WebResponse FetchWithPolicy(
    FetchPolicy& policy, const WebRequest& request,
    const std::function<WebResponse(WebRequest&)>& fetchOnce,
    const std::function<void(std::chrono::milliseconds, const FetchPolicy::Page&)>& wait,
    const std::function<FetchClock::time_point()>& now);

#endif  // RUZIDUZ_HARVEST_FETCH_POLICY_H_
