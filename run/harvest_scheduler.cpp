#include "run/harvest_scheduler.h"

#include <algorithm>
#include <utility>

#include "harvest/page_address.h"
#include "harvest/request_policy.h"

namespace {

// What the allocator keeps beside each block it hands out.
constexpr std::size_t kAllocationOverhead = 16;

// The heap bytes behind a string; a short one lives inside the object.
std::size_t HeapBytes(const std::string& s) {
  static const std::size_t kInPlace = std::string().capacity();
  return s.capacity() > kInPlace ? s.capacity() + 1 + kAllocationOverhead : 0;
}

}  // namespace

HarvestScheduler::HarvestScheduler(const std::vector<Text>& domains, const ServiceHosts& hosts,
                                   int jobs, int timeoutSeconds, RequestPool& pool,
                                   RankingPageReader& reader, HarvestSink sink,
                                   std::size_t heldBytesBudget)
    : domains_(domains),
      hosts_(hosts),
      jobs_(std::max(1, jobs)),
      timeoutSeconds_(timeoutSeconds),
      budget_(heldBytesBudget),
      pool_(pool),
      reader_(reader),
      sink_(std::move(sink)) {}

std::size_t HarvestScheduler::HeldCost(const PageResult& page) {
  // The page's node in its domain's held pages, and the domain's own state,
  // which a held page keeps alive.
  constexpr std::size_t kPageOverhead =
      sizeof(HeldPage) + sizeof(DomainState) + 4 * sizeof(void*) + 2 * kAllocationOverhead;
  std::size_t bytes = kPageOverhead + HeapBytes(page.request.domain) +
                      HeapBytes(page.request.address) + HeapBytes(page.failure);
  if (page.keywords.capacity() > 0) {
    bytes += page.keywords.capacity() * sizeof(Text) + kAllocationOverhead;
  }
  for (const Text& keyword : page.keywords) bytes += HeapBytes(keyword);
  return bytes;
}

bool HarvestScheduler::Run(const std::function<bool()>& carryOn, int tickMs) {
  Fill();
  TakeStored();
  while (!Finished()) {
    if (!carryOn()) return false;
    pool_.Perform(tickMs);
    TakeStored();
  }
  return true;
}

std::optional<std::size_t> HarvestScheduler::Blocking() const {
  if (domainsWaiting_ == 0 || started_.empty()) return std::nullopt;
  return started_.front().index;
}

bool HarvestScheduler::Finished() const {
  return nextDomain_ == domains_.size() && started_.empty();
}

bool HarvestScheduler::WithinBudget() const {
  return heldBytes_ + (static_cast<std::size_t>(reserved_) + 1) * kPageAllowance <= budget_;
}

void HarvestScheduler::Fill() {
  while (inFlight_ < jobs_) {
    // A new domain first while too few further pages are known to keep the
    // jobs busy: a job left waiting for first pages to tell what comes next
    // is what would make the run longer than its requests need.
    if (nextDomain_ < domains_.size() && knownFurtherPages_ < jobs_) {
      // With nothing started, the new domain is the first unfinished one.
      const bool first = started_.empty();
      if (first || WithinBudget()) {
        started_.emplace_back();
        started_.back().index = nextDomain_++;
        Request(started_.back(), !first);
        continue;
      }
    }
    if (withFurtherPages_.empty()) return;
    DomainState& domain = started_[*withFurtherPages_.begin() - started_.front().index];
    // The first unfinished domain with nothing in flight: its next page is
    // the one delivery waits for, and it goes to the sink as soon as read.
    const bool awaited = &domain == &started_.front() && domain.inFlight == 0;
    if (!awaited && !WithinBudget()) return;
    Request(domain, !awaited);
  }
}

void HarvestScheduler::Request(DomainState& domain, bool reserves) {
  const Text& name = domains_[domain.index];
  const int page = domain.nextToRequest++;
  if (page > 1) {
    --knownFurtherPages_;
    if (domain.nextToRequest > domain.lastPage) withFurtherPages_.erase(domain.index);
  }
  PageRequest pageRequest{name, page, RankPageAddress(hosts_.rankHost, name, page)};
  ++domain.inFlight;
  ++inFlight_;
  if (reserves) ++reserved_;
  if (sink_.stored) {
    if (std::optional<PageResult> stored = sink_.stored(domain.index, page)) {
      stored->request = std::move(pageRequest);
      storedReady_.emplace_back(domain.index, reserves, std::move(*stored));
      return;
    }
  }
  WebRequest request = PageWebRequest(pageRequest.address, timeoutSeconds_);
  pool_.Add(std::move(request),
            [this, index = domain.index, reserves,
             pageRequest = std::move(pageRequest)](WebResponse&& response) mutable {
              Read(index, reserves, std::move(pageRequest), std::move(response));
            });
}

void HarvestScheduler::Read(std::size_t index, bool reserves, PageRequest&& page,
                            WebResponse&& response) {
  PageResult result = reader_.Read(std::move(page), response);
  if (sink_.read) sink_.read(index, result, response.status);
  Accept(index, reserves, std::move(result));
}

void HarvestScheduler::TakeStored() {
  while (!storedReady_.empty()) {
    auto [index, reserves, result] = std::move(storedReady_.front());
    storedReady_.pop_front();
    Accept(index, reserves, std::move(result));
  }
}

void HarvestScheduler::Accept(std::size_t index, bool reserves, PageResult&& result) {
  --inFlight_;
  if (reserves) --reserved_;
  // Domains start in list order and leave from the front only, so a
  // domain's place in started_ follows from its index.
  DomainState& domain = started_[index - started_.front().index];
  --domain.inFlight;
  const int number = result.request.page;
  if (number == 1) {
    domain.firstPageRead = true;
    domain.lastPage = LastPageOfWalk(result);
    knownFurtherPages_ += domain.lastPage - 1;
    if (domain.lastPage > 1) withFurtherPages_.insert(domain.index);
  }
  // Further pages are asked for only once the first is read, so this is
  // the domain's last page to come in.
  if (++domain.pagesRead == domain.lastPage) ++domainsWaiting_;
  const std::size_t cost = HeldCost(result);
  heldBytes_ += cost;
  domain.held.emplace(number, HeldPage{std::move(result), cost});
  Deliver();
  Fill();
}

void HarvestScheduler::Deliver() {
  while (!started_.empty()) {
    DomainState& first = started_.front();
    for (auto it = first.held.begin(); it != first.held.end() && it->first == first.nextToDeliver;
         it = first.held.erase(it)) {
      heldBytes_ -= it->second.cost;
      ++first.nextToDeliver;
      sink_.page(std::move(it->second.page));
    }
    if (!first.firstPageRead || first.nextToDeliver <= first.lastPage) return;
    --domainsWaiting_;
    started_.pop_front();
    sink_.domainDone(++domainsDone_);
  }
}
