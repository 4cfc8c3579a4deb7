// The running sample service: reached straight and as a proxy, its 404s and
// fault domains, its request log, and how it stops.
#include "tests/support/sample_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "tests/sample-service/http_fetch.h"
#include "tests/sample-service/page_reading.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/fault_pages.h"
#include "tools/sample-service/sample_pages.h"

namespace {

// This is the rank host in absolute form. Requests naming it go through the service acting as a
// proxy, with the full address in the request line.
const std::string kRank = "http://rank.example.com";

// A raw client connection, for requests libcurl would not send and for
// connections that stay open.
class RawConnection {
 public:
  // The connection is attempted at once to the loopback address. A failure is not raised but kept
  // in connected_, which each test asserts on before it sends.
  explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::string& bytes) {
    // A send that writes fewer bytes than asked fails the test. Being an ASSERT inside a void
    // member, it returns only from Send, not from the calling test.
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // This half-closes the connection, so the service sees end of stream while its answer can still
  // be read.
  void EndSending() { shutdown(fd_, SHUT_WR); }
  // What arrives within `ms` milliseconds (stops early at end of stream).
  std::string Receive(int ms) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // Poll waits at most the time still left. A timeout, a poll error or no time left ends the
      // read with what came so far, so a silent peer such as hang.test costs at most `ms`, for
      // example 200 ms for an empty string.
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return got;
      char buffer[4096];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      // recv gives 0 at end of stream and a negative value on error, and both end the read.
      if (n <= 0) return got;
      got.append(buffer, n);
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

// This builds the request line in absolute form, as a client writes it to a proxy, for the first
// page of `domain`.
std::string ProxyRequest(const std::string& domain) {
  return "GET " + kRank + "/baidu/" + domain + "/ HTTP/1.1\r\nHost: rank.example.com\r\n\r\n";
}

TEST(SampleServiceTest, ServesFirstPageStraightAndAsProxy) {
  SampleService service({.log = true});
  const Fetched direct = Fetch(service.proxyUrl() + "/baidu/www.example.com/");
  const Fetched proxied = Fetch(kRank + "/baidu/www.example.com/", {.proxy = service.proxyUrl()});
  for (const Fetched* f : {&direct, &proxied}) {
    EXPECT_EQ(f->code, CURLE_OK);
    EXPECT_EQ(f->status, 200);
    EXPECT_EQ(f->body, RankingPage("www.example.com", 1));
  }
  // The direct request is logged with its origin-form target and the proxied one with the absolute
  // address, in the order the two fetches were made.
  const std::vector<LoggedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/baidu/www.example.com/");
  EXPECT_EQ(requests[1].target, kRank + "/baidu/www.example.com/");
  EXPECT_EQ(requests[1].Header("Host"), "rank.example.com");
  EXPECT_EQ(service.Stop(), 0);
}

TEST(SampleServiceTest, HttpProxyVariableSendsTheRequestInAbsoluteForm) {
  SampleService service({.log = true});
  // http_proxy points at the service and no_proxy is unset for this test's scope. Without that, a
  // no_proxy left in the caller's environment could let libcurl bypass the proxy.
  const ScopedEnv proxy("http_proxy", service.proxyUrl());
  const ScopedEnv noProxy("no_proxy", std::nullopt);
  const Fetched f =
      Fetch(kRank + "/baidu/a.com/2/position/", {.proxy = "", .proxyFromEnvironment = true});
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.body, RankingPage("a.com", 2));
  ASSERT_EQ(service.Requests().size(), 1u);
  // The logged target is the full absolute address, which shows that the request reached the
  // service as a proxy request.
  EXPECT_EQ(service.Requests()[0].target, kRank + "/baidu/a.com/2/position/");
}

TEST(SampleServiceTest, AnswersPagesItDoesNotHaveWith404) {
  SampleService service;
  static const struct {
    const char* name;
    std::string path;  // after the proxy address, or an absolute address
    bool absolute;
  } cases[] = {
      {"other host", "http://other.example.com/baidu/a.com/", true},
      {"keyword host", "http://keyword.example.com/seo/", true},
      {"root", "/", false},
      {"no trailing slash", "/baidu/a.com", false},
      {"no domain", "/baidu//", false},
      {"page 0", "/baidu/a.com/0/position/", false},
      {"leading zero", "/baidu/a.com/02/position/", false},
      {"page past the last",
       "/baidu/a.com/" + std::to_string(PageCount("a.com") + 1) + "/position/", false},
      {"no position", "/baidu/a.com/2/", false},
      {"unknown .test name", "/baidu/nosuch.test/", false},
      {"other engine", "/google/a.com/", false},
  };
  // Relative paths go straight to the service. Absolute ones go through it as a proxy, so the
  // service sees the other host in the request line.
  for (const auto& c : cases) {
    const Fetched f = c.absolute ? Fetch(c.path, {.proxy = service.proxyUrl()})
                                 : Fetch(service.proxyUrl() + c.path);
    EXPECT_EQ(f.status, 404) << c.name;
  }
  // The host of the absolute form is matched ignoring case, its port ignored.
  EXPECT_EQ(
      Fetch("http://RANK.Example.com:8080/baidu/a.com/", {.proxy = service.proxyUrl()}).status,
      200);
}

TEST(SampleServiceTest, FaultDomainsAnswerAsDocumented) {
  SampleService service;
  static const struct {
    const char* domain;
    long status;
    std::string body;
    std::string location;
  } cases[] = {
      {"empty.test", 200, "", ""},
      {"error500.test", 500, ServerErrorPage(), ""},
      {"badutf8.test", 200, BadUtf8Page(), ""},
      {"nongbk.test", 200, NonGbkPage(), ""},
      {"unclosed.test", 200, UnclosedLinkPage(), ""},
      {"pages12.test", 200, RankingPage("pages12.test", 1), ""},
      {"redirect.test", 302, "", kRank + "/baidu/www.example.com/"},
      {"loop.test", 302, "", kRank + "/baidu/loop.test/"},
  };
  // Redirect cases are checked by Location alone. The others compare the body byte for byte,
  // including the empty body of empty.test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    const Fetched f = Fetch(kRank + "/baidu/" + c.domain + "/", {.proxy = service.proxyUrl()});
    EXPECT_EQ(f.code, CURLE_OK);
    EXPECT_EQ(f.status, c.status);
    if (c.location.empty()) {
      EXPECT_EQ(f.body, c.body);
    } else {
      EXPECT_EQ(f.location, c.location);
    }
  }
  EXPECT_EQ(
      Fetch(kRank + "/baidu/redirect.test/2/position/", {.proxy = service.proxyUrl()}).location,
      kRank + "/baidu/www.example.com/2/position/");
}

TEST(SampleServiceTest, ResetCutsTheBodyShort) {
  SampleService service;
  const Fetched f = Fetch(kRank + "/baidu/reset.test/", {.proxy = service.proxyUrl()});
  // The transfer fails, yet the announced Content-Length is the whole first page and the bytes
  // received are exactly its first half, rounded down. For example, a 9001-byte page yields its
  // first 4500 bytes.
  EXPECT_NE(f.code, CURLE_OK);
  EXPECT_EQ(f.contentLength, static_cast<curl_off_t>(RankingPage("reset.test", 1).size()));
  EXPECT_EQ(f.body, RankingPage("reset.test", 1).substr(0, f.contentLength / 2));
}

TEST(SampleServiceTest, HugeBodyIsAnnouncedAsOneGibibyteAndStreams) {
  SampleService service;
  // maxBytes makes the test stop reading after 4 MiB, so the announced gibibyte is never read in
  // full. The write error asserted next comes from that stop.
  const Fetched f = Fetch(kRank + "/baidu/huge.test/",
                          {.proxy = service.proxyUrl(), .maxBytes = 4 * 1024 * 1024});
  EXPECT_EQ(f.code, CURLE_WRITE_ERROR);  // the test stopped reading, not the service
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.contentLength, curl_off_t{1} << 30);
  // More than ten thousand link candidates in the first 4 MiB show that the streamed body keeps
  // holding page markup.
  EXPECT_GT(LinkCandidates(f.body).size(), 10000u);
}

TEST(SampleServiceTest, HangAndTrickleHoldNoOtherRequestAndStopStillExitsZero) {
  SampleService service({.log = true});
  // Both connections are open before either request is sent, so hang.test and trickle.test occupy
  // the service at the same time.
  RawConnection hang(service.port()), trickle(service.port());
  ASSERT_TRUE(hang.connected() && trickle.connected());
  hang.Send(ProxyRequest("hang.test"));
  trickle.Send(ProxyRequest("trickle.test"));

  // Only the start of the trickled answer is checked, meaning its status line and chunked encoding
  // within 1.5 s. The body need not finish.
  const std::string trickled = trickle.Receive(1500);
  EXPECT_EQ(trickled.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << trickled;
  EXPECT_NE(trickled.find("Transfer-Encoding: chunked"), std::string::npos);
  // A plain request still gets its page within 3 s while both slow connections are held open.
  const Fetched other =
      Fetch(kRank + "/baidu/a.com/", {.proxy = service.proxyUrl(), .timeoutMs = 3000});
  EXPECT_EQ(other.status, 200);
  // The hang connection gets nothing back, not even a status line.
  EXPECT_EQ(hang.Receive(200), "");
  const Fetched timedOut =
      Fetch(kRank + "/baidu/hang.test/", {.proxy = service.proxyUrl(), .timeoutMs = 300});
  EXPECT_EQ(timedOut.code, CURLE_OPERATION_TIMEDOUT);

  // Stop must still exit 0 with the hang and trickle connections open. The four logged requests
  // are hang, trickle, a.com and the timed-out hang.
  EXPECT_EQ(service.Stop(), 0);
  EXPECT_EQ(service.Requests().size(), 4u);
}

TEST(SampleServiceTest, StopsWithExitCodeZeroOnSigintAndSigterm) {
  // A new service is started for each signal, and it serves a page first so each Stop meets a
  // running, used service.
  for (int signal : {SIGINT, SIGTERM}) {
    SampleService service;
    ASSERT_EQ(Fetch(service.proxyUrl() + "/baidu/a.com/").status, 200);
    EXPECT_EQ(service.Stop(signal), 0) << "signal " << signal;
  }
}

TEST(SampleServiceTest, LogShowsHeaderLinesRawAndEscaped) {
  SampleService service({.log = true});
  RawConnection connection(service.port());
  // The header lines test the log: two spaces after Referer's colon, raw UTF-8 bytes, a tab and a
  // backslash in X-Bytes.
  connection.Send(
      "GET /baidu/a.com/ HTTP/1.1\r\nHost: h\r\nReferer:  http://x/\r\n"
      "X-Bytes: \xe4\xb8\xad\t\\\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(connection.Receive(2000).rfind("HTTP/1.1 200 OK", 0), 0u);
  const std::vector<std::string> lines = service.LogLines();
  ASSERT_EQ(lines.size(), 1u);
  // The log line joins method, target and each header line with tabs. Bytes at 0x80 and above, tab
  // and backslash are escaped so that one request stays one line.
  EXPECT_EQ(lines[0],
            "GET\t/baidu/a.com/\tHost: h\tReferer:  http://x/\tX-Bytes: \\xe4\\xb8\\xad\\t\\\\"
            "\tConnection: close");
  // ParseLogLine undoes the escapes. The header list keeps Referer's value with its leading
  // spaces, while Header looks a name up ignoring case and returns the value without them.
  const LoggedRequest r = ParseLogLine(lines[0]);
  ASSERT_EQ(r.headers.size(), 4u);
  EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"Referer", "  http://x/"}));
  EXPECT_EQ(r.Header("referer"), "http://x/");
  EXPECT_EQ(r.Header("x-bytes"), "\xe4\xb8\xad\t\\");
}

// A CR or LF smuggled into a header value is no valid HTTP: the service
// answers 400 and logs what arrived, the stray byte visible inside its line.
TEST(SampleServiceTest, SmuggledLineBreakIsRefusedAndVisibleInTheLog) {
  static const struct {
    const char* name;
    std::string header;
    std::string logged;
  } cases[] = {
      {"bare LF", "X-A: a\nInjected: b", "\tX-A: a\\nInjected: b\t"},
      {"bare CR", "X-A: a\rInjected: b", "\tX-A: a\\rInjected: b\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service is started for each case, so the log holds that case's line alone.
    SampleService service({.log = true});
    RawConnection connection(service.port());
    connection.Send("GET /baidu/a.com/ HTTP/1.1\r\nHost: h\r\n" + c.header +
                    "\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(connection.Receive(2000).rfind("HTTP/1.1 400", 0), 0u);
    const std::vector<std::string> lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // A refused request is logged under the method <bad request>, followed by the raw lines that
    // arrived.
    EXPECT_EQ(lines[0].rfind("<bad request>\t", 0), 0u) << lines[0];
    // The stray LF or CR shows escaped as \n or \r inside a single tab-separated header entry, not
    // splitting it into two.
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
  }
}

TEST(SampleServiceTest, RequestTheParserRefusesIsLoggedAndAnswered400) {
  SampleService service({.log = true});
  RawConnection connection(service.port());
  // The parser refuses version 9.9. The whole request line is kept as the first header entry, with
  // Host as the second.
  connection.Send("GET /baidu/a.com/ HTTP/9.9\r\nHost: h\r\n\r\n");
  EXPECT_EQ(connection.Receive(2000).rfind("HTTP/1.1 400", 0), 0u);
  const std::vector<LoggedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "<bad request>");
  ASSERT_EQ(requests[0].headers.size(), 2u);
  EXPECT_EQ(requests[0].headers[0].first, "GET /baidu/a.com/ HTTP/9.9");
}

TEST(SampleServiceTest, HeaderCutShortIsLoggedAndLeftUnanswered) {
  SampleService service({.log = true});
  RawConnection connection(service.port());
  // The header stops mid-line and the write side is then closed, so the blank line that ends a
  // header never arrives.
  connection.Send("GET /baidu/a.com/ HTTP/1.1\r\nHost: h\r\nX-Half");
  connection.EndSending();
  // No answer comes at all, not even a 400.
  EXPECT_EQ(connection.Receive(2000), "");
  // The log names the reason ahead of the raw lines received, the last of them cut short.
  EXPECT_EQ(service.LogLines(),
            std::vector<std::string>{"<bad request>\tincomplete request header\t"
                                     "GET /baidu/a.com/ HTTP/1.1\tHost: h\tX-Half"});
}

// A request that asks the service to close the connection after its answer,
// so a read of the answer ends when the answer does.
std::string ClosingRequest(const std::string& domain) {
  return "GET " + kRank + "/baidu/" + domain +
         "/ HTTP/1.1\r\nHost: rank.example.com\r\nConnection: close\r\n\r\n";
}

std::string BodyOf(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  // The body is everything after the first blank line. An answer with no blank line gives an empty
  // body.
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// Two connections, one serving thread: each answer comes after the delay, and
// the second is not queued behind the first, so the delay is a timer, not a
// sleep that holds the thread.
TEST(SampleServiceTest, DelayHoldsEachAnswerButNoOtherConnection) {
  using std::chrono::milliseconds;
  constexpr int kDelayMs = 400;
  // threads = 1 puts both connections on one serving thread.
  SampleService service({.delayMs = kDelayMs, .threads = 1});
  RawConnection first(service.port()), second(service.port());
  ASSERT_TRUE(first.connected() && second.connected());
  const auto start = std::chrono::steady_clock::now();
  first.Send(ClosingRequest("a.com"));
  second.Send(ClosingRequest("b.com"));
  const std::string firstAnswer = first.Receive(5000);
  const auto firstDone = std::chrono::steady_clock::now();
  // second.Receive starts only after the first answer has been read, so secondDone includes that
  // wait.
  const std::string secondAnswer = second.Receive(5000);
  const auto secondDone = std::chrono::steady_clock::now();

  EXPECT_EQ(BodyOf(firstAnswer), RankingPage("a.com", 1));
  EXPECT_EQ(BodyOf(secondAnswer), RankingPage("b.com", 1));
  // With a 400 ms delay, the first answer comes no sooner than 400 ms and the second before 800
  // ms. A delay that held the thread would push the second to 800 ms or later.
  EXPECT_GE(firstDone - start, milliseconds(kDelayMs));
  EXPECT_LT(secondDone - start, milliseconds(2 * kDelayMs));
}

// Connections served on several threads at once: every answer right, and the
// log still one whole line a request.
TEST(SampleServiceTest, ManyConnectionsOnSeveralThreads) {
  SampleService service({.log = true, .threads = 4});
  static const std::vector<std::string> domains = {"a.com", "b.com",       "c.com",
                                                   "x.cn",  "example.org", "shop.example.cn"};
  // Each connection lives behind a unique_ptr because RawConnection closes its descriptor in its
  // destructor. A vector of values would copy or move them as it grows and close descriptors still
  // in use.
  std::vector<std::unique_ptr<RawConnection>> connections;
  // Four rounds over six domains make 24 connections, all sent before any answer is read.
  for (int round = 0; round < 4; ++round) {
    for (const std::string& domain : domains) {
      connections.push_back(std::make_unique<RawConnection>(service.port()));
      ASSERT_TRUE(connections.back()->connected());
      connections.back()->Send(ClosingRequest(domain));
    }
  }
  for (std::size_t i = 0; i < connections.size(); ++i) {
    // Connection i carries domains[i % 6]. For example, connection 7 is b.com from the second
    // round.
    const std::string& domain = domains[i % domains.size()];
    EXPECT_EQ(BodyOf(connections[i]->Receive(5000)), RankingPage(domain, 1)) << domain;
  }
  // Multisets compare the logged targets whatever order the threads logged them in, while still
  // counting each domain four times.
  std::multiset<std::string> targets, expected;
  for (const LoggedRequest& request : service.Requests()) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("Connection"), "close");
    targets.insert(request.target);
  }
  for (std::size_t i = 0; i < connections.size(); ++i) {
    expected.insert(kRank + "/baidu/" + domains[i % domains.size()] + "/");
  }
  EXPECT_EQ(targets, expected);
}

// Command lines the service refuses with exit 2 before it listens. Each runs
// under `timeout`, so one the service wrongly takes ends the test instead of
// serving for ever.
TEST(SampleServiceTest, RefusedCommandLinesExitTwo) {
  static const struct {
    const char* name;
    std::string arguments;
  } refused[] = {
      {"no port", "--delay-ms 10"},
      {"option without its value", "--port 0 --delay-ms"},
      {"negative delay", "--port 0 --delay-ms -1"},
      {"delay not a number", "--port 0 --delay-ms 10ms"},
      {"no threads", "--port 0 --threads 0"},
      {"threads twice", "--port 0 --threads 1 --threads 2"},
      {"unknown option", "--port 0 --workers 2"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // The service runs through the shell under timeout 10, with its output discarded. A command
    // line the service wrongly accepts would be killed, and timeout's own exit 124 would fail the
    // check for 2.
    const std::string command = std::string("timeout 10 ") + RUZIDUZ_SAMPLE_SERVICE_PATH + " " +
                                c.arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
  }
}

}  // namespace
