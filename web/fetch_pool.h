// FetchPool: many requests at once over one libcurl multi handle, on the
// calling thread, reusing keep-alive connections between requests (unlike
// WebAccess, which makes one fresh connection per call). Each request is
// prepared by the very code WebAccess uses (method, header set, Referer and
// default header block, time-outs, address percent-encoding, header-injection
// guards), so the bytes on the wire are the window's own. The waiting routine
// (web/waiting.h) is not called: the caller decides how long Perform waits.
//
// Not thread-safe.
#ifndef RUZIDUZ_WEB_FETCH_POOL_H_
#define RUZIDUZ_WEB_FETCH_POOL_H_

#include <cstddef>
#include <functional>
#include <memory>

#include "web/web_access.h"
#include "web/web_response.h"

class FetchPool {
 public:
  // At most maxInFlight transfers run at once; a value below 1 is taken as
  // 1. The caller bounds it (the batch command by kMaxJobs,
  // harvest/request_policy.h).
  explicit FetchPool(int maxInFlight);
  // Abandons queued and running transfers; no callback runs.
  ~FetchPool();
  FetchPool(const FetchPool&) = delete;
  FetchPool& operator=(const FetchPool&) = delete;

  using Done = std::function<void(WebResponse&& response)>;
  // Queues `request`. `done` runs exactly once, from Perform, on this thread,
  // with the response: body (of the final response, whatever its status;
  // empty on failure), status (libcurl's last HTTP status; 0 when none was
  // read) and failure (empty when the transfer completed; otherwise libcurl's
  // reason, its error-buffer text when it wrote one, such as "Failed to
  // connect to 127.0.0.1 port 9 after 0 ms: Connection refused", else its
  // general text such as "Timeout was reached"), failureKind (its kind),
  // and retryAfter (the final response's Retry-After value, if any). A
  // request that cannot be
  // sent at all (an address or text body that does not convert from GBK, an
  // empty address) fails with kNotSentFailure and is never sent.
  void Add(WebRequest request, Done done);

  // Starts queued requests while fewer than maxInFlight run, waits at most
  // waitMs for activity when nothing has finished yet, and runs the done of
  // every finished request, in the order they finished; a done may Add more
  // requests, which are started before Perform returns. A done must not call
  // Perform or destroy the pool. Gives the number of requests whose done has
  // not run yet (queued, running, or refused while being started), so a loop
  // may stop at 0.
  size_t Perform(int waitMs);

  static constexpr char kNotSentFailure[] =
      "request not sent: its address or body cannot be encoded";

 private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif  // RUZIDUZ_WEB_FETCH_POOL_H_
