// The fetch policy: its values, and a whole page's tries under a fake clock
// and a scripted network.
#include "harvest/fetch_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "harvest/fetch_failure.h"
#include "tests/harvest/fetch_test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(FetchValues, AcceptedAndRefused) {
  EXPECT_EQ(*ParseRetries("0"), 0);
  EXPECT_EQ(*ParseRetries("20"), 20);
  for (const char* bad : {"21", "-1", "", "2x", " 2"}) EXPECT_FALSE(ParseRetries(bad)) << bad;
  EXPECT_EQ(ParseRetries("21").reason(), "\"21\" is not a number from 0 to 20");
  EXPECT_EQ(*ParseRetryMaxTime("1"), 1);
  for (const char* bad : {"0", "86401", "", "1e3"}) EXPECT_FALSE(ParseRetryMaxTime(bad)) << bad;
  static const struct {
    const char* text;
    double rate;
  } rates[] = {{"0", 0}, {"50", 50}, {"2.5", 2.5}, {"0.25", 0.25}, {"100000", 100000}};
  for (const auto& r : rates) EXPECT_DOUBLE_EQ(*ParseRate(r.text), r.rate) << r.text;
  for (const char* bad : {"", "-1", "1.", ".5", "1.2.3", "100001", "1e2", "nan", "inf", "5/s"}) {
    EXPECT_FALSE(ParseRate(bad)) << bad;
  }
}

struct Script {
  std::map<std::string, std::vector<WebResponse>> answers;
  std::map<std::string, int> tries;
  std::vector<std::string> proxiesUsed;

  WebResponse Answer(const WebRequest& request) {
    proxiesUsed.push_back(request.proxyAddress);
    const auto& list = answers.at(request.url);
    const int n = tries[request.url]++;
    return list[std::min<std::size_t>(n, list.size() - 1)];
  }
};

// Runs FetchWithPolicy with a fake clock that moves only by waits (and 5 ms
// a try); gives the answer, the waits and the time spent.
struct Fetched {
  WebResponse answer;
  std::vector<milliseconds> waits;
  milliseconds spent{0};
};

Fetched FetchScripted(FetchPolicy& policy, Script& script, const std::string& url,
                      FetchClock::time_point& now) {
  Fetched fetched;
  const FetchClock::time_point start = now;
  WebRequest request;
  request.url = url;
  fetched.answer = FetchWithPolicy(
      policy, request,
      [&](WebRequest& r) {
        now += milliseconds(5);
        return script.Answer(r);
      },
      [&](milliseconds wait, const FetchPolicy::Page&) {
        fetched.waits.push_back(wait);
        now += wait;
      },
      [&] { return now; });
  fetched.spent = std::chrono::duration_cast<milliseconds>(now - start);
  return fetched;
}

// Refusals that ask to slow down (a 429, a 503 with a Retry-After) are tried
// again whatever the retries: they do not use them up.
TEST(FetchPolicy, RetriesPassingFailuresOnly) {
  static const struct {
    const char* name;
    std::vector<WebResponse> answers;
    int retries;
    int tries;
    int status;
  } cases[] = {
      {"ok at once", {Answer(200)}, 2, 1, 200},
      {"503 then ok", {Answer(503), Answer(200)}, 2, 2, 200},
      {"reset, time-out, ok",
       {Failed(TransferFailure::kReceive), Failed(TransferFailure::kTimedOut), Answer(200)},
       2,
       3,
       200},
      {"500 for ever", {Answer(500)}, 2, 3, 500},
      {"500 with no retries", {Answer(500)}, 0, 1, 500},
      {"404 is final", {Answer(404), Answer(200)}, 5, 1, 404},
      {"redirect loop is final",
       {Failed(TransferFailure::kTooManyRedirects), Answer(200)},
       5,
       1,
       0},
      {"429s with Retry-After, no retries",
       {Answer(429, "1"), Answer(429, "1"), Answer(429, "2"), Answer(429, "1"), Answer(200)},
       0,
       5,
       200},
      {"429s without Retry-After", {Answer(429), Answer(429), Answer(429), Answer(200)}, 0, 4, 200},
      {"503s with Retry-After", {Answer(503, "3"), Answer(503, "1"), Answer(200)}, 0, 3, 200},
      // A 503 that does not say when to come back is a passing failure.
      {"503 without Retry-After uses a retry", {Answer(503), Answer(200)}, 0, 1, 503},
      {"503 with a garbled Retry-After", {Answer(503, "soon"), Answer(200)}, 0, 1, 503},
      {"refusals between failures",
       {Answer(500), Answer(429, "1"), Answer(429, "1"), Answer(500), Answer(200)},
       2,
       5,
       200},
      {"failures still run out",
       {Answer(429, "1"), Answer(500), Answer(429, "1"), Answer(500), Answer(200)},
       1,
       4,
       500},
  };
  for (const auto& c : cases) {
    FetchSettings settings;
    settings.retries = c.retries;
    FetchPolicy policy(settings, 7);
    Script script;
    script.answers["http://r/"] = c.answers;
    FetchClock::time_point now = At(milliseconds(0));
    const Fetched fetched = FetchScripted(policy, script, "http://r/", now);
    EXPECT_EQ(fetched.answer.tries, c.tries) << c.name;
    EXPECT_EQ(fetched.answer.status, c.status) << c.name;
    EXPECT_EQ(script.tries["http://r/"], c.tries) << c.name;
    EXPECT_EQ(policy.Retries(), static_cast<std::size_t>(c.tries - 1)) << c.name;
  }
}

TEST(FetchPolicy, WaitsFollowTheSeedAndRetryAfterWhenLonger) {
  const auto run = [](std::uint64_t seed, const std::string& retryAfter) {
    FetchSettings settings;
    settings.retries = 5;
    FetchPolicy policy(settings, seed);
    Script script;
    script.answers["http://r/"] = {Answer(503, retryAfter), Answer(503, retryAfter),
                                   Answer(503, retryAfter), Answer(200)};
    FetchClock::time_point now = At(milliseconds(0));
    return FetchScripted(policy, script, "http://r/", now);
  };
  const Fetched first = run(1, "");
  EXPECT_EQ(first.answer.tries, 4);
  ASSERT_EQ(first.waits.size(), 3u);
  // Each wait is the jitter, or the pace the 503s cut, whichever ends later:
  // never more than the jitter's bound plus the first cut pace's gap.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_LE(first.waits[k], FullJitter::Bound(k + 1) + milliseconds(1200)) << k;
  }
  EXPECT_EQ(run(1, "").waits, first.waits);  // same seed, same waits

  // A Retry-After of 30 s outlasts every jitter of the first three tries.
  const Fetched asked = run(1, "30");
  for (const milliseconds wait : asked.waits) EXPECT_GE(wait, seconds(30));
  // Garbage is read as no Retry-After at all.
  EXPECT_EQ(run(1, "soon").waits, first.waits);
}

TEST(FetchPolicy, RetryMaxTimeBoundsTriesAndWaits) {
  // Refusals are tried again whatever the retries, but never past the
  // page's deadline.
  for (const int retries : {0, 20}) {
    FetchSettings settings;
    settings.retries = retries;
    settings.retryMaxTimeSeconds = 10;
    FetchPolicy policy(settings, 3);
    Script script;
    script.answers["http://r/"] = {Answer(429, "4")};
    FetchClock::time_point now = At(milliseconds(0));
    const Fetched fetched = FetchScripted(policy, script, "http://r/", now);
    EXPECT_EQ(fetched.answer.status, 429) << retries;
    // No try starts past the deadline (a try itself takes 5 ms here).
    EXPECT_LE(fetched.spent, seconds(10) + milliseconds(5)) << retries;
    EXPECT_GE(fetched.answer.tries, 2) << retries;
    EXPECT_LE(fetched.answer.tries, 3) << retries;
  }
  // A Retry-After beyond the deadline ends the page at once.
  FetchSettings settings;
  settings.retryMaxTimeSeconds = 60;
  FetchPolicy policy(settings, 3);
  Script script;
  script.answers["http://r/"] = {Answer(429, "120"), Answer(200)};
  FetchClock::time_point now = At(milliseconds(0));
  const Fetched fetched = FetchScripted(policy, script, "http://r/", now);
  EXPECT_EQ(fetched.answer.status, 429);
  EXPECT_EQ(fetched.answer.tries, 1);
}

// Three pages fail in a row through one address; gives how long a fourth
// page then waits for its slot.
milliseconds WaitAfterThreeFailures(bool proxy, const WebResponse& failure) {
  FetchSettings settings;
  settings.retries = 0;
  if (proxy) settings.proxies = *ParseProxyList("http://127.0.0.2:1\n");
  FetchPolicy policy(settings, 13);
  FetchClock::time_point now = At(milliseconds(0));
  for (int i = 0; i < 3; ++i) {
    FetchPolicy::Page page = policy.Begin(now);
    WebRequest request;
    policy.Start(page, *policy.NextSlot(page, now), now, request);
    now += milliseconds(5);
    WebResponse answer = failure;
    policy.Settle(page, std::move(answer), now);
  }
  const FetchPolicy::Page next = policy.Begin(now);
  return std::chrono::duration_cast<milliseconds>(policy.NextSlot(next, now)->at - now);
}

TEST(FetchPolicy, AddressesRestForTheirOwnFaultsOnly) {
  static const struct {
    const char* name;
    bool proxy;
    WebResponse failure;
    bool rests;
  } cases[] = {
      // The run's own address has no other to turn to.
      {"direct, time-out", false, Failed(TransferFailure::kTimedOut), false},
      {"direct, connection refused", false, Failed(TransferFailure::kConnect), false},
      {"direct, reset", false, Failed(TransferFailure::kReceive), false},
      {"direct, 502", false, Answer(502), false},
      {"direct, 504", false, Answer(504), false},
      // A domain that never answers times out through every proxy alike.
      {"proxy, time-out", true, Failed(TransferFailure::kTimedOut), false},
      {"proxy, reset", true, Failed(TransferFailure::kReceive), false},
      {"proxy, 500", true, Answer(500), false},
      {"proxy, 404", true, Answer(404), false},
      {"proxy, no connection", true, Failed(TransferFailure::kConnect), true},
      {"proxy, name unresolved", true, Failed(TransferFailure::kResolve), true},
      {"proxy, 502", true, Answer(502), true},
      {"proxy, 504", true, Answer(504), true},
      {"proxy, login refused", true, Answer(407), true},
      {"proxy, login refused as tinyproxy does", true, Answer(401), true},
      {"direct, 401", false, Answer(401), false},
  };
  for (const auto& c : cases) {
    const milliseconds wait = WaitAfterThreeFailures(c.proxy, c.failure);
    if (c.rests) {
      EXPECT_GE(wait, seconds(1)) << c.name;
    } else {
      EXPECT_EQ(wait, milliseconds(0)) << c.name;
    }
  }
}

TEST(FetchPolicy, APageAProxyRefusedGoesToAnother) {
  FetchSettings settings;
  settings.retries = 0;
  settings.proxies = *ParseProxyList("http://127.0.0.2:1\nhttp://127.0.0.3:1\n");
  FetchPolicy policy(settings, 17);
  FetchClock::time_point now = At(milliseconds(0));
  WebRequest request;
  request.url = "http://r/";
  std::vector<std::string> used;
  const WebResponse answer = FetchWithPolicy(
      policy, request,
      [&](WebRequest& r) {
        used.push_back(r.proxyAddress);
        now += milliseconds(5);
        return r.proxyAddress == "http://127.0.0.2:1" ? Answer(407) : Answer(200);
      },
      [&](milliseconds wait, const FetchPolicy::Page&) { now += wait; }, [&] { return now; });
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(used, (std::vector<std::string>{"http://127.0.0.2:1", "http://127.0.0.3:1"}));
}

TEST(FetchPolicy, AProxyNotYetRefusedStartsAtThePaceAnotherLearnt) {
  // The pace one proxy learns from a refusal, alone and beside another.
  const auto paceAfterRefusal = [](const char* proxies) {
    FetchSettings settings;
    settings.proxies = *ParseProxyList(proxies);
    FetchPolicy policy(settings, 23);
    const FetchClock::time_point now = At(milliseconds(0));
    FetchPolicy::Page page = policy.Begin(now);
    WebRequest request;
    policy.Start(page, FetchPolicy::Slot{0, now}, now, request);
    policy.Settle(page, Answer(429, "1"), now + milliseconds(5));
    return policy.Rate();  // 0 while any proxy is free of a pace
  };
  const double alone = paceAfterRefusal("http://127.0.0.2:1\n");
  EXPECT_GT(alone, 0);
  // The second proxy was never refused, yet paces like the first.
  EXPECT_DOUBLE_EQ(paceAfterRefusal("http://127.0.0.2:1\nhttp://127.0.0.3:1\n"), 2 * alone);
}

// Three proxies and no pace known: the first proxy used opens alone, and
// the others start once its answers tell them something.
TEST(FetchPolicy, OneProxyOpensAlone) {
  static const struct {
    const char* name;
    WebResponse first;  // the answer to the opener's first try
    // The answer to another try of the opener's, still in flight at the
    // first answer; none: no such try.
    std::optional<WebResponse> second;
    bool othersAtOnce;  // whether the next page may go to another proxy now
  } cases[] = {
      // Refused: the others learn its pace, once the tries in flight at the
      // cut have answered, whatever the answer, since those tell the pace
      // better.
      {"refused", Answer(429, "1"), std::nullopt, true},
      {"refused, a try in flight", Answer(429, "1"), Answer(200), false},
      {"refused, a try in flight the proxy fails", Answer(429, "1"), Answer(502), false},
      {"refused, a try in flight that times out", Answer(429, "1"),
       Failed(TransferFailure::kTimedOut), false},
      // Answered: it goes on alone for its first second.
      {"answered", Answer(200), std::nullopt, false},
      // Its own failure, or the domain's, hands the pages on at once.
      {"timed out", Failed(TransferFailure::kTimedOut), std::nullopt, true},
      {"proxy fault", Answer(502), std::nullopt, true},
  };
  for (const auto& c : cases) {
    FetchSettings settings;
    settings.proxies =
        *ParseProxyList("http://127.0.0.2:1\nhttp://127.0.0.3:1\nhttp://127.0.0.4:1\n");
    FetchPolicy policy(settings, 29);
    const FetchClock::time_point start = At(milliseconds(0));
    FetchPolicy::Page first = policy.Begin(start);
    FetchPolicy::Page second = policy.Begin(start);
    WebRequest request;
    const FetchPolicy::Slot opening = *policy.NextSlot(first, start);
    policy.Start(first, opening, start, request);
    // A second page at once keeps to the opener.
    const FetchPolicy::Slot beside = *policy.NextSlot(second, start);
    EXPECT_EQ(beside.lane, opening.lane) << c.name;
    if (c.second) policy.Start(second, beside, start, request);

    const FetchClock::time_point now = start + milliseconds(5);
    WebResponse answer = c.first;
    policy.Settle(first, std::move(answer), now);
    const FetchPolicy::Page next = policy.Begin(now);
    const FetchPolicy::Slot slot = *policy.NextSlot(next, now);
    if (c.othersAtOnce) {
      EXPECT_NE(slot.lane, opening.lane) << c.name;
      EXPECT_EQ(slot.at, now) << c.name;
    } else if (slot.lane != opening.lane) {
      EXPECT_GE(slot.at, start + seconds(1)) << c.name;
    }
    // The opener's second page answered: its cut is shared now.
    if (c.second) {
      WebResponse secondAnswer = *c.second;
      policy.Settle(second, std::move(secondAnswer), now);
      const FetchPolicy::Slot after = *policy.NextSlot(next, now);
      EXPECT_NE(after.lane, opening.lane) << c.name;
      EXPECT_EQ(after.at, now) << c.name;
      EXPECT_GT(policy.Rate(), 0) << c.name << ": every proxy paced";
    }
    // After a second unrefused, every proxy is free.
    if (!c.othersAtOnce && !c.second) {
      const FetchPolicy::Slot later = *policy.NextSlot(next, start + seconds(1));
      EXPECT_NE(later.lane, opening.lane) << c.name;
      EXPECT_EQ(later.at, start + seconds(1)) << c.name;
    }
  }
}

TEST(FetchPolicy, ARefusedPageGoesToAnotherProxyAtOnce) {
  static const struct {
    const char* name;
    const char* proxies;
    bool anotherTakesIt;
  } cases[] = {
      {"two proxies", "http://127.0.0.2:1\nhttp://127.0.0.3:1\n", true},
      // Alone, the page waits for the pause the service asked.
      {"one proxy", "http://127.0.0.2:1\n", false},
  };
  for (const auto& c : cases) {
    FetchSettings settings;
    settings.proxies = *ParseProxyList(c.proxies);
    FetchPolicy policy(settings, 31);
    const FetchClock::time_point start = At(milliseconds(0));
    FetchPolicy::Page page = policy.Begin(start);
    WebRequest request;
    const FetchPolicy::Slot refused = *policy.NextSlot(page, start);
    policy.Start(page, refused, start, request);
    const FetchClock::time_point now = start + milliseconds(5);
    ASSERT_FALSE(policy.Settle(page, Answer(429, "30"), now)) << c.name;
    const FetchPolicy::Slot slot = *policy.NextSlot(page, now);
    if (c.anotherTakesIt) {
      EXPECT_NE(slot.lane, refused.lane) << c.name;
      EXPECT_LE(slot.at, now + FullJitter::Bound(1) / 4) << c.name;
    } else {
      EXPECT_GE(slot.at, now + seconds(30)) << c.name;
    }
  }
}

// One try of a scripted run: the address it goes through and its answer.
struct Try {
  std::size_t lane;
  WebResponse answer;
};

TEST(FetchPolicy, TellsASetUpFaultEveryAddressMet) {
  static const struct {
    const char* name;
    const char* proxies;  // empty: the run's own address
    std::vector<Try> tries;
    SetupFault fault;  // kNone: none told
    std::size_t faultTries;
  } cases[] = {
      {"host unresolved",
       "",
       {{0, Failed(TransferFailure::kResolve)}, {0, Failed(TransferFailure::kResolve)}},
       SetupFault::kNotResolved,
       2},
      {"connection refused", "", {{0, Failed(TransferFailure::kConnect)}}, SetupFault::kRefused, 1},
      {"proxy login refused on both proxies",
       "http://127.0.0.2:1\nhttp://127.0.0.3:1\n",
       {{0, Answer(407)}, {1, Answer(407)}, {0, Answer(407)}},
       SetupFault::kProxyLogin,
       3},
      {"tinyproxy's login refusal",
       "http://127.0.0.2:1\n",
       {{0, Answer(401)}},
       SetupFault::kProxyLogin,
       1},
      // Another proxy may still work.
      {"one proxy of two refused",
       "http://127.0.0.2:1\nhttp://127.0.0.3:1\n",
       {{0, Failed(TransferFailure::kConnect)}, {0, Failed(TransferFailure::kConnect)}},
       SetupFault::kNone,
       0},
      {"an answer before",
       "",
       {{0, Answer(200)}, {0, Failed(TransferFailure::kConnect)}},
       SetupFault::kNone,
       0},
      {"an answer after",
       "",
       {{0, Failed(TransferFailure::kConnect)}, {0, Answer(404)}},
       SetupFault::kNone,
       0},
      // A dead domain's time-out is no set-up fault, nor proof of one.
      {"a time-out first",
       "",
       {{0, Failed(TransferFailure::kTimedOut)}, {0, Failed(TransferFailure::kConnect)}},
       SetupFault::kNone,
       0},
      {"two different faults",
       "",
       {{0, Failed(TransferFailure::kConnect)}, {0, Failed(TransferFailure::kResolve)}},
       SetupFault::kNone,
       0},
  };
  for (const auto& c : cases) {
    FetchSettings settings;
    if (*c.proxies) settings.proxies = *ParseProxyList(c.proxies);
    FetchPolicy policy(settings, 19);
    FetchClock::time_point now = At(milliseconds(0));
    for (const Try& t : c.tries) {
      FetchPolicy::Page page = policy.Begin(now);
      WebRequest request;
      policy.Start(page, FetchPolicy::Slot{t.lane, now}, now, request);
      WebResponse answer = t.answer;
      policy.Settle(page, std::move(answer), now);
    }
    const auto told = policy.SetupFaultSoFar();
    EXPECT_EQ(told ? told->fault : SetupFault::kNone, c.fault) << c.name;
    if (told) {
      EXPECT_EQ(told->tries, c.faultTries) << c.name;
    }
  }
}

TEST(FetchPolicy, RetryAfterPausesEveryPageOfTheAddress) {
  FetchPolicy policy(FetchSettings{}, 5);
  const FetchClock::time_point start = At(milliseconds(0));
  FetchPolicy::Page first = policy.Begin(start);
  FetchPolicy::Page second = policy.Begin(start);
  WebRequest request;
  policy.Start(first, *policy.NextSlot(first, start), start, request);
  EXPECT_FALSE(policy.Settle(first, Answer(429, "20"), start + milliseconds(5)));
  // Neither the refused page nor one that never tried may start before the
  // pause ends.
  EXPECT_GE(policy.NextSlot(first, start)->at, start + seconds(20));
  EXPECT_GE(policy.NextSlot(second, start)->at, start + seconds(20));
  EXPECT_EQ(policy.Refusals(), 1u);
  EXPECT_EQ(policy.Retries(), 1u);
}

TEST(FetchPolicy, RestsAFailingProxyAndUsesTheOthers) {
  FetchSettings settings;
  settings.retries = 3;
  settings.proxies = *ParseProxyList("http://127.0.0.2:1\nhttp://u:hunter2@127.0.0.3:1\n");
  FetchPolicy policy(settings, 9);
  FetchClock::time_point now = At(milliseconds(0));
  // The first proxy's connections are refused; the second answers.
  int page = 0;
  std::vector<std::string> used;
  for (; page < 12; ++page) {
    WebRequest request;
    request.url = "http://r/" + std::to_string(page);
    const WebResponse answer = FetchWithPolicy(
        policy, request,
        [&](WebRequest& r) {
          used.push_back(r.proxyAddress);
          now += milliseconds(5);
          if (r.proxyAddress == "http://127.0.0.2:1") {
            return Failed(TransferFailure::kConnect, "Failed to connect to 127.0.0.2 port 1");
          }
          EXPECT_EQ(r.proxyUser, "u");
          EXPECT_EQ(r.proxyPassword, "hunter2");
          return Answer(200);
        },
        [&](milliseconds wait, const FetchPolicy::Page&) { now += wait; }, [&] { return now; });
    EXPECT_EQ(answer.status, 200) << "page " << page;
  }
  const auto failing = std::count(used.begin(), used.end(), "http://127.0.0.2:1");
  // Three failures in a row rest it; it comes back now and then and rests
  // again, for longer each time.
  EXPECT_GE(failing, 3);
  EXPECT_LE(failing, 6);
}

TEST(FetchPolicy, EveryProxyRestingEndsThePageAtItsDeadline) {
  FetchSettings settings;
  settings.retries = 20;
  settings.retryMaxTimeSeconds = 5;
  settings.proxies = *ParseProxyList("http://u:hunter2@127.0.0.2:1\n");
  FetchPolicy policy(settings, 9);
  FetchClock::time_point now = At(milliseconds(0));
  WebRequest request;
  request.url = "http://r/";
  const WebResponse answer = FetchWithPolicy(
      policy, request,
      [&](WebRequest&) {
        now += milliseconds(5);
        return Failed(TransferFailure::kConnect, "Failed to connect: proxy u:hunter2 refused");
      },
      [&](milliseconds wait, const FetchPolicy::Page&) { now += wait; }, [&] { return now; });
  EXPECT_FALSE(answer.failure.empty());
  EXPECT_EQ(answer.failure.find("hunter2"), std::string::npos) << answer.failure;
  EXPECT_LE(now - At(milliseconds(0)), seconds(5) + milliseconds(5));
}

}  // namespace
