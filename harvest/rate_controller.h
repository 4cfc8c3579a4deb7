// The pace of requests towards one client address of a service (the run's
// own, or a proxy's): how many may start each second, learnt from the
// service's refusals.
//
// - With no ceiling (0) the pace is free until the first refusal; with one,
//   it starts at the ceiling and never goes above it.
// - A refusal (429 or 503) cuts the pace multiplicatively, to a share of
//   what the service was seen to accept in the last second, or of the middle
//   between the last pace that held and the one refused when that is more.
//   Refusals of requests started before the latest cut are not counted
//   again. A refusal in the second after a pause, with at most one request
//   accepted since, halves the pace: it tells only that the pace was too
//   fast, and each refusal costs a pause.
// - Refusal-free time raises it additively: quickly back to just under the
//   pace last refused, slowly beyond. A refusal on the quick way back goes
//   on from its cut at the slow rise. After a cut with nothing accepted to
//   go by, it starts from one a second and rises fast (by half every
//   quarter second) instead. A cut of the free pace in the run's first
//   second is taken again as the opening burst's later answers come in;
//   since a burst tells the limit only roughly, the pace then rises quickly
//   until refused again, and goes on slowly from that cut.
// - What was accepted is counted from the latest pause's end: time paused
//   accepted nothing.
// - Another client of the same service may hand on its pace (Learn): a
//   client learns a slower one, or any surer one while it still probes.
// - A pause (from a Retry-After) holds every start until it ends.
//
// Times come from the caller, so tests drive it with a fake clock. Not
// thread-safe.
#ifndef RUZIDUZ_HARVEST_RATE_CONTROLLER_H_
#define RUZIDUZ_HARVEST_RATE_CONTROLLER_H_

#include <chrono>
#include <cstddef>
#include <deque>

using FetchClock = std::chrono::steady_clock;

class RateController {
 public:
  // ceiling: requests a second at most; 0 for none.
  explicit RateController(double ceiling);

  // The earliest time the next request may start (now or later).
  FetchClock::time_point NextStart(FetchClock::time_point now) const;
  // Records a request started at now.
  void OnStart(FetchClock::time_point now);
  // Records an answer that was not a refusal.
  void OnAccepted(FetchClock::time_point now);
  // Records a refusal of a request started at startedAt. Gives whether it
  // cut the pace: not for a request started before the latest cut.
  bool OnRefusal(FetchClock::time_point now, FetchClock::time_point startedAt);
  // Takes the pace another client of the same service learnt, as if cut to
  // it at now, when it is slower than this one's, or this one is still free,
  // or still probes and the other no longer does (the ceiling still holds);
  // does nothing otherwise, or when the other is free. Refusals in the
  // second after a cut learnt so, of a client that had already started,
  // cut nothing: its faster pace emptied the service's allowance.
  void Learn(const RateController& other, FetchClock::time_point now);
  // Holds every start until `until` (a later pause wins over an earlier).
  void PauseUntil(FetchClock::time_point until);

  // The requests a second now allowed; 0 while the pace is free.
  double Rate() const { return rate_; }
  FetchClock::time_point PausedUntil() const { return pausedUntil_; }

 private:
  void Grow(FetchClock::time_point now);
  // What the service accepted a second lately (over the run so far, when it
  // is younger than a second).
  double Seen(FetchClock::time_point now);
  // Requests accepted at or after `from`, within the last second.
  std::ptrdiff_t AcceptedSince(FetchClock::time_point from) const;

  const double ceiling_;
  double rate_;              // 0: free
  double lastGoodRate_ = 0;  // before the latest rise
  double refusedRate_ = 0;   // the pace at the latest cut
  int cuts_ = 0;
  bool known_ = false;       // the latest cut had accepted requests to go by
  bool openingCut_ = false;  // the latest cut was of the free pace, in the run's first second
  bool probing_ = false;     // rising quickly past an opening cut until refused
  FetchClock::time_point lastStart_{};
  FetchClock::time_point firstStart_{};
  bool started_ = false;
  bool paceBound_ = false;               // a start waited for its slot since the last change
  FetchClock::time_point lastChange_{};  // of the rate, by a cut or a rise
  FetchClock::time_point lastCut_{};
  FetchClock::time_point pausedUntil_{};
  std::deque<FetchClock::time_point> accepted_;  // in the last second
};

#endif  // RUZIDUZ_HARVEST_RATE_CONTROLLER_H_
