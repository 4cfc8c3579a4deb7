// The fetch policy's pure parts: which failures are retried, the full-jitter
// schedule, Retry-After values, the adaptive pace, proxy lists, and a whole
// page's tries under a fake clock.
#include "harvest/fetch_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "harvest/fetch_failure.h"
#include "harvest/retry_after.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

WebResponse Status(int status, std::string retryAfter = "") {
  WebResponse response;
  response.status = status;
  response.retryAfter = std::move(retryAfter);
  return response;
}

WebResponse Failed(TransferFailure kind, const char* reason = "it failed") {
  WebResponse response;
  response.failure = reason;
  response.failureKind = kind;
  return response;
}

TEST(ClassifyTry, EachFailureRetriedOrNot) {
  static const struct {
    const char* name;
    WebResponse response;
    TryOutcome outcome;
  } cases[] = {
      {"200", Status(200), TryOutcome::kDone},
      {"302 not followed", Status(302), TryOutcome::kDone},
      {"404", Status(404), TryOutcome::kFinal},
      {"403", Status(403), TryOutcome::kFinal},
      {"408", Status(408), TryOutcome::kRetried},
      {"429", Status(429), TryOutcome::kRetried},
      {"500", Status(500), TryOutcome::kRetried},
      {"501", Status(501), TryOutcome::kFinal},
      {"502", Status(502), TryOutcome::kRetried},
      {"503", Status(503), TryOutcome::kRetried},
      {"504", Status(504), TryOutcome::kRetried},
      {"505", Status(505), TryOutcome::kFinal},
      {"time-out", Failed(TransferFailure::kTimedOut), TryOutcome::kRetried},
      {"connection refused", Failed(TransferFailure::kConnect), TryOutcome::kRetried},
      {"send error", Failed(TransferFailure::kSend), TryOutcome::kRetried},
      {"reset", Failed(TransferFailure::kReceive), TryOutcome::kRetried},
      {"too many redirects", Failed(TransferFailure::kTooManyRedirects), TryOutcome::kFinal},
      {"over-size body", Failed(TransferFailure::kTooLarge), TryOutcome::kFinal},
      {"not sent", Failed(TransferFailure::kNotSent), TryOutcome::kFinal},
      {"unresolvable name", Failed(TransferFailure::kResolve), TryOutcome::kFinal},
      {"other transfer failure", Failed(TransferFailure::kOther), TryOutcome::kFinal},
      {"proxy login refused", Status(407), TryOutcome::kFinal},
      // A status read before the transfer broke does not make it a page.
      {"500 then reset",
       [] {
         WebResponse r = Failed(TransferFailure::kReceive);
         r.status = 500;
         return r;
       }(),
       TryOutcome::kRetried},
      // A body that is not UTF-8 comes with a 200: the page is read (and
      // fails there), never asked for again.
      {"200 with a body that is not UTF-8",
       [] {
         WebResponse r = Status(200);
         r.body = {0xFF, 0xFE};
         return r;
       }(),
       TryOutcome::kDone},
      {"failure text with no kind", Failed(TransferFailure::kNone), TryOutcome::kFinal},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyTry(c.response), c.outcome) << c.name;
  EXPECT_TRUE(IsRefusal(Status(429)));
  EXPECT_TRUE(IsRefusal(Status(503)));
  EXPECT_FALSE(IsRefusal(Status(500)));
}

TEST(FullJitter, WaitsStayUnderTheDoublingBoundAndFollowTheSeed) {
  static const struct {
    int k;
    milliseconds bound;
  } bounds[] = {{0, seconds(2)},  {1, seconds(2)},  {2, seconds(4)},   {3, seconds(8)},
                {5, seconds(32)}, {6, seconds(60)}, {20, seconds(60)}, {1000, seconds(60)}};
  for (const auto& b : bounds) EXPECT_EQ(FullJitter::Bound(b.k), b.bound) << "k=" << b.k;

  FullJitter a(42), again(42), other(43);
  std::vector<milliseconds> first, second, third;
  for (int round = 0; round < 200; ++round) {
    const int k = 1 + round % 7;
    first.push_back(a.WaitAfter(k));
    second.push_back(again.WaitAfter(k));
    third.push_back(other.WaitAfter(k));
    EXPECT_GE(first.back(), milliseconds(0)) << "round " << round;
    EXPECT_LE(first.back(), FullJitter::Bound(k)) << "round " << round;
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
  // Spread over the whole range, not bunched at one end.
  const auto [low, high] = std::minmax_element(first.begin(), first.begin() + 7 * 20);
  EXPECT_LT(*low, milliseconds(500));
  EXPECT_GT(*high, seconds(10));
}

TEST(ParseRetryAfter, SecondsDatesAndRefusedValues) {
  // Sun, 06 Nov 1994 08:49:37 GMT
  const auto now = std::chrono::system_clock::time_point(seconds(784111777));
  static const struct {
    const char* value;
    std::optional<milliseconds> wait;
  } cases[] = {
      {"120", seconds(120)},
      {"0", seconds(0)},
      {" 7 ", seconds(7)},
      {"00010", seconds(10)},
      {"86400", seconds(86400)},
      {"86401", seconds(86400)},  // held at the cap
      {"99999999999999999999999999", seconds(86400)},
      {"Sun, 06 Nov 1994 08:49:47 GMT", seconds(10)},
      {"Sunday, 06-Nov-94 08:50:37 GMT", seconds(60)},
      {"Sun Nov  6 08:51:37 1994", seconds(120)},
      {"Sun, 06 Nov 1994 08:49:00 GMT", seconds(0)},  // in the past
      {"Thu, 01 Jan 1970 00:00:00 GMT", seconds(0)},
      {"Fri, 31 Dec 9999 23:59:59 GMT", seconds(86400)},  // absurdly far
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1.5", std::nullopt},
      {"soon", std::nullopt},
      {"5 s", std::nullopt},
      {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},  // no such day
      {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"06 Nov 1994 08:49:37 GMT", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRetryAfter(c.value, now), c.wait) << c.value;
}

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

TEST(ProxyList, AcceptedLines) {
  const auto proxies = ParseProxyList(
      "# three proxies\n"
      "http://127.0.0.2:8888\n"
      "\n"
      "  https://user:s3cret@proxy.example.com:3128/  \r\n"
      "http://a%40b:p%3Aw@127.0.0.4:1\n");
  ASSERT_TRUE(proxies) << proxies.reason();
  ASSERT_EQ(proxies->size(), 3u);
  EXPECT_EQ((*proxies)[0].server, "http://127.0.0.2:8888");
  EXPECT_EQ((*proxies)[0].user, "");
  EXPECT_EQ((*proxies)[1].server, "https://proxy.example.com:3128");
  EXPECT_EQ((*proxies)[1].user, "user");
  EXPECT_EQ((*proxies)[1].password, "s3cret");
  EXPECT_EQ((*proxies)[1].Shown(), "https://user:***@proxy.example.com:3128");
  EXPECT_EQ((*proxies)[2].user, "a@b");
  EXPECT_EQ((*proxies)[2].password, "p:w");
}

TEST(ProxyList, BadLinesNamedWithoutTheirPassword) {
  static const struct {
    const char* contents;
    const char* reason;
  } cases[] = {
      {"", "no proxy in the list"},
      {"# only a comment\n", "no proxy in the list"},
      {"http://127.0.0.2:8888\nftp://u:hunter2@h:1\n",
       "line 2: \"ftp://u:***@h:1\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://u:hunter2@h\n",
       "line 1: \"http://u:***@h\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:0\n", "line 1: \"http://h:0\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:99999\n", "line 1: \"http://h:99999\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h h:80\n", "line 1: \"http://h h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"h:80\n", "line 1: \"h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://u:hun%2@h:80\n",
       "line 1: \"http://u:***@h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://:hunter2@h:80\n",
       "line 1: \"http://:***@h:80\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:80/path\n",
       "line 1: \"http://h:80/path\" is not http://[USER:PASSWORD@]HOST:PORT"},
      {"http://h:80\x01\n", "line 1: \"http://h:80\\x01\" is not http://[USER:PASSWORD@]HOST:PORT"},
  };
  for (const auto& c : cases) {
    const auto proxies = ParseProxyList(c.contents);
    ASSERT_FALSE(proxies) << c.contents;
    EXPECT_EQ(proxies.reason(), c.reason) << c.contents;
    EXPECT_EQ(proxies.reason().find("hunter2"), std::string::npos) << c.contents;
  }
}

TEST(ProxyList, RedactsPasswords) {
  const auto proxies = ParseProxyList("http://u:hunter2@h:1\nhttp://v:@h:2\n");
  ASSERT_TRUE(proxies);
  EXPECT_EQ(RedactPasswords("407 for u:hunter2 and hunter2hunter2", *proxies),
            "407 for u:*** and ******");
  EXPECT_EQ(RedactPasswords("nothing secret", *proxies), "nothing secret");
}

// A fake clock for the pace: times as offsets from an origin.
FetchClock::time_point At(milliseconds offset) {
  return FetchClock::time_point(seconds(1000)) + offset;
}

TEST(RateController, CapHoldsStartsApart) {
  RateController pace(4);  // one start every 250 ms
  EXPECT_EQ(pace.NextStart(At(milliseconds(0))), At(milliseconds(0)));
  pace.OnStart(At(milliseconds(0)));
  EXPECT_EQ(pace.NextStart(At(milliseconds(10))), At(milliseconds(250)));
  pace.OnStart(At(milliseconds(250)));
  // Steady successes never raise the pace over the cap.
  for (int i = 0; i < 100; ++i) pace.OnAccepted(At(milliseconds(300 + 100 * i)));
  EXPECT_DOUBLE_EQ(pace.Rate(), 4);
}

// Drives a pace against a service that accepts `limit` starts a second
// (a token bucket with a burst of limit / 10), starting as fast as the pace
// allows for `span`; gives the starts and the refusals.
struct Drive {
  int starts = 0;
  int refusals = 0;
  double finalRate = 0;
};

Drive DriveAgainstLimit(double limit, milliseconds span) {
  RateController pace(0);
  const double burst = std::max(1.0, limit / 10);
  double tokens = burst;
  FetchClock::time_point now = At(milliseconds(0));
  FetchClock::time_point last = now;
  Drive drive;
  const FetchClock::time_point end = now + span;
  while (now < end) {
    now = std::max(now + milliseconds(1), pace.NextStart(now));
    tokens = std::min(burst, tokens + limit * std::chrono::duration<double>(now - last).count());
    last = now;
    pace.OnStart(now);
    ++drive.starts;
    if (tokens >= 1) {
      tokens -= 1;
      pace.OnAccepted(now);
    } else {
      ++drive.refusals;
      pace.OnRefusal(now, now);
      pace.PauseUntil(now + seconds(1));
    }
  }
  drive.finalRate = pace.Rate();
  return drive;
}

TEST(RateController, SettlesJustUnderTheLimit) {
  for (const double limit : {10.0, 50.0, 400.0}) {
    const Drive drive = DriveAgainstLimit(limit, seconds(60));
    EXPECT_GT(drive.finalRate, 0.7 * limit) << "limit " << limit;
    EXPECT_LE(drive.finalRate, 1.1 * limit) << "limit " << limit;
    // Refused under 5% of the starts. Each refusal costs a second's pause,
    // which a low limit feels most: at 10 a second about two thirds of the
    // limit's requests get through over the minute, start-up included.
    EXPECT_LT(drive.refusals, drive.starts / 20 + 2) << "limit " << limit;
    EXPECT_GT(drive.starts - drive.refusals, 0.6 * limit * 60) << "limit " << limit;
  }
}

TEST(RateController, RefusalsOfEarlierStartsCutOnce) {
  RateController pace(100);
  for (int i = 0; i < 10; ++i) pace.OnStart(At(milliseconds(10 * i)));
  pace.OnRefusal(At(milliseconds(100)), At(milliseconds(90)));
  const double cut = pace.Rate();
  EXPECT_LT(cut, 100);
  // The other requests in flight at the cut were started before it.
  for (int i = 0; i < 5; ++i) pace.OnRefusal(At(milliseconds(101 + i)), At(milliseconds(80)));
  EXPECT_DOUBLE_EQ(pace.Rate(), cut);
}

TEST(RateController, PauseHoldsEveryStart) {
  RateController pace(0);
  pace.PauseUntil(At(seconds(5)));
  pace.PauseUntil(At(seconds(2)));  // an earlier end does not shorten it
  EXPECT_EQ(pace.NextStart(At(milliseconds(0))), At(seconds(5)));
  EXPECT_EQ(pace.NextStart(At(seconds(6))), At(seconds(6)));
}

// Scripted answers for a fake network: the n-th try of each address gets
// answers[address][n], and the last one after that.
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
      {"ok at once", {Status(200)}, 2, 1, 200},
      {"503 then ok", {Status(503), Status(200)}, 2, 2, 200},
      {"reset, time-out, ok",
       {Failed(TransferFailure::kReceive), Failed(TransferFailure::kTimedOut), Status(200)},
       2,
       3,
       200},
      {"500 for ever", {Status(500)}, 2, 3, 500},
      {"500 with no retries", {Status(500)}, 0, 1, 500},
      {"404 is final", {Status(404), Status(200)}, 5, 1, 404},
      {"redirect loop is final",
       {Failed(TransferFailure::kTooManyRedirects), Status(200)},
       5,
       1,
       0},
      {"429s with Retry-After, no retries",
       {Status(429, "1"), Status(429, "1"), Status(429, "2"), Status(429, "1"), Status(200)},
       0,
       5,
       200},
      {"429s without Retry-After", {Status(429), Status(429), Status(429), Status(200)}, 0, 4, 200},
      {"503s with Retry-After", {Status(503, "3"), Status(503, "1"), Status(200)}, 0, 3, 200},
      // A 503 that does not say when to come back is a passing failure.
      {"503 without Retry-After uses a retry", {Status(503), Status(200)}, 0, 1, 503},
      {"503 with a garbled Retry-After", {Status(503, "soon"), Status(200)}, 0, 1, 503},
      {"refusals between failures",
       {Status(500), Status(429, "1"), Status(429, "1"), Status(500), Status(200)},
       2,
       5,
       200},
      {"failures still run out",
       {Status(429, "1"), Status(500), Status(429, "1"), Status(500), Status(200)},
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
    script.answers["http://r/"] = {Status(503, retryAfter), Status(503, retryAfter),
                                   Status(503, retryAfter), Status(200)};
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
    script.answers["http://r/"] = {Status(429, "4")};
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
  script.answers["http://r/"] = {Status(429, "120"), Status(200)};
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
      {"direct, 502", false, Status(502), false},
      {"direct, 504", false, Status(504), false},
      // A domain that never answers times out through every proxy alike.
      {"proxy, time-out", true, Failed(TransferFailure::kTimedOut), false},
      {"proxy, reset", true, Failed(TransferFailure::kReceive), false},
      {"proxy, 500", true, Status(500), false},
      {"proxy, 404", true, Status(404), false},
      {"proxy, no connection", true, Failed(TransferFailure::kConnect), true},
      {"proxy, name unresolved", true, Failed(TransferFailure::kResolve), true},
      {"proxy, 502", true, Status(502), true},
      {"proxy, 504", true, Status(504), true},
      {"proxy, login refused", true, Status(407), true},
      {"proxy, login refused as tinyproxy does", true, Status(401), true},
      {"direct, 401", false, Status(401), false},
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
        return r.proxyAddress == "http://127.0.0.2:1" ? Status(407) : Status(200);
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
    policy.Settle(page, Status(429, "1"), now + milliseconds(5));
    return policy.Rate();  // 0 while any proxy is free of a pace
  };
  const double alone = paceAfterRefusal("http://127.0.0.2:1\n");
  EXPECT_GT(alone, 0);
  // The second proxy was never refused, yet paces like the first.
  EXPECT_DOUBLE_EQ(paceAfterRefusal("http://127.0.0.2:1\nhttp://127.0.0.3:1\n"), 2 * alone);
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
       {{0, Status(407)}, {1, Status(407)}, {0, Status(407)}},
       SetupFault::kProxyLogin,
       3},
      {"tinyproxy's login refusal",
       "http://127.0.0.2:1\n",
       {{0, Status(401)}},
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
       {{0, Status(200)}, {0, Failed(TransferFailure::kConnect)}},
       SetupFault::kNone,
       0},
      {"an answer after",
       "",
       {{0, Failed(TransferFailure::kConnect)}, {0, Status(404)}},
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
    if (told) EXPECT_EQ(told->tries, c.faultTries) << c.name;
  }
}

TEST(FetchPolicy, RetryAfterPausesEveryPageOfTheAddress) {
  FetchPolicy policy(FetchSettings{}, 5);
  const FetchClock::time_point start = At(milliseconds(0));
  FetchPolicy::Page first = policy.Begin(start);
  FetchPolicy::Page second = policy.Begin(start);
  WebRequest request;
  policy.Start(first, *policy.NextSlot(first, start), start, request);
  EXPECT_FALSE(policy.Settle(first, Status(429, "20"), start + milliseconds(5)));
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
          return Status(200);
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
