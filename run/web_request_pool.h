// A run's network: the web library's fetch pool, which performs
// the window's own requests many at a time over one libcurl multi handle and
// reuses connections between them.
#ifndef RUZIDUZ_RUN_WEB_REQUEST_POOL_H_
#define RUZIDUZ_RUN_WEB_REQUEST_POOL_H_

#include <memory>

#include "run/request_pool.h"

// A pool running at most jobs transfers at once (1..64).
std::unique_ptr<RequestPool> MakeWebRequestPool(int jobs);

#endif  // RUZIDUZ_RUN_WEB_REQUEST_POOL_H_
