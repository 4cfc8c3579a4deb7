// How the program asks the ranking service for a page, the same in the
// window and in the batch command: the request's header set, its default
// time-out, and the most requests the batch command keeps in flight.
//
// WebAccess and the request object have defaults of their own (15 s when a
// request names no time-out, 30 s a stage before one is set): those are the
// web layer's contracts for any caller. The program never relies on them:
// every page request names its time-out, kDefaultTimeoutSeconds unless the
// user chose another.
#ifndef RUZIDUZ_HARVEST_REQUEST_POLICY_H_
#define RUZIDUZ_HARVEST_REQUEST_POLICY_H_

#include "text/text.h"
#include "web/web_access.h"

// The window's header set: the mobile one.
inline constexpr char kPageHeaderSet[] = "1";

// Each of a page request's four time-outs (resolve, connect, send, receive).
inline constexpr int kDefaultTimeoutSeconds = 20;

// No wait the user sets, a time-out or a page's tries, is longer than a day.
inline constexpr int kLongestSetSeconds = 24 * 60 * 60;
inline constexpr int kMaxTimeoutSeconds = kLongestSetSeconds;

// The most requests the batch command keeps in flight at once (--jobs).
inline constexpr int kMaxJobs = 64;

// The request for a page at address: the header set above and timeoutSeconds
// for each time-out; every other parameter is left empty, as the window
// leaves it.
inline WebRequest PageWebRequest(const Text& address, int timeoutSeconds) {
  WebRequest request;
  request.url = address;
  request.headerSet = kPageHeaderSet;
  request.timeoutSeconds = timeoutSeconds;
  return request;
}

#endif  // RUZIDUZ_HARVEST_REQUEST_POLICY_H_
