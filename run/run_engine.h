// What a harvest run goes on, set up once a run for any front end: the fetch
// policy with the program's own settings, the web's request pool beneath it
// (at most jobs transfers at once), and the reader of the run's ranking
// pages. The run's walk, whole or as one program's part in a shared run, is
// made over it.
//
// Not thread-safe: the engine and what is made over it run on one thread.
#ifndef RUZIDUZ_RUN_RUN_ENGINE_H_
#define RUZIDUZ_RUN_RUN_ENGINE_H_

#include <vector>

#include "harvest/fetch_policy.h"
#include "harvest/page_reader.h"
#include "harvest/service_hosts.h"
#include "run/harvest_scheduler.h"
#include "run/policy_request_pool.h"
#include "run/run_recorder.h"
#include "run/shared_harvest.h"

class RunEngine {
 public:
  // hosts must outlive the engine; jobs 1..64, timeoutSeconds for each of a
  // request's time-outs. The policy is seeded afresh, so that two runs do not
  // wait in step.
  RunEngine(const FetchSettings& fetch, const ServiceHosts& hosts, int jobs, int timeoutSeconds);
  RunEngine(const RunEngine&) = delete;
  RunEngine& operator=(const RunEngine&) = delete;

  // The walk over the whole of domains, which must outlive it.
  HarvestScheduler Schedule(const std::vector<Text>& domains, HarvestSink sink);
  // This program's part in the shared run recorder holds, whose list is
  // domains (SharedHarvest says what starter and read are).
  SharedHarvest Share(RunRecorder& recorder, const std::vector<Text>& domains, bool starter,
                      SharedHarvest::ReadSink read);

  // The tries, retries and faults so far.
  const FetchPolicy& policy() const { return policy_; }

 private:
  const ServiceHosts& hosts_;
  const int jobs_;
  const int timeoutSeconds_;
  FetchPolicy policy_;
  PolicyRequestPool pool_;
  RankingPageReader reader_;
};

#endif  // RUZIDUZ_RUN_RUN_ENGINE_H_
