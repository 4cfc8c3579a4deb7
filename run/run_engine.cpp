/*
 * Builds a run's fetch stack once, with the policy over the web pool and a page reader, and hands
 * that stack to each scheduler or shared harvest it makes.
 */
#include "run/run_engine.h"

#include <random>
#include <thread>
#include <utility>

#include "run/web_request_pool.h"

// The pool keeps a reference to policy_, which is declared and built before it; the random seed
// keeps two runs from retrying in step.
RunEngine::RunEngine(const FetchSettings& fetch, const ServiceHosts& hosts, int jobs,
                     int timeoutSeconds)
    : hosts_(hosts),
      jobs_(jobs),
      timeoutSeconds_(timeoutSeconds),
      policy_(fetch, std::random_device{}()),
      pool_(
          MakeWebRequestPool(jobs), policy_, [] { return FetchClock::now(); },
          [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }),
      reader_(hosts.keywordHost) {}

// The scheduler holds references to the engine's pool and reader, so the engine must outlive it.
HarvestScheduler RunEngine::Schedule(const std::vector<Text>& domains, HarvestSink sink) {
  return HarvestScheduler(domains, hosts_, jobs_, timeoutSeconds_, pool_, reader_, std::move(sink));
}

SharedHarvest RunEngine::Share(RunRecorder& recorder, const std::vector<Text>& domains,
                               bool starter, SharedHarvest::ReadSink read) {
  return SharedHarvest(recorder, domains, hosts_, jobs_, timeoutSeconds_, pool_, reader_, starter,
                       std::move(read));
}
