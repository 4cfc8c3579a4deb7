// One program's part in a shared run (store/shared_run.h): it claims the
// run's domains a few at a time, lowest place first, harvests them with the
// usual scheduler under its own fetch settings, commits each domain's pages
// and marks it done, and renews its claims' lease while it works. It ends
// when every domain of the run is done, whoever harvested it.
//
// Not thread-safe: everything runs on the thread that calls Run.
#ifndef RUZIDUZ_CLI_SHARED_HARVEST_H_
#define RUZIDUZ_CLI_SHARED_HARVEST_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/request_pool.h"
#include "cli/run_recorder.h"
#include "harvest/domain_walk.h"

class SharedHarvest {
 public:
  // domains: the run's whole list. recorder, domains, hosts, pool and reader
  // must outlive the harvest.
  SharedHarvest(RunRecorder& recorder, const std::vector<Text>& domains, const ServiceHosts& hosts,
                int jobs, int timeoutSeconds, RequestPool& pool, RankingPageReader& reader);

  // Harvests until every domain of the run is done: true. Between rounds of
  // the pool, each at most tickMs long, it asks carryOn whether to go on;
  // false, or a store failure (failure()), stops it.
  bool Run(const std::function<bool()>& carryOn, int tickMs);
  const std::optional<Failure>& failure() const { return failure_; }

 private:
  // Renews the lease when due; false once the store failed.
  bool Renewed();
  // Harvests the claimed places; false when stopped.
  bool Harvest(const std::vector<std::size_t>& places, const std::function<bool()>& carryOn,
               int tickMs);
  bool Failed(Failure failure);

  RunRecorder& recorder_;
  const std::vector<Text>& domains_;
  const ServiceHosts& hosts_;
  const int jobs_;
  const int timeoutSeconds_;
  RequestPool& pool_;
  RankingPageReader& reader_;
  const std::string holder_;
  std::chrono::steady_clock::time_point renewed_;
  std::optional<Failure> failure_;
};

#endif  // RUZIDUZ_CLI_SHARED_HARVEST_H_
