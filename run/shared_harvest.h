// One program's part in a shared run (store/shared_run.h): it claims the
// run's domains a few at a time, lowest place first, harvests them with the
// usual scheduler under its own fetch settings, commits each domain's pages
// and marks it done, and renews its claims' lease while it works. It ends
// when every domain of the run is done, whoever harvested it, and the first
// program to see that marks the run's end in the store. The starting
// program also renews the starter's lease; the others watch it.
//
// Not thread-safe: everything runs on the thread that calls Run.
#ifndef RUZIDUZ_RUN_SHARED_HARVEST_H_
#define RUZIDUZ_RUN_SHARED_HARVEST_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harvest/domain_walk.h"
#include "run/request_pool.h"
#include "run/run_recorder.h"

class SharedHarvest {
 public:
  // Each page as this program reads it, with its domain's place in the list.
  using ReadSink = std::function<void(std::size_t place, const PageResult& page)>;

  // domains: the run's whole list. recorder, domains, hosts, pool and reader
  // must outlive the harvest. starter: this program started the run, and
  // keeps the starter's lease. Pages the recorder holds from an earlier
  // attempt are taken instead of requested.
  SharedHarvest(RunRecorder& recorder, const std::vector<Text>& domains, const ServiceHosts& hosts,
                int jobs, int timeoutSeconds, RequestPool& pool, RankingPageReader& reader,
                bool starter, ReadSink read);

  // Harvests until every domain of the run is done: true. Between rounds of
  // the pool, each at most tickMs long, it asks carryOn whether to go on;
  // false, or a store failure (failure()), stops it.
  bool Run(const std::function<bool()>& carryOn, int tickMs);
  const std::optional<Failure>& failure() const { return failure_; }
  // Whether a program that joined found the starter's lease run out.
  bool starterGone() const { return starterGone_; }

 private:
  // Renews the leases when due, and looks at the starter's; false once the
  // store failed.
  bool KeepLeases();
  // Harvests the claimed places; false when stopped.
  bool Harvest(const std::vector<std::size_t>& places, const std::function<bool()>& carryOn,
               int tickMs);
  // Keeps failure unless one came first, and gives false.
  bool KeepFirstFailure(Failure failure);

  RunRecorder& recorder_;
  const std::vector<Text>& domains_;
  const ServiceHosts& hosts_;
  const int jobs_;
  const int timeoutSeconds_;
  RequestPool& pool_;
  RankingPageReader& reader_;
  const bool starter_;
  const ReadSink read_;
  const std::string holder_;
  std::chrono::steady_clock::time_point renewed_;
  std::optional<Failure> failure_;
  bool starterGone_ = false;
};

#endif  // RUZIDUZ_RUN_SHARED_HARVEST_H_
