/*
 * Sits between the scheduler and an inner pool. Add turns each request into an entry that holds a
 * policy page. StartDue hands each due try to the inner pool, and Settle either gives back the
 * final answer or leaves the entry for another try. Perform runs StartDue, waits, then runs
 * StartDue again.
 */
#include "run/policy_request_pool.h"

#include <algorithm>
#include <utility>

PolicyRequestPool::PolicyRequestPool(std::unique_ptr<RequestPool> inner, FetchPolicy& policy,
                                     Now now, Sleep sleep)
    : inner_(std::move(inner)), policy_(policy), now_(std::move(now)), sleep_(std::move(sleep)) {}

void PolicyRequestPool::Add(WebRequest request, Done done) {
  entries_.push_back({std::move(request), std::move(done), policy_.Begin(now_())});
}

FetchClock::time_point PolicyRequestPool::StartDue() {
  FetchClock::time_point next = FetchClock::time_point::max();
  for (auto it = entries_.begin(); it != entries_.end();) {
    // The iterator moves on before the entry can be erased, and a done callback that calls Add
    // only appends to the list, so the loop goes on safely and reaches new entries in the same
    // pass.
    const auto entry = it++;
    if (entry->inFlight) continue;
    const FetchClock::time_point now = now_();
    const std::optional<FetchPolicy::Slot> slot = policy_.NextSlot(entry->page, now);
    if (!slot) {
      // No address is free before the page's deadline: it ends here.
      Done done = std::move(entry->done);
      WebResponse answer = policy_.Answer(entry->page);
      entries_.erase(entry);
      done(std::move(answer));
      continue;
    }
    if (slot->at > now) {
      next = std::min(next, slot->at);
      continue;
    }
    // The try is made on a copy, so each retry starts from the request as it was added.
    WebRequest attempt = entry->request;
    policy_.Start(entry->page, *slot, now, attempt);
    entry->inFlight = true;
    ++inFlight_;
    inner_->Add(std::move(attempt),
                [this, entry](WebResponse&& response) { Settle(entry, std::move(response)); });
  }
  return next;
}

void PolicyRequestPool::Settle(std::list<Entry>::iterator entry, WebResponse&& response) {
  --inFlight_;
  entry->inFlight = false;
  // False means the policy wants another try: the entry keeps its place and a later StartDue
  // restarts it.
  if (!policy_.Settle(entry->page, std::move(response), now_())) return;
  Done done = std::move(entry->done);
  // The answer is read from the entry's page before the entry is destroyed, and done runs last so
  // that it may Add.
  WebResponse answer = policy_.Answer(entry->page);
  entries_.erase(entry);
  done(std::move(answer));
}

std::size_t PolicyRequestPool::Perform(int waitMs) {
  const FetchClock::time_point next = StartDue();
  const auto wait = std::chrono::milliseconds(std::max(waitMs, 0));
  const auto untilNext = next == FetchClock::time_point::max()
                             ? wait
                             : std::chrono::ceil<std::chrono::milliseconds>(next - now_());
  // For example, waitMs 100 and a try due in 30.2 ms gives 31 ms; a due time already past clamps
  // to 0.
  const auto bounded = std::clamp(untilNext, std::chrono::milliseconds(0), wait);
  if (inFlight_ > 0) {
    inner_->Perform(static_cast<int>(bounded.count()));
  } else if (!entries_.empty() && bounded.count() > 0) {
    sleep_(bounded);
  }
  // This starts the tries that fell due during the wait or that callbacks added.
  StartDue();
  return entries_.size();
}
