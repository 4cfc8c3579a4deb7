// The waiting routine during WebAccess: called often while a request is in
// flight, never without a routine, and without effect on the request; a
// routine that makes a request of its own leaves the outer one intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "tests/web/loopback_responder.h"
#include "web/waiting.h"
#include "web/web_access.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the installed routine records, and what it does besides.
std::vector<Clock::time_point> calls;
std::function<void()> onCall;

void RecordCall() {
  calls.push_back(Clock::now());
  if (onCall) onCall();
}

std::string Answer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

ByteSet Bytes(const std::string& text) { return ByteSet(text.begin(), text.end()); }

WebRequest RequestTo(const std::string& url, int timeoutSeconds = 20) {
  WebRequest request;
  request.url = url;
  request.timeoutSeconds = timeoutSeconds;
  return request;
}

class WaitingTest : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    onCall = nullptr;
  }
  void TearDown() override { SetWaitingRoutine(nullptr); }
};

// A server that never answers holds the request until its 1 s stall limit:
// long enough to see the routine's rhythm. The gaps are measured from the
// start of the call to its end, so a late first call or a long silence before
// the return counts too. The bounds leave room for a busy machine, yet a loop
// that waits 50 ms or more between calls fails the median and one that waits
// for libcurl's own timers fails both.
TEST_F(WaitingTest, CalledEveryFewMillisecondsWhileTheServerIsSilent) {
  LoopbackResponder silent(Answer("never"), {.holdMs = -1});
  SetWaitingRoutine(RecordCall);
  WebRequest request = RequestTo(silent.Url("/"), 1);
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(WebAccess(request).empty());
  const Clock::time_point end = Clock::now();

  ASSERT_FALSE(calls.empty());
  std::vector<milliseconds> gaps;
  Clock::time_point previous = start;
  for (const Clock::time_point call : calls) {
    gaps.push_back(std::chrono::duration_cast<milliseconds>(call - previous));
    previous = call;
  }
  gaps.push_back(std::chrono::duration_cast<milliseconds>(end - previous));
  const milliseconds firstGap = gaps.front();
  const milliseconds largestGap = *std::max_element(gaps.begin(), gaps.end());
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const milliseconds medianGap = gaps[gaps.size() / 2];
  EXPECT_LE(firstGap, milliseconds(100));
  EXPECT_LE(largestGap, milliseconds(100));
  EXPECT_LE(medianGap, milliseconds(20))
      << calls.size() << " calls in " << (end - start) / milliseconds(1) << " ms";
}

TEST_F(WaitingTest, NothingCalledOnceTheRoutineIsRemoved) {
  LoopbackResponder silent(Answer("never"), {.holdMs = -1});
  SetWaitingRoutine(RecordCall);
  SetWaitingRoutine(nullptr);
  WebRequest request = RequestTo(silent.Url("/"), 1);
  EXPECT_TRUE(WebAccess(request).empty());
  EXPECT_TRUE(calls.empty());
}

// The same request with and without a routine: the same bytes on the wire and
// the same response, though the routine ran while the answer was held.
TEST_F(WaitingTest, RequestAndResponseAreTheSameWithARoutine) {
  const std::string answer =
      "HTTP/1.1 200 OK\r\nSet-Cookie: sid=1; Path=/\r\nContent-Length: 4\r\n"
      "Connection: close\r\n\r\nbody";
  struct Outcome {
    std::string wire;
    ByteSet body;
    Text responseHeaders, receivedCookies;
  };
  auto run = [&](WaitingRoutine routine) {
    LoopbackResponder responder(answer, {.holdMs = 100});
    SetWaitingRoutine(routine);
    WebRequest request = RequestTo(responder.Url("/p?q=1"));
    request.method = "post";
    request.bodyText = "a=1";
    request.cookies = "c=2";
    Outcome outcome{{}, WebAccess(request), request.responseHeaders, request.receivedCookies};
    EXPECT_EQ(responder.Requests().size(), 1u);
    if (!responder.Requests().empty()) outcome.wire = responder.Requests()[0];
    // Each responder has a port of its own; the Host and Referer lines name it.
    const std::string port = ":" + std::to_string(responder.port());
    for (size_t at; (at = outcome.wire.find(port)) != std::string::npos;) {
      outcome.wire.replace(at, port.size(), ":PORT");
    }
    return outcome;
  };
  const Outcome without = run(nullptr);
  const Outcome with = run(RecordCall);
  EXPECT_FALSE(calls.empty());
  EXPECT_EQ(with.wire, without.wire);
  EXPECT_EQ(with.body, Bytes("body"));
  EXPECT_EQ(with.body, without.body);
  EXPECT_EQ(with.responseHeaders, without.responseHeaders);
  EXPECT_EQ(with.receivedCookies, "sid=1; ");
}

// A routine may run a window handler that makes a request of its own. The
// nested request is served and the outer one still gets its own answer.
TEST_F(WaitingTest, NestedRequestFromTheRoutine) {
  LoopbackResponder outer(Answer("outer"), {.holdMs = 300});
  LoopbackResponder inner(Answer("inner"), {.holdMs = 50});
  ByteSet innerBody;
  bool nested = false;
  onCall = [&] {
    if (nested) return;
    nested = true;
    WebRequest request = RequestTo(inner.Url("/inner"));
    innerBody = WebAccess(request);
  };
  SetWaitingRoutine(RecordCall);
  WebRequest request = RequestTo(outer.Url("/outer"));
  EXPECT_EQ(WebAccess(request), Bytes("outer"));
  EXPECT_TRUE(nested);
  EXPECT_EQ(innerBody, Bytes("inner"));
  EXPECT_EQ(outer.Requests().size(), 1u);
  EXPECT_EQ(inner.Requests().size(), 1u);
}

}  // namespace
