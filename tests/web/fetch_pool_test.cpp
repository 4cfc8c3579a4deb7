// FetchPool against the sample ranking service and loopback responders: what
// each request gives back and why it failed, callbacks that add requests, the
// in-flight limit, connection reuse, and the bytes on the wire against
// WebAccess's.
#include "web/fetch_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "harvest/page_address.h"
#include "harvest/service_hosts.h"
#include "tests/web/loopback_responder.h"
#include "tests/web/unused_port.h"
#include "tools/sample-service/fault_pages.h"
#include "tools/sample-service/sample_pages.h"
#include "tools/sample-service/service_process.h"

namespace {

using Clock = std::chrono::steady_clock;

ByteSet Bytes(const std::string& text) { return ByteSet(text.begin(), text.end()); }

std::string PageUrl(const std::string& domain) { return RankPageAddress(RankHost, domain, 1); }

// The program's own request for a first page, through `service` as the named
// proxy.
WebRequest ProgramRequest(const SampleService& service, const std::string& domain,
                          int timeoutSeconds = 20) {
  WebRequest request;
  request.url = PageUrl(domain);
  request.headerSet = "1";
  request.timeoutSeconds = timeoutSeconds;
  request.proxyAddress = "127.0.0.1:" + std::to_string(service.port());
  return request;
}

// Performs until nothing is left, or gives false after 30 s.
bool RunToEnd(FetchPool& pool) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (pool.Perform(50) > 0) {
    if (Clock::now() > deadline) return false;
  }
  return true;
}

TEST(FetchPoolTest, ResponsesAndFailureReasons) {
  SampleService service;
  UnusedPort unused;
  const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(unused.port()) + "/";
  static const struct {
    const char* name;
    std::string domain;  // through the service, unless url is set
    std::string url;
    int timeoutSeconds;
    int expectedStatus;
    std::string expectedBody;
    std::string failureStart;  // empty: the transfer completed
  } cases[] = {
      {"normal page", "a.com", "", 20, 200, RankingPage("a.com", 1), ""},
      {"error page is a response", "error500.test", "", 20, 500, ServerErrorPage(), ""},
      {"redirect followed to the final page", "redirect.test", "", 20, 200,
       RankingPage("www.example.com", 1), ""},
      {"refused port", "", refusedUrl, 20, 0, "", "Failed to connect to 127.0.0.1 port "},
      {"silent server ends at the stall limit", "hang.test", "", 1, 0, "", "Operation too slow"},
      {"body cut off by a reset", "reset.test", "", 20, 200, "", "Recv failure"},
      {"1 GiB body refused", "huge.test", "", 20, 200, "", "Maximum file size exceeded"},
      {"address GBK cannot read", "", "http://127.0.0.1/\xD6", 20, 0, "",
       FetchPool::kNotSentFailure},
      {"empty address", "", "", 20, 0, "", FetchPool::kNotSentFailure},
  };
  FetchPool pool(4);
  std::map<const char*, std::vector<WebResponse>> responses;
  for (const auto& c : cases) {
    WebRequest request = ProgramRequest(service, c.domain, c.timeoutSeconds);
    if (c.domain.empty()) {
      request.url = c.url;
      request.proxyAddress = Text();
    }
    pool.Add(request, [&responses, name = c.name](WebResponse&& response) {
      responses[name].push_back(std::move(response));
    });
  }
  ASSERT_TRUE(RunToEnd(pool));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(responses[c.name].size(), 1u);
    const WebResponse& response = responses[c.name][0];
    EXPECT_EQ(response.status, c.expectedStatus);
    EXPECT_EQ(response.body, Bytes(c.expectedBody));
    EXPECT_TRUE(response.failure.starts_with(c.failureStart)) << response.failure;
    EXPECT_EQ(response.failure.empty(), c.failureStart.empty()) << response.failure;
  }
}

TEST(FetchPoolTest, CallbacksAddFurtherRequests) {
  SampleService service;
  FetchPool pool(2);
  std::vector<std::pair<std::string, WebResponse>> responses;
  // a.com leads to b.com and c.com, and c.com to x.cn.
  const std::map<std::string, std::vector<std::string>> next = {{"a.com", {"b.com", "c.com"}},
                                                                {"c.com", {"x.cn"}}};
  std::function<void(const std::string&)> add = [&](const std::string& domain) {
    pool.Add(ProgramRequest(service, domain), [&, domain](WebResponse&& response) {
      responses.emplace_back(domain, std::move(response));
      if (next.contains(domain)) {
        for (const std::string& further : next.at(domain)) add(further);
      }
    });
  };
  add("a.com");
  ASSERT_TRUE(RunToEnd(pool));
  ASSERT_EQ(responses.size(), 4u);
  std::map<std::string, int> seen;
  for (const auto& [domain, response] : responses) {
    SCOPED_TRACE(domain);
    ++seen[domain];
    EXPECT_EQ(response.body, Bytes(RankingPage(domain, 1)));
    EXPECT_EQ(response.failure, "");
  }
  EXPECT_EQ(seen,
            (std::map<std::string, int>{{"a.com", 1}, {"b.com", 1}, {"c.com", 1}, {"x.cn", 1}}));
  // A request added by a callback comes after the response that added it;
  // b.com and c.com run side by side, so x.cn may still overtake b.com.
  const auto at = [&responses](const std::string& domain) {
    return std::find_if(responses.begin(), responses.end(),
                        [&](const auto& r) { return r.first == domain; }) -
           responses.begin();
  };
  EXPECT_EQ(at("a.com"), 0);
  EXPECT_LT(at("c.com"), at("x.cn"));
}

// Every answer is held 50 ms, so the requests the pool lets run overlap at the
// responder. A pool runs at most its limit at once and opens no more
// connections than that, reusing them; WebAccess opens one per call.
TEST(FetchPoolTest, InFlightLimitAndConnectionReuse) {
  const std::string keptAlive = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  static const struct {
    const char* name;
    int maxInFlight;
    int requests;
    int expectedPeak;
  } cases[] = {
      {"one at a time", 1, 5, 1},
      {"four at a time", 4, 16, 4},
      {"a limit below 1 is 1", 0, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackResponder responder(keptAlive, {.holdMs = 50});
    int answered = 0;
    {
      FetchPool pool(c.maxInFlight);
      for (int i = 0; i < c.requests; ++i) {
        WebRequest request;
        request.url = responder.Url("/" + std::to_string(i));
        pool.Add(request,
                 [&answered](WebResponse&& response) { answered += response.body == Bytes("ok"); });
      }
      ASSERT_TRUE(RunToEnd(pool));
    }
    EXPECT_EQ(answered, c.requests);
    EXPECT_EQ(responder.PeakHeldRequests(), c.expectedPeak);
    EXPECT_LE(responder.Connections(), c.expectedPeak);
  }
}

TEST(FetchPoolTest, WebAccessOpensAConnectionForEveryCall) {
  LoopbackResponder responder("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  for (int i = 0; i < 3; ++i) {
    WebRequest request;
    request.url = responder.Url("/");
    EXPECT_EQ(WebAccess(request), Bytes("ok"));
  }
  EXPECT_EQ(responder.Connections(), 3);
}

// The same WebRequest sent by WebAccess and by a pool reaches the service as
// the same request line and header lines, byte for byte.
TEST(FetchPoolTest, SameRequestOnTheWireAsWebAccess) {
  static const struct {
    const char* name;
    Text method, headerSet, cookies, headers, bodyText, proxyUser;
  } cases[] = {
      {"the program's page request", "", "1", "", "", "", ""},
      {"desktop header set, cookies, a text body", "post", "", "a=1; b=2", "", "q=\xD6\xD0", ""},
      {"own header lines, one refused", "GET", "", "", "X-A: 1\r\nX-Bad: a\nb\r\nX-C:  3", "", ""},
      {"proxy credentials", "", "1", "", "", "", "user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleService service({.log = true});
    WebRequest request = ProgramRequest(service, "a.com");
    request.method = c.method;
    request.headerSet = c.headerSet;
    request.cookies = c.cookies;
    request.headers = c.headers;
    request.bodyText = c.bodyText;
    request.proxyUser = c.proxyUser;
    request.proxyPassword = "pass";

    WebRequest forWebAccess = request;
    EXPECT_EQ(WebAccess(forWebAccess), Bytes(RankingPage("a.com", 1)));
    FetchPool pool(1);
    ByteSet poolBody;
    pool.Add(request, [&poolBody](WebResponse&& response) { poolBody = std::move(response.body); });
    ASSERT_TRUE(RunToEnd(pool));
    EXPECT_EQ(poolBody, Bytes(RankingPage("a.com", 1)));

    const std::vector<std::string> lines = service.LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], lines[0]);
  }
}

TEST(FetchPoolTest, DestroyedPoolCallsNothing) {
  LoopbackResponder silent("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", {.holdMs = -1});
  bool called = false;
  {
    FetchPool pool(2);
    for (int i = 0; i < 3; ++i) {
      WebRequest request;
      request.url = silent.Url("/");
      pool.Add(request, [&called](WebResponse&&) { called = true; });
    }
    EXPECT_EQ(pool.Perform(10), 3u);
  }
  EXPECT_FALSE(called);
}

}  // namespace
