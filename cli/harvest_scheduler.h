// The batch command's walk over a whole domain list, many requests at once.
//
// Each domain is walked as the window walks it (the first page, then pages
// 2 to F + 1, F being the first page's further-page count), but its further
// pages run at the same time as each other and as other domains' pages, up
// to `jobs` requests in flight. Pages reach the sink in the window's order,
// domain by domain and page by page, whatever order the answers come in.
//
// Memory is bounded by the jobs, not by the list: a page read before an
// earlier one is held until the earlier ones have gone to the sink, and no
// request starts while held pages and requests in flight reach
// HeldPageBound(jobs), except for the first unfinished domain, whose pages
// are the ones the held pages wait for. Further pages go to the earliest
// domain first, so the held pages drain as early as they can; a new domain
// starts first while fewer further pages are known than there are jobs, so
// no job waits for a first page to tell what comes next.
//
// Not thread-safe: everything runs on the thread that calls Run, the sink
// too.
#ifndef RUZIDUZ_CLI_HARVEST_SCHEDULER_H_
#define RUZIDUZ_CLI_HARVEST_SCHEDULER_H_

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "cli/request_pool.h"
#include "harvest/domain_walk.h"

// Where the pages go, in order.
struct HarvestSink {
  PageSink page;
  // After a domain's last page, with the number of domains done so far.
  std::function<void(std::size_t domainsDone)> domainDone;
};

class HarvestScheduler {
 public:
  // domains, hosts, pool, reader and the sink must outlive the scheduler.
  // Each request is the window's: the page address, header set "1" and
  // timeoutSeconds for each time-out.
  HarvestScheduler(const std::vector<Text>& domains, const ServiceHosts& hosts, int jobs,
                   int timeoutSeconds, RequestPool& pool, RankingPageReader& reader,
                   HarvestSink sink);

  // Requests and delivers every page. Between rounds of the pool, each at
  // most tickMs long, it asks carryOn whether to go on; false stops it at
  // once, leaving requests in the pool. Gives whether every page was
  // delivered.
  bool Run(const std::function<bool()>& carryOn, int tickMs);

  // Pages held plus requests in flight past which no domain but the first
  // unfinished one gets a request.
  static int HeldPageBound(int jobs);

 private:
  struct DomainState {
    std::size_t index;  // in the list
    bool firstPageRead = false;
    int lastPage = 1;  // 1 + F once the first page is read
    int nextToRequest = 1;
    int nextToDeliver = 1;
    std::map<int, PageResult> held;  // read, waiting for an earlier page
  };

  bool Finished() const;
  // Starts requests while the limits allow.
  void Fill();
  void Request(DomainState& domain);
  void Read(std::size_t index, PageRequest&& page, WebResponse&& response);
  // Hands the first domains' ready pages to the sink, in order.
  void Deliver();

  const std::vector<Text>& domains_;
  const ServiceHosts& hosts_;
  const int jobs_;
  const int bound_;
  const int timeoutSeconds_;
  RequestPool& pool_;
  RankingPageReader& reader_;
  HarvestSink sink_;

  std::deque<DomainState> started_;  // in list order; front: first unfinished
  std::size_t nextDomain_ = 0;
  std::size_t domainsDone_ = 0;
  int inFlight_ = 0;
  int held_ = 0;
  int knownFurtherPages_ = 0;  // of started domains, not yet requested
};

#endif  // RUZIDUZ_CLI_HARVEST_SCHEDULER_H_
