#include "run/shared_harvest.h"

#include <algorithm>
#include <thread>

#include "run/harvest_scheduler.h"
#include "run/shared_delivery.h"
#include "store/shared_run.h"

namespace {

// Renewed well inside the lease, so that a busy server or a slow tick never
// lets a live claim run out.
constexpr std::chrono::milliseconds kRenewEvery = kClaimLease / 5;

}  // namespace

SharedHarvest::SharedHarvest(RunRecorder& recorder, const std::vector<Text>& domains,
                             const ServiceHosts& hosts, int jobs, int timeoutSeconds,
                             RequestPool& pool, RankingPageReader& reader, bool starter,
                             ReadSink read)
    : recorder_(recorder),
      domains_(domains),
      hosts_(hosts),
      jobs_(jobs),
      timeoutSeconds_(timeoutSeconds),
      pool_(pool),
      reader_(reader),
      starter_(starter),
      read_(std::move(read)),
      holder_(NewHolderName()),
      renewed_(std::chrono::steady_clock::now()) {}

bool SharedHarvest::KeepFirstFailure(Failure failure) {
  if (!failure_) failure_ = std::move(failure);
  return false;
}

bool SharedHarvest::KeepLeases() {
  if (failure_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - renewed_ < kRenewEvery) return true;
  renewed_ = now;
  if (Status renewed = RenewClaims(recorder_.store(), recorder_.run(), holder_); !renewed) {
    return KeepFirstFailure(renewed.failure());
  }
  if (starter_) {
    if (Status renewed = RenewStarterLease(recorder_.store(), recorder_.run()); !renewed) {
      return KeepFirstFailure(renewed.failure());
    }
  } else if (!starterGone_) {
    Result<bool> gone = StarterGone(recorder_.store(), recorder_.run());
    if (!gone) return KeepFirstFailure(gone.failure());
    starterGone_ = *gone;
  }
  return true;
}

bool SharedHarvest::Run(const std::function<bool()>& carryOn, int tickMs) {
  // A few domains a claim: enough to keep every job busy, few enough that
  // the list's end is shared out evenly.
  const std::size_t batch = static_cast<std::size_t>(std::max(2 * jobs_, 4));
  for (;;) {
    if (!carryOn() || failure_) return false;
    Result<std::vector<std::size_t>> claimed =
        ClaimDomains(recorder_.store(), recorder_.run(), holder_, batch);
    if (!claimed) return KeepFirstFailure(claimed.failure());
    if (!claimed->empty()) {
      if (!Harvest(*claimed, carryOn, tickMs)) return false;
      continue;
    }
    // Whoever sees the run done first ends it: the starter may be gone.
    Result<bool> done = EndIfDone(recorder_);
    if (!done) return KeepFirstFailure(done.failure());
    if (*done) return true;
    // Others hold what is left: wait for them to finish it, or for a lease
    // to run out.
    if (!KeepLeases()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
  }
}

bool SharedHarvest::Harvest(const std::vector<std::size_t>& places,
                            const std::function<bool()>& carryOn, int tickMs) {
  std::vector<Text> claimed;
  for (const std::size_t place : places) claimed.push_back(domains_[place]);
  HarvestSink sink;
  // The pages go to the store alone; the program that started the run reads
  // them back in list order for its output.
  sink.page = [](PageResult&&) {};
  sink.read = [this, &places](std::size_t domain, const PageResult& page, int status) {
    recorder_.Read(places[domain], page, status);
    if (read_) read_(places[domain], page);
  };
  sink.stored = [this, &places](std::size_t domain, int page) {
    return recorder_.Stored(places[domain], page);
  };
  sink.domainDone = [this, &places](std::size_t domainsDone) {
    if (failure_) return;
    // Done only once its pages are committed.
    if (Status committed = recorder_.Commit(); !committed) {
      KeepFirstFailure(committed.failure());
      return;
    }
    const Status marked =
        MarkDomainDone(recorder_.store(), recorder_.run(), places[domainsDone - 1], holder_);
    if (!marked) KeepFirstFailure(marked.failure());
  };
  HarvestScheduler scheduler(claimed, hosts_, jobs_, timeoutSeconds_, pool_, reader_,
                             std::move(sink));
  return scheduler.Run([&] { return !failure_ && KeepLeases() && carryOn(); }, tickMs) && !failure_;
}
