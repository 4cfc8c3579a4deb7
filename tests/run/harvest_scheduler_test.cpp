// The walk over a domain list with many requests in flight, driven by a
// scripted pool that answers in whatever order a test picks: the pages must
// come out as the window's one-at-a-time walk gives them, within the limits
// on requests in flight and held bytes, a slow domain must hold up no other,
// and a resumed run must ask only for the pages it lacks.
#include "run/harvest_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "harvest/page_address.h"

namespace {

// Pages of a scripted service: domain "dN" has 1 + N % 4 pages, "big" has
// 60, "wide" 2, "fail" has none (its transfers fail). Every page lists
// keywords that name it: three, or 1,000 on "wide", whose pages cost far more
// than the scheduler allows for a page before reading it.
int PagesOf(const Text& domain) {
  if (domain == "big") return 60;
  if (domain == "wide") return 2;
  if (domain == "fail") return 0;
  return 1 + std::stoi(domain.substr(1)) % 4;
}

int KeywordsOf(const Text& domain) { return domain == "wide" ? 1000 : 3; }

WebResponse Answer(const Text& address) {
  const Text prefix = "http://rank.example.com/baidu/";
  const Text rest = address.substr(prefix.size());
  const Text domain = rest.substr(0, rest.find('/'));
  const Text pagePart = rest.substr(domain.size() + 1);
  const int page = pagePart.empty() ? 1 : std::stoi(pagePart);
  if (PagesOf(domain) == 0) return WebResponse{{}, 0, "Could not resolve host"};
  Text html;
  for (int k = 0; k < KeywordsOf(domain); ++k) {
    html += "<a href=\"http://keyword.example.com/k" + domain + "p" + std::to_string(page) + "n" +
            std::to_string(k) + "/\">";
  }
  for (int marker = 0; marker < PagesOf(domain); ++marker) html += "/position/\">";
  return WebResponse{ByteSet(html.begin(), html.end()), 200, {}};
}

// Answers one queued request per Perform, picked by the order it is given,
// and keeps watch over what the scheduler asks of it.
class ScriptedPool : public RequestPool {
 public:
  enum class Order { kFirstQueued, kLastQueued, kRandom };

  explicit ScriptedPool(Order order, unsigned seed = 1) : order_(order), random_(seed) {}

  void Add(WebRequest request, Done done) override {
    requests.push_back(request);
    queued_.push_back({std::move(request), std::move(done)});
    maxQueued = std::max(maxQueued, queued_.size());
  }

  std::size_t Perform(int) override {
    std::size_t i = PickAnswerable();
    if (i == queued_.size()) return queued_.size();
    Queued next = std::move(queued_[i]);
    queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(i));
    next.done(Answer(next.request.url));
    return queued_.size();
  }

  // Requests whose address contains this are not answered while others are
  // queued: a slow service for one domain.
  Text slow;
  std::vector<WebRequest> requests;  // in the order they were added
  std::size_t maxQueued = 0;

 private:
  struct Queued {
    WebRequest request;
    Done done;
  };

  std::size_t PickAnswerable() {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < queued_.size(); ++i) {
      if (slow.empty() || queued_[i].request.url.find(slow) == Text::npos) candidates.push_back(i);
    }
    if (candidates.empty() && !queued_.empty()) candidates.push_back(0);
    if (candidates.empty()) return queued_.size();
    switch (order_) {
      case Order::kFirstQueued:
        return candidates.front();
      case Order::kLastQueued:
        return candidates.back();
      case Order::kRandom:
        return candidates[std::uniform_int_distribution<std::size_t>(
            0, candidates.size() - 1)(random_)];
    }
    return candidates.front();
  }

  Order order_;
  std::mt19937 random_;
  std::vector<Queued> queued_;
};

struct Delivered {
  Text domain;
  int page;
  TextArray keywords;
  std::string failure;
  bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivered& d) {
  return out << d.domain << " page " << d.page << " (" << d.keywords.size() << " keywords) "
             << d.failure;
}

// The window's walk: one domain after another, one page after another.
std::vector<Delivered> WindowWalk(const std::vector<Text>& domains) {
  std::vector<Delivered> pages;
  RankingPageReader reader;
  for (const Text& domain : domains) {
    WalkDomain(
        domain, ServiceHosts{}, reader, [](const PageRequest& r) { return Answer(r.address); },
        [&](PageResult&& p) {
          pages.push_back({p.request.domain, p.request.page, p.keywords, p.failure});
        });
  }
  return pages;
}

struct Outcome {
  bool complete = false;
  std::vector<Delivered> pages;
  std::vector<std::size_t> domainsDone;   // as each domain finished
  std::size_t mostHeldBytes = 0;          // looked at after every step
  std::size_t waitingAtTheFirstPage = 0;  // domains read to the end by then
};

// Runs the scheduler over domains; watch, when given, runs after every step
// (every round of the pool and every page delivered).
Outcome Harvest(
    const std::vector<Text>& domains, int jobs, ScriptedPool& pool,
    const std::function<bool()>& carryOn = [] { return true; },
    std::size_t budget = HarvestScheduler::kHeldBytesBudget,
    const std::function<void(const HarvestScheduler&)>& watch = nullptr) {
  Outcome outcome;
  RankingPageReader reader;
  const ServiceHosts hosts;
  HarvestScheduler* running = nullptr;
  const auto step = [&] {
    outcome.mostHeldBytes = std::max(outcome.mostHeldBytes, running->HeldBytes());
    if (watch) watch(*running);
  };
  HarvestScheduler scheduler(
      domains, hosts, jobs, 7, pool, reader,
      {[&](PageResult&& p) {
         outcome.pages.push_back({p.request.domain, p.request.page, p.keywords, p.failure});
         if (outcome.pages.size() == 1) outcome.waitingAtTheFirstPage = running->DomainsWaiting();
         step();
       },
       [&](std::size_t done) { outcome.domainsDone.push_back(done); }},
      budget);
  running = &scheduler;
  outcome.complete = scheduler.Run(
      [&] {
        step();
        return carryOn();
      },
      0);
  return outcome;
}

std::vector<Text> Domains(int count) {
  std::vector<Text> domains;
  for (int i = 0; i < count; ++i) domains.push_back("d" + std::to_string(i));
  return domains;
}

TEST(HarvestScheduler, PagesComeInTheWindowsOrderWhateverTheAnswerOrder) {
  std::vector<Text> domains = Domains(40);
  domains.insert(domains.begin() + 5, "fail");
  domains.insert(domains.begin() + 20, "big");
  domains.insert(domains.begin() + 30, "wide");
  const std::vector<Delivered> expected = WindowWalk(domains);
  static const struct {
    const char* name;
    ScriptedPool::Order order;
    unsigned seed;
  } orders[] = {
      {"first queued first", ScriptedPool::Order::kFirstQueued, 0},
      {"last queued first", ScriptedPool::Order::kLastQueued, 0},
      {"random, seed 1", ScriptedPool::Order::kRandom, 1},
      {"random, seed 2", ScriptedPool::Order::kRandom, 2},
  };
  for (const auto& o : orders) {
    for (const int jobs : {1, 3, 16, 64}) {
      SCOPED_TRACE(std::string(o.name) + ", jobs " + std::to_string(jobs));
      ScriptedPool pool(o.order, o.seed);
      const Outcome outcome = Harvest(domains, jobs, pool);
      EXPECT_TRUE(outcome.complete);
      EXPECT_EQ(outcome.pages, expected);
      EXPECT_LE(pool.maxQueued, static_cast<std::size_t>(jobs));
      ASSERT_EQ(outcome.domainsDone.size(), domains.size());
      EXPECT_EQ(outcome.domainsDone.back(), domains.size());
    }
  }
}

TEST(HarvestScheduler, RequestsAreTheWindowsWithTheGivenTimeout) {
  ScriptedPool pool(ScriptedPool::Order::kFirstQueued);
  Harvest({"d1"}, 4, pool);
  ASSERT_EQ(pool.requests.size(), 2u);
  for (int page = 1; page <= 2; ++page) {
    const WebRequest& r = pool.requests[page - 1];
    EXPECT_EQ(r.url, RankPageAddress(RankHost, "d1", page));
    EXPECT_EQ(r.headerSet, "1");
    EXPECT_EQ(r.timeoutSeconds, 7);
    EXPECT_EQ(r.method, "");
    EXPECT_EQ(r.headers, "");
  }
}

// The first domain answers last, as a domain running into its time-out
// does: every other domain is read meanwhile and waits for it, and the
// output keeps the window's order.
TEST(HarvestScheduler, ASlowFirstDomainHoldsUpNoOther) {
  for (const int jobs : {2, 4, 16}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    std::vector<Text> domains = Domains(100);
    domains.insert(domains.begin(), "big");
    ScriptedPool pool(ScriptedPool::Order::kFirstQueued);
    pool.slow = "/big/";
    const Outcome outcome = Harvest(domains, jobs, pool);
    EXPECT_EQ(outcome.waitingAtTheFirstPage, 100u);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.pages, WindowWalk(domains));
  }
}

// Behind a slow first domain the held pages grow until the budget stops
// them; they never pass it, and the output keeps the window's order. With no
// budget at all, the run still ends, one page at a time.
TEST(HarvestScheduler, HeldBytesNeverPassTheBudget) {
  std::vector<Text> domains = Domains(600);
  domains.insert(domains.begin(), "big");
  const std::vector<Delivered> expected = WindowWalk(domains);
  static const struct {
    const char* name;
    std::size_t budget;
  } budgets[] = {
      {"none", 0},
      {"four pages' allowance", 4 * HarvestScheduler::kPageAllowance},
      {"forty pages' allowance", 40 * HarvestScheduler::kPageAllowance},
  };
  for (const auto& b : budgets) {
    for (const auto order : {ScriptedPool::Order::kFirstQueued, ScriptedPool::Order::kRandom}) {
      for (const int jobs : {1, 4, 16}) {
        SCOPED_TRACE(std::string("budget ") + b.name + ", jobs " + std::to_string(jobs) +
                     (order == ScriptedPool::Order::kRandom ? ", random" : ", first queued"));
        ScriptedPool pool(order);
        pool.slow = "/big/";
        const Outcome outcome = Harvest(
            domains, jobs, pool, [] { return true; }, b.budget);
        EXPECT_LE(outcome.mostHeldBytes, b.budget);
        // The budget is what held the requests back, not something else.
        if (jobs > 1 && b.budget > 0) {
          EXPECT_GT(outcome.mostHeldBytes, b.budget / 2);
        }
        EXPECT_TRUE(outcome.complete);
        EXPECT_EQ(outcome.pages, expected);
        EXPECT_LE(pool.maxQueued, static_cast<std::size_t>(jobs));
      }
    }
  }
}

// A page costing more than the allowance takes the held bytes past a small
// budget; the run still ends, in order, and holds nothing at its end.
TEST(HarvestScheduler, APageBeyondItsAllowanceIsHeldAndDelivered) {
  std::vector<Text> domains = Domains(30);
  domains.insert(domains.begin() + 3, "wide");
  domains.insert(domains.begin(), "big");
  ScriptedPool pool(ScriptedPool::Order::kFirstQueued);
  pool.slow = "/big/";
  const std::size_t budget = 2 * HarvestScheduler::kPageAllowance;
  std::size_t heldAtTheEnd = 1;
  const Outcome outcome = Harvest(
      domains, 8, pool, [] { return true; }, budget,
      [&](const HarvestScheduler& scheduler) { heldAtTheEnd = scheduler.HeldBytes(); });
  EXPECT_GT(outcome.mostHeldBytes, budget);
  EXPECT_EQ(heldAtTheEnd, 0u);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.pages, WindowWalk(domains));
}

// A resumed run: the pages an earlier attempt read are taken instead of
// asked for, keep their place in the output, and are not reported as read
// again; every other page is asked for once.
TEST(HarvestScheduler, StoredPagesAreTakenInsteadOfRequested) {
  std::vector<Text> domains = Domains(24);
  domains.insert(domains.begin() + 7, "fail");
  std::map<std::pair<std::size_t, int>, PageResult> walk;  // by place in the list and page
  RankingPageReader reader;
  for (std::size_t place = 0; place < domains.size(); ++place) {
    WalkDomain(
        domains[place], ServiceHosts{}, reader,
        [](const PageRequest& r) { return Answer(r.address); },
        [&](PageResult&& p) { walk.emplace(std::pair(place, p.request.page), std::move(p)); });
  }
  using Kept = bool (*)(std::size_t place, int page);
  static const struct {
    const char* name;
    Kept kept;
  } cases[] = {
      {"nothing stored", [](std::size_t, int) { return false; }},
      {"every page stored", [](std::size_t, int) { return true; }},
      {"first pages only", [](std::size_t, int page) { return page == 1; }},
      {"further pages only", [](std::size_t, int page) { return page > 1; }},
      {"every other domain", [](std::size_t place, int) { return place % 2 == 0; }},
  };
  for (const auto& c : cases) {
    for (const int jobs : {1, 5}) {
      SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
      ScriptedPool pool(ScriptedPool::Order::kRandom, 3);
      std::vector<Delivered> pages;
      std::set<std::pair<std::size_t, int>> read;
      HarvestSink sink{[&](PageResult&& p) {
                         pages.push_back({p.request.domain, p.request.page, p.keywords, p.failure});
                       },
                       [](std::size_t) {}};
      sink.stored = [&](std::size_t place, int page) -> std::optional<PageResult> {
        if (!c.kept(place, page)) return std::nullopt;
        return walk.at({place, page});
      };
      sink.read = [&](std::size_t place, const PageResult& p, int) {
        EXPECT_TRUE(read.insert({place, p.request.page}).second) << "read twice";
      };
      const ServiceHosts hosts;
      HarvestScheduler scheduler(domains, hosts, jobs, 7, pool, reader, sink);
      EXPECT_TRUE(scheduler.Run([] { return true; }, 0));
      EXPECT_EQ(pages, WindowWalk(domains));
      std::set<std::pair<std::size_t, int>> expectedRead;
      std::multiset<Text> expectedRequests;
      for (const auto& [key, page] : walk) {
        if (c.kept(key.first, key.second)) continue;
        expectedRead.insert(key);
        expectedRequests.insert(RankPageAddress(RankHost, domains[key.first], key.second));
      }
      EXPECT_EQ(read, expectedRead);
      std::multiset<Text> requested;
      for (const WebRequest& r : pool.requests) requested.insert(r.url);
      EXPECT_EQ(requested, expectedRequests);
    }
  }
}

TEST(HarvestScheduler, StopsWhenToldAndGivesFalse) {
  ScriptedPool pool(ScriptedPool::Order::kFirstQueued);
  int rounds = 0;
  const Outcome outcome = Harvest(Domains(10), 2, pool, [&] { return ++rounds < 3; });
  EXPECT_FALSE(outcome.complete);
  EXPECT_LT(outcome.domainsDone.size(), 10u);
}

TEST(HarvestScheduler, AnEmptyListAsksForNothing) {
  ScriptedPool pool(ScriptedPool::Order::kFirstQueued);
  const Outcome outcome = Harvest({}, 4, pool, [] { return false; });
  EXPECT_TRUE(outcome.complete);
  EXPECT_TRUE(pool.requests.empty());
}

}  // namespace
