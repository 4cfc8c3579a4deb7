// A run's walk over a whole domain list, many requests at once.
//
// Each domain is walked as the window walks it (the engine's LastPageOfWalk
// says which pages follow the first), but its further pages run at the same
// time as each other and as other domains' pages, up to `jobs` requests in
// flight. Pages reach the sink in the window's order, domain by domain and
// page by page, whatever order the answers come in.
//
// A slow domain holds up no job:
// - While the first unfinished domain waits for its answers, every job goes
//   on with later domains; their pages are held until every earlier page
//   has gone to the sink.
// - Memory is bounded by what held pages cost (keywords, addresses and a
//   fixed overhead each), not by their number: a request that may add to
//   them starts only while the held bytes, plus kPageAllowance for each such
//   request in flight, stay within the budget.
// - The first unfinished domain, with none of its requests in flight, always
//   gets its next one: that page goes straight to the sink, so the run always
//   moves on, and with the budget reached the other jobs wait for it.
// - A page costing more than the allowance can take the held bytes past the
//   budget by its excess; no further request is let in until delivery brings
//   them back under.
// - Further pages go to the earliest domain first, so held pages drain as
//   early as they can; a new domain starts first while fewer further pages
//   are known than there are jobs, so no job waits for a first page to tell
//   what comes next.
//
// Not thread-safe: everything runs on the thread that calls Run, the sink
// too.
#ifndef RUZIDUZ_RUN_HARVEST_SCHEDULER_H_
#define RUZIDUZ_RUN_HARVEST_SCHEDULER_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "harvest/domain_walk.h"
#include "run/request_pool.h"

// Where the pages go, in order.
struct HarvestSink {
  PageSink page;
  // After a domain's last page, with the number of domains done so far.
  std::function<void(std::size_t domainsDone)> domainDone;
  // Optional, for a resumed run: a page read by an earlier attempt, taken
  // instead of a request (nullopt: request it), by the domain's place in the
  // list and the page number.
  std::function<std::optional<PageResult>(std::size_t domain, int page)> stored = nullptr;
  // Optional: each page as soon as it is read (after its last try), before
  // it waits for earlier pages, with its domain's place in the list and the
  // HTTP status.
  std::function<void(std::size_t domain, const PageResult& page, int status)> read = nullptr;
};

class HarvestScheduler {
 public:
  // The held bytes a run allows by default: room for several thousand
  // domains' keywords behind a slow one, well under the command's 64 MB.
  static constexpr std::size_t kHeldBytesBudget = std::size_t{16} << 20;

  // domains, hosts, pool, reader and the sink must outlive the scheduler.
  // Each request is the window's: the page address, header set "1" and
  // timeoutSeconds for each time-out. heldBytesBudget bounds the held pages
  // as said above.
  HarvestScheduler(const std::vector<Text>& domains, const ServiceHosts& hosts, int jobs,
                   int timeoutSeconds, RequestPool& pool, RankingPageReader& reader,
                   HarvestSink sink, std::size_t heldBytesBudget = kHeldBytesBudget);

  // Requests and delivers every page. Between rounds of the pool, each at
  // most tickMs long, it asks carryOn whether to go on; false stops it at
  // once, leaving requests in the pool. Gives whether every page was
  // delivered.
  bool Run(const std::function<bool()>& carryOn, int tickMs);

  // What the pages read but not yet delivered cost now, in bytes.
  std::size_t HeldBytes() const { return heldBytes_; }
  // Domains read to their last page that wait for an earlier one to finish.
  std::size_t DomainsWaiting() const { return domainsWaiting_; }
  // The place in the list of the domain those wait for: the first
  // unfinished one; nothing while none waits.
  std::optional<std::size_t> Blocking() const;

  // What a page is taken to cost before it is read: well above a ranking
  // page's keywords, which cost a few hundred bytes to a few kilobytes.
  static constexpr std::size_t kPageAllowance = std::size_t{16} << 10;
  // What a read page costs while it is held.
  static std::size_t HeldCost(const PageResult& page);

 private:
  struct HeldPage {
    PageResult page;
    std::size_t cost;  // HeldCost when it came in
  };

  struct DomainState {
    std::size_t index;  // in the list
    bool firstPageRead = false;
    int lastPage = 1;  // LastPageOfWalk once the first page is read
    int nextToRequest = 1;
    int nextToDeliver = 1;
    int pagesRead = 0;
    int inFlight = 0;
    std::map<int, HeldPage> held;  // read, waiting for an earlier page
  };

  bool Finished() const;
  // Starts requests while the limits allow.
  void Fill();
  // Whether one more request that may add to the held pages fits the budget.
  bool WithinBudget() const;
  void Request(DomainState& domain, bool reserves);
  void Read(std::size_t index, bool reserves, PageRequest&& page, WebResponse&& response);
  // Takes a read page, whether requested or stored.
  void Accept(std::size_t index, bool reserves, PageResult&& result);
  // Accepts the stored pages that Request found, until none is left.
  void TakeStored();
  // Hands the first domains' ready pages to the sink, in order.
  void Deliver();

  const std::vector<Text>& domains_;
  const ServiceHosts& hosts_;
  const int jobs_;
  const int timeoutSeconds_;
  const std::size_t budget_;
  RequestPool& pool_;
  RankingPageReader& reader_;
  HarvestSink sink_;

  std::deque<DomainState> started_;  // in list order; front: first unfinished
  std::size_t nextDomain_ = 0;
  std::size_t domainsDone_ = 0;
  int inFlight_ = 0;
  int reserved_ = 0;  // requests in flight holding an allowance of the budget
  std::size_t heldBytes_ = 0;
  std::size_t domainsWaiting_ = 0;
  int knownFurtherPages_ = 0;  // of started domains, not yet requested
  // Indices of started domains with further pages not yet requested.
  std::set<std::size_t> withFurtherPages_;
  // Stored pages taken in place of requests, counted in flight until
  // accepted: accepting them one by one from Request would recurse as deep
  // as the run is long.
  std::deque<std::tuple<std::size_t, bool, PageResult>> storedReady_;
};

#endif  // RUZIDUZ_RUN_HARVEST_SCHEDULER_H_
