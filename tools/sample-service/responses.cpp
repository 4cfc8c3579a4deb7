/*
 * Writes the service's answers with Boost.Beast. Respond sends a 404 page for a route that was not
 * found. Otherwise RespondWithFault picks the answer from route.fault and falls through to a
 * normal ranking page for kNone. Whole pages go through SendPage, which builds a response carrying
 * the request's HTTP version and keep-alive flag and returns that flag. Redirects add a Location
 * header, and busy answers go through SendBusy. The four stream faults are handed to functions
 * from fault_streams.h, and their result is returned unchanged.
 */
#include "tools/sample-service/responses.h"

#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "tools/sample-service/fault_pages.h"
#include "tools/sample-service/fault_streams.h"
#include "tools/sample-service/sample_pages.h"
#include "tools/sample-service/service_addresses.h"

namespace http = boost::beast::http;
using boost::asio::awaitable;
using boost::asio::use_awaitable;

namespace {

// Size of large.test's page, the page of the web-access benchmark.
constexpr std::size_t kLargePageBytes = 100 * 1024;

// busy.test's Retry-After: long enough for a test to act in the pause, and
// within a client's default bound on one page's waits (300 s).
constexpr int kBusyRetryAfterSeconds = 120;

// Where redirect.test sends its pages: the same page of a normal domain.
constexpr char kRedirectTarget[] = "www.example.com";

std::string NotFoundPage() {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>404 页面不存在</title>\n</head>\n<body>\n<h1>404 页面不存在</h1>\n"
         "<p>您访问的页面不存在。</p>\n</body>\n</html>\n";
}

// The body of a 302 answer: it links the same location that goes into the Location header, for
// clients that show the body.
std::string MovedPage(const std::string& location) {
  return "<!DOCTYPE html>\n<html>\n<head><title>302 Found</title></head>\n<body>\n"
         "<p>The page has moved to <a href=\"" +
         location + "\">" + location + "</a>.</p>\n</body>\n</html>\n";
}

awaitable<bool> SendRedirect(boost::asio::ip::tcp::socket& socket, std::string location,
                             RequestInfo request) {
  // The body is built before location is moved into SendPage, so the body and the header carry the
  // same text.
  std::string body = MovedPage(location);
  co_return co_await SendPage(socket, http::status::found, std::move(body), request,
                              std::move(location));
}

awaitable<bool> RespondWithFault(boost::asio::ip::tcp::socket& socket, const Route& route,
                                 RequestInfo request) {
  // Each case returns, so only kNone reaches the normal page after the switch.
  switch (route.fault) {
    case Fault::kHang:
      // The stream faults take over the socket; their own result tells the caller whether the
      // connection can carry another request.
      co_return co_await HangUntilClosed(socket);
    case Fault::kReset:
      co_return co_await SendHalfThenReset(socket, request);
    case Fault::kTrickle:
      co_return co_await TrickleForever(socket, request);
    case Fault::kHuge:
      co_return co_await SendHugeBody(socket, request);
    case Fault::kBadUtf8:
      co_return co_await SendPage(socket, http::status::ok, BadUtf8Page(), request);
    case Fault::kNonGbk:
      co_return co_await SendPage(socket, http::status::ok, NonGbkPage(), request);
    case Fault::kUnclosed:
      co_return co_await SendPage(socket, http::status::ok, UnclosedLinkPage(), request);
    case Fault::kError500:
      co_return co_await SendPage(socket, http::status::internal_server_error, ServerErrorPage(),
                                  request);
    case Fault::kRedirect:
      // Sends the client to the URL that RankPageUrl gives for the same page number on
      // kRedirectTarget.
      co_return co_await SendRedirect(socket, RankPageUrl(kRedirectTarget, route.page), request);
    case Fault::kLoop:
      // The redirect points at RankPageUrl for the requested domain and page, so a client that
      // follows it asks loop.test for a page again and gets the same answer.
      co_return co_await SendRedirect(socket, RankPageUrl(route.domain, route.page), request);
    case Fault::kEmpty:
      // A 200 answer whose body is empty; prepare_payload in SendPage gives it Content-Length 0.
      co_return co_await SendPage(socket, http::status::ok, "", request);
    case Fault::kLarge: {
      // The page is built once, on first use, and then shared; C++ makes the initialization of a
      // function-local static safe across threads. Because SendPage takes its body by value, each
      // answer gets its own copy.
      static const std::string page = LargeRankingPage(kLargePageBytes);
      co_return co_await SendPage(socket, http::status::ok, page, request);
    }
    case Fault::kBusy:
      // The fixed 120-second pause is longer than a test needs to act, yet within a client's usual
      // bound on waits.
      co_return co_await SendBusy(socket, http::status::too_many_requests, kBusyRetryAfterSeconds,
                                  request);
    case Fault::kNone:
      break;
  }
  // Respond reaches this point only when route.found is set. For kNone that means the page is
  // within PageCount, so RankingPage returns a non-empty page.
  co_return co_await SendPage(socket, http::status::ok, RankingPage(route.domain, route.page),
                              request);
}

}  // namespace

awaitable<bool> SendPage(boost::asio::ip::tcp::socket& socket, http::status status,
                         std::string body, RequestInfo request, std::string location) {
  // The response uses the request's HTTP version, 10 or 11.
  http::response<http::string_body> response{status, request.version};
  response.set(http::field::server, "sample-service");
  response.set(http::field::content_type, "text/html; charset=utf-8");
  if (!location.empty()) response.set(http::field::location, location);
  // keep_alive sets the Connection header to match the request. The same flag is returned so the
  // caller knows whether to read another request.
  response.keep_alive(request.keepAlive);
  response.body() = std::move(body);
  // prepare_payload sets Content-Length from the body, so the client knows where the answer ends.
  response.prepare_payload();
  co_await http::async_write(socket, response, use_awaitable);
  co_return request.keepAlive;
}

awaitable<bool> Respond(boost::asio::ip::tcp::socket& socket, const Route& route,
                        RequestInfo request) {
  if (!route.found)
    co_return co_await SendPage(socket, http::status::not_found, NotFoundPage(), request);
  co_return co_await RespondWithFault(socket, route, request);
}

awaitable<bool> SendBusy(boost::asio::ip::tcp::socket& socket, http::status status,
                         int retryAfterSeconds, RequestInfo request) {
  http::response<http::string_body> response{status, request.version};
  response.set(http::field::server, "sample-service");
  response.set(http::field::content_type, "text/html; charset=utf-8");
  // The value is whole seconds; a value of 0 leaves the header out.
  if (retryAfterSeconds > 0)
    response.set(http::field::retry_after, std::to_string(retryAfterSeconds));
  response.keep_alive(request.keepAlive);
  // The body repeats the numeric status, for example "429 busy, try again later".
  response.body() = "<!DOCTYPE html>\n<html><body><p>" + std::to_string(static_cast<int>(status)) +
                    " busy, try again later</p></body></html>\n";
  response.prepare_payload();
  co_await http::async_write(socket, response, use_awaitable);
  co_return request.keepAlive;
}

void ResetConnection(boost::asio::ip::tcp::socket& socket) {
  // Linger 0 makes close() send RST instead of FIN.
  boost::system::error_code ignored;
  // Errors are ignored because the connection is being dropped either way.
  socket.set_option(boost::asio::ip::tcp::socket::linger(true, 0), ignored);
  socket.close(ignored);
}
