// Connections of the sample ranking service: the accept loop and one
// coroutine per connection, on however many threads run the io_context. A
// connection that is never answered (hang.test), never ends (trickle.test)
// or waits out the answer delay only holds its own coroutine, so every other
// connection goes on being served.
#ifndef RUZIDUZ_TOOLS_SAMPLE_SERVICE_SESSION_H_
#define RUZIDUZ_TOOLS_SAMPLE_SERVICE_SESSION_H_

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>

#include "tools/sample-service/gate.h"
#include "tools/sample-service/request_log.h"

// Accepts connections on `acceptor` and serves each until it closes; runs
// until the io_context stops. Every answer to a request that parsed waits
// `delay` on a timer before it is sent (a refused request's 400 goes at once).
// Then `gate` decides whether it is served, refused (429), answered 503 or
// reset (gate.h). `log` and `gate` must outlive it.
boost::asio::awaitable<void> AcceptLoop(boost::asio::ip::tcp::acceptor& acceptor, RequestLog& log,
                                        std::chrono::milliseconds delay, Gate& gate);

#endif  // RUZIDUZ_TOOLS_SAMPLE_SERVICE_SESSION_H_
