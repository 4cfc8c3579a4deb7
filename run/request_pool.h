// What a run needs from the network: requests queued with a
// callback and performed many at once, on the calling thread. The web
// library's fetch pool is the real one; tests script a fake.
#ifndef RUZIDUZ_RUN_REQUEST_POOL_H_
#define RUZIDUZ_RUN_REQUEST_POOL_H_

#include <cstddef>
#include <functional>

#include "web/web_access.h"
#include "web/web_response.h"

class RequestPool {
 public:
  using Done = std::function<void(WebResponse&& response)>;

  virtual ~RequestPool() = default;

  // Queues request; done runs exactly once, from Perform, on this thread,
  // with the response or with its failure set.
  virtual void Add(WebRequest request, Done done) = 0;

  // Moves the queued requests on, waiting at most waitMs for something to
  // happen, and runs the callbacks of those that finished (which may Add
  // more). Gives the number of requests still queued or running.
  virtual std::size_t Perform(int waitMs) = 0;
};

#endif  // RUZIDUZ_RUN_REQUEST_POOL_H_
