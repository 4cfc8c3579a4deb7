// A shared run's pages read back from the store for its output, domain by
// domain in list order as each is done, whoever harvested it: a domain is
// handed on once it and every domain before it are done.
//
// Not thread-safe.
#ifndef RUZIDUZ_RUN_SHARED_DELIVERY_H_
#define RUZIDUZ_RUN_SHARED_DELIVERY_H_

#include <cstddef>
#include <functional>

#include "base/result.h"
#include "harvest/page_reader.h"
#include "run/run_recorder.h"

class SharedDelivery {
 public:
  // Each page with its domain's place in the list; then, after a domain's
  // last page, the number of domains delivered so far.
  using PageSink = std::function<void(std::size_t place, PageResult&& page)>;
  using DomainDone = std::function<void(std::size_t delivered)>;

  // recorder must outlive the delivery.
  SharedDelivery(RunRecorder& recorder, PageSink page, DomainDone domainDone);

  // Hands on every domain done since the last call, up to the first that is
  // not; fails with the store's reason, after the domains handed on before.
  Status Deliver();
  std::size_t delivered() const { return delivered_; }

 private:
  RunRecorder& recorder_;
  const PageSink page_;
  const DomainDone domainDone_;
  std::size_t delivered_ = 0;
};

// Whether every domain of the shared run is done; such a run is ended here,
// as the program that did its last domain may have died before it could.
// Fails with the store's reason.
Result<bool> EndIfDone(RunRecorder& recorder);

#endif  // RUZIDUZ_RUN_SHARED_DELIVERY_H_
