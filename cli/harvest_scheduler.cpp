#include "cli/harvest_scheduler.h"

#include <algorithm>
#include <utility>

#include "harvest/page_address.h"

namespace {

// Held pages allowed per job. A domain waiting for the first unfinished one
// to end holds at most a few pages; eight a job keep every job busy while
// the first domain's further pages are fetched, and cost little memory (a
// page's keywords are a few hundred bytes).
constexpr int kHeldPagesPerJob = 8;

// The window's header set: the mobile one.
const Text kMobileHeaderSet = "1";

}  // namespace

HarvestScheduler::HarvestScheduler(const std::vector<Text>& domains, const ServiceHosts& hosts,
                                   int jobs, int timeoutSeconds, RequestPool& pool,
                                   RankingPageReader& reader, HarvestSink sink)
    : domains_(domains),
      hosts_(hosts),
      jobs_(std::max(1, jobs)),
      bound_(HeldPageBound(jobs_)),
      timeoutSeconds_(timeoutSeconds),
      pool_(pool),
      reader_(reader),
      sink_(std::move(sink)) {}

int HarvestScheduler::HeldPageBound(int jobs) { return kHeldPagesPerJob * jobs; }

bool HarvestScheduler::Run(const std::function<bool()>& carryOn, int tickMs) {
  Fill();
  while (!Finished()) {
    if (!carryOn()) return false;
    pool_.Perform(tickMs);
  }
  return true;
}

bool HarvestScheduler::Finished() const {
  return nextDomain_ == domains_.size() && started_.empty();
}

void HarvestScheduler::Fill() {
  while (inFlight_ < jobs_) {
    const bool withinBound = held_ + inFlight_ < bound_;
    const bool canStart = nextDomain_ < domains_.size() && (started_.empty() || withinBound);
    // A new domain first while too few further pages are known to keep the
    // jobs busy: a job left waiting for first pages to tell what comes next
    // is what would make the run longer than its requests need.
    if (canStart && knownFurtherPages_ < jobs_) {
      started_.emplace_back();
      started_.back().index = nextDomain_++;
      Request(started_.back());
      continue;
    }
    const auto waiting = std::find_if(started_.begin(), started_.end(), [](const DomainState& d) {
      return d.firstPageRead && d.nextToRequest <= d.lastPage;
    });
    if (waiting == started_.end() || (waiting != started_.begin() && !withinBound)) return;
    --knownFurtherPages_;
    Request(*waiting);
  }
}

void HarvestScheduler::Request(DomainState& domain) {
  const Text& name = domains_[domain.index];
  const int page = domain.nextToRequest++;
  PageRequest pageRequest{name, page, RankPageAddress(hosts_.rankHost, name, page)};
  WebRequest request;  // every parameter not set here is left empty, as the window leaves it
  request.url = pageRequest.address;
  request.headerSet = kMobileHeaderSet;
  request.timeoutSeconds = timeoutSeconds_;
  ++inFlight_;
  pool_.Add(std::move(request), [this, index = domain.index, pageRequest = std::move(pageRequest)](
                                    WebResponse&& response) mutable {
    Read(index, std::move(pageRequest), std::move(response));
  });
}

void HarvestScheduler::Read(std::size_t index, PageRequest&& page, WebResponse&& response) {
  --inFlight_;
  // Domains start in list order and leave from the front only, so a
  // domain's place in started_ follows from its index.
  DomainState& domain = started_[index - started_.front().index];
  PageResult result = reader_.Read(std::move(page), response);
  const int number = result.request.page;
  if (number == 1) {
    domain.firstPageRead = true;
    domain.lastPage = 1 + std::max(0, result.furtherPages);
    knownFurtherPages_ += domain.lastPage - 1;
  }
  domain.held.emplace(number, std::move(result));
  ++held_;
  Deliver();
  Fill();
}

void HarvestScheduler::Deliver() {
  while (!started_.empty()) {
    DomainState& first = started_.front();
    for (auto it = first.held.begin(); it != first.held.end() && it->first == first.nextToDeliver;
         it = first.held.erase(it)) {
      --held_;
      ++first.nextToDeliver;
      sink_.page(std::move(it->second));
    }
    if (!first.firstPageRead || first.nextToDeliver <= first.lastPage) return;
    started_.pop_front();
    sink_.domainDone(++domainsDone_);
  }
}
