// What one HTTP request brought back, for callers that need to know why a
// request gave nothing (the batch command and the domain walk). The window's
// request routine, WebAccess, reports no failure and gives the body alone.
#ifndef RUZIDUZ_WEB_WEB_RESPONSE_H_
#define RUZIDUZ_WEB_WEB_RESPONSE_H_

#include <string>

#include "text/text.h"

// What kind of failure ended a transfer, for a caller that decides whether
// to ask again (the fetch policy, harvest/fetch_policy.h).
enum class TransferFailure {
  kNone,              // the transfer completed (whatever its status)
  kTimedOut,          // a time-out ran out
  kConnect,           // the connection was refused or could not be made
  kResolve,           // the host's (or the proxy's) name could not be resolved
  kSend,              // sending failed
  kReceive,           // receiving failed: a reset, a cut-off or an empty reply
  kTooManyRedirects,  // more redirects than the request object follows
  kTooLarge,          // the body was over the request object's limit
  kNotSent,           // the request could not be encoded, so was never sent
  kOther,             // anything else (a bad address, a library fault)
};

struct WebResponse {
  // The final response's body, whatever its status; empty when the transfer
  // failed.
  ByteSet body;
  // The final response's HTTP status; 0 when no status line was read (a
  // transfer that failed before one), and also when the caller could not
  // learn it. A transfer cut off after its status line keeps that status:
  // failure is what says it failed.
  int status = 0;
  // libcurl's reason when the transfer failed ("Timeout was reached",
  // "Failure when receiving data from the peer"); empty otherwise.
  std::string failure;
  // The kind of that failure; kNone when the transfer completed.
  TransferFailure failureKind = TransferFailure::kNone;
  // The final response's Retry-After value as sent, blanks trimmed; empty
  // when it had none.
  std::string retryAfter = {};
  // How many requests this answer took, retries included: 1 for one request.
  // Set by the fetch policy, which may ask more than once.
  int tries = 1;
};

#endif  // RUZIDUZ_WEB_WEB_RESPONSE_H_
