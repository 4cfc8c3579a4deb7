// Helpers of the fetch policy's tests: answers of the network (an HTTP
// status, or a failed transfer), and a fake clock whose times are offsets
// from an origin.
#ifndef RUZIDUZ_TESTS_HARVEST_FETCH_TEST_SUPPORT_H_
#define RUZIDUZ_TESTS_HARVEST_FETCH_TEST_SUPPORT_H_

#include <chrono>
#include <string>
#include <utility>

#include "harvest/rate_controller.h"
#include "web/web_response.h"

inline WebResponse Answer(int status, std::string retryAfter = "") {
  WebResponse response;
  response.status = status;
  response.retryAfter = std::move(retryAfter);
  return response;
}

inline WebResponse Failed(TransferFailure kind, const char* reason = "it failed") {
  WebResponse response;
  response.failure = reason;
  response.failureKind = kind;
  return response;
}

inline FetchClock::time_point At(std::chrono::milliseconds offset) {
  return FetchClock::time_point(std::chrono::seconds(1000)) + offset;
}

#endif  // RUZIDUZ_TESTS_HARVEST_FETCH_TEST_SUPPORT_H_
