// The fetch policy beneath the scheduler's pool: retries happen inside the
// pool, each request's callback runs once with the last answer and its
// tries, Retry-After holds every start, and no start happens before its time
// on the fake clock.
#include "run/policy_request_pool.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Answers every queued request on Perform from a script by address: the
// n-th try of an address gets answers[n] (the last one after that). Each
// Perform moves the fake clock on by 1 ms.
class ScriptedInner : public RequestPool {
 public:
  explicit ScriptedInner(FetchClock::time_point& now) : now_(now) {}

  void Add(WebRequest request, Done done) override {
    starts.push_back({request.url, now_});
    queued_.push_back({std::move(request), std::move(done)});
  }
  std::size_t Perform(int) override {
    now_ += milliseconds(1);
    std::deque<Queued> answering;
    answering.swap(queued_);
    for (Queued& q : answering) {
      const auto& list = answers.at(q.request.url);
      const std::size_t n = tries[q.request.url]++;
      q.done(WebResponse(list[std::min(n, list.size() - 1)]));
    }
    return queued_.size();
  }

  std::map<Text, std::vector<WebResponse>> answers;
  std::map<Text, std::size_t> tries;
  std::vector<std::pair<Text, FetchClock::time_point>> starts;

 private:
  struct Queued {
    WebRequest request;
    Done done;
  };
  FetchClock::time_point& now_;
  std::deque<Queued> queued_;
};

WebResponse Status(int status, std::string retryAfter = "") {
  WebResponse response;
  response.status = status;
  response.retryAfter = std::move(retryAfter);
  return response;
}

struct Harness {
  explicit Harness(FetchSettings settings) : policy(std::move(settings), 11) {
    auto scripted = std::make_unique<ScriptedInner>(now);
    inner = scripted.get();
    pool = std::make_unique<PolicyRequestPool>(
        std::move(scripted), policy, [this] { return now; },
        [this](milliseconds wait) {
          slept += wait;
          now += wait;
        });
  }
  // Adds a request for url that records its answer.
  void Add(const Text& url) {
    WebRequest request;
    request.url = url;
    pool->Add(request,
              [this, url](WebResponse&& response) { answers[url].push_back(std::move(response)); });
  }
  // Performs until nothing is left, at most 10,000 rounds.
  void Drain() {
    for (int round = 0; round < 10000 && pool->Perform(50) > 0; ++round) {
    }
  }

  FetchClock::time_point now = FetchClock::time_point(seconds(1000));
  FetchPolicy policy;
  ScriptedInner* inner = nullptr;
  std::unique_ptr<PolicyRequestPool> pool;
  std::map<Text, std::vector<WebResponse>> answers;
  milliseconds slept{0};
};

TEST(PolicyRequestPool, RetriesBeneathAndAnswersOnceWithTheTries) {
  Harness h(FetchSettings{});
  h.inner->answers["http://r/ok"] = {Status(200)};
  h.inner->answers["http://r/flaky"] = {Status(503), Status(502), Status(200)};
  h.inner->answers["http://r/gone"] = {Status(404)};
  h.inner->answers["http://r/down"] = {Status(500)};
  for (const char* url : {"http://r/ok", "http://r/flaky", "http://r/gone", "http://r/down"}) {
    h.Add(url);
  }
  h.Drain();
  static const struct {
    const char* url;
    int status;
    int tries;
  } expected[] = {{"http://r/ok", 200, 1},
                  {"http://r/flaky", 200, 3},
                  {"http://r/gone", 404, 1},
                  {"http://r/down", 500, 3}};
  for (const auto& e : expected) {
    ASSERT_EQ(h.answers[e.url].size(), 1u) << e.url;
    EXPECT_EQ(h.answers[e.url][0].status, e.status) << e.url;
    EXPECT_EQ(h.answers[e.url][0].tries, e.tries) << e.url;
  }
  EXPECT_EQ(h.policy.Retries(), 4u);
  // The waits were slept on the fake clock, not on the real one.
  EXPECT_GT(h.slept, milliseconds(0));
}

TEST(PolicyRequestPool, RetryAfterHoldsEveryStart) {
  Harness h(FetchSettings{});
  h.inner->answers["http://r/1"] = {Status(429, "5"), Status(200)};
  h.inner->answers["http://r/2"] = {Status(200)};
  h.Add("http://r/1");
  h.pool->Perform(50);  // page 1 refused: every start waits 5 s
  const FetchClock::time_point refusedAt = h.now;
  h.Add("http://r/2");
  h.Drain();
  ASSERT_EQ(h.answers["http://r/2"].size(), 1u);
  for (const auto& [url, at] : h.inner->starts) {
    if (at >= refusedAt) {
      EXPECT_GE(at, refusedAt + seconds(5) - milliseconds(2)) << url;
    }
  }
  EXPECT_EQ(h.answers["http://r/1"][0].tries, 2);
}

TEST(PolicyRequestPool, CapSpacesTheStarts) {
  FetchSettings settings;
  settings.rate = 10;
  Harness h(settings);
  for (int i = 0; i < 20; ++i) {
    h.inner->answers["http://r/" + std::to_string(i)] = {Status(200)};
    h.Add("http://r/" + std::to_string(i));
  }
  h.Drain();
  ASSERT_EQ(h.inner->starts.size(), 20u);
  for (std::size_t i = 1; i < h.inner->starts.size(); ++i) {
    EXPECT_GE(h.inner->starts[i].second - h.inner->starts[i - 1].second, milliseconds(99))
        << "start " << i;
  }
}

}  // namespace
