/*
 * Hands a shared run's stored pages on in list order. Deliver asks the store for the run's done
 * places, passing delivered_, and hands on each place only while it equals delivered_; it reads
 * that place's pages back, passes them to page_, then counts the place and calls domainDone_.
 * EndIfDone ends a run with no domains left.
 */
#include "run/shared_delivery.h"

#include <utility>
#include <vector>

#include "store/shared_run.h"
#include "store/store_queries.h"

SharedDelivery::SharedDelivery(RunRecorder& recorder, PageSink page, DomainDone domainDone)
    : recorder_(recorder), page_(std::move(page)), domainDone_(std::move(domainDone)) {}

Status SharedDelivery::Deliver() {
  Result<std::vector<std::size_t>> done =
      DoneDomains(recorder_.store(), recorder_.run(), delivered_);
  if (!done) return done.failure();
  for (const std::size_t place : *done) {
    // A place that is not the next one means an earlier domain is not done yet, so later ones wait
    // for a later call.
    if (place != delivered_) break;
    const Status read = ForEachStoredPage(
        recorder_.store(), recorder_.run(),
        [&](StoredPage&& stored) { page_(place, std::move(stored.page)); }, place);
    if (!read) return read;
    domainDone_(++delivered_);
  }
  return {};
}

Result<bool> EndIfDone(RunRecorder& recorder) {
  Result<std::int64_t> left = DomainsLeft(recorder.store(), recorder.run());
  if (!left) return left.failure();
  if (*left > 0) return false;
  if (Status ended = EndDoneRun(recorder.store(), recorder.run()); !ended) return ended.failure();
  return true;
}
