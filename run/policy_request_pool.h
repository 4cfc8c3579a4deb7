// The fetch policy (harvest/fetch_policy.h) beneath a run's
// scheduler: a request pool that takes the scheduler's requests, paces and
// spreads them over the policy's client addresses, makes them through an
// inner pool, and hands each one's answer back once, after its last try.
// To the scheduler a page that took three tries is one request that took
// longer.
//
// Not thread-safe: everything runs on the thread that calls Perform.
#ifndef RUZIDUZ_RUN_POLICY_REQUEST_POOL_H_
#define RUZIDUZ_RUN_POLICY_REQUEST_POOL_H_

#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "harvest/fetch_policy.h"
#include "run/request_pool.h"

class PolicyRequestPool : public RequestPool {
 public:
  using Now = std::function<FetchClock::time_point()>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  // policy must outlive the pool. now tells the time; sleep waits while no
  // request is in flight and none may start yet.
  PolicyRequestPool(std::unique_ptr<RequestPool> inner, FetchPolicy& policy, Now now, Sleep sleep);

  void Add(WebRequest request, Done done) override;
  // Starts the tries that are due, then waits at most waitMs (less when a
  // try falls due sooner) and runs the callbacks of the pages that are done.
  std::size_t Perform(int waitMs) override;

 private:
  struct Entry {
    WebRequest request;
    Done done;
    FetchPolicy::Page page;
    bool inFlight = false;
  };

  // Starts every try that is due; gives the time the next one falls due
  // (FetchClock::time_point::max() when none waits).
  FetchClock::time_point StartDue();
  void Settle(std::list<Entry>::iterator entry, WebResponse&& response);

  std::unique_ptr<RequestPool> inner_;
  FetchPolicy& policy_;
  Now now_;
  Sleep sleep_;
  std::list<Entry> entries_;  // in the order they were added; a retry keeps its place
  std::size_t inFlight_ = 0;
};

#endif  // RUZIDUZ_RUN_POLICY_REQUEST_POOL_H_
