// LoopbackResponder: a listener on a free port of 127.0.0.1 that answers every
// request with one fixed byte sequence and keeps the bytes each request sent
// (its header block and a Content-Length body), so tests can give the
// request object answers the sample service does not give (Set-Cookie lines,
// several header blocks, header bytes that are not UTF-8, an endless chunked
// body, an answer that never comes) and see exactly what went out on the wire.
//
// Every connection is served on a thread of its own, request after request
// until the client closes it (or at once when the fixed answer says
// "Connection: close"), so the responder also counts how many connections
// clients opened and how many requests it held at the same time. The
// destructor stops every thread. Plain POSIX sockets.
#ifndef RUZIDUZ_TESTS_WEB_LOOPBACK_RESPONDER_H_
#define RUZIDUZ_TESTS_WEB_LOOPBACK_RESPONDER_H_

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackResponder {
 public:
  struct Options {
    // 1 MiB chunks of body follow the answer until the client goes away (the
    // answer's header block must then announce Transfer-Encoding: chunked).
    bool endlessChunks = false;
    // Each answer is held this long after its request arrived; a negative
    // value holds it until the responder stops, so the client never gets one.
    int holdMs = 0;
  };

  // `response` is written as it is.
  explicit LoopbackResponder(std::string response) : LoopbackResponder(std::move(response), {}) {}
  LoopbackResponder(std::string response, Options options);
  ~LoopbackResponder();
  LoopbackResponder(const LoopbackResponder&) = delete;
  LoopbackResponder& operator=(const LoopbackResponder&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;
  // Every request received so far, in order of arrival, raw: the header block
  // up to and including its blank line, then the body.
  std::vector<std::string> Requests() const;
  // Connections accepted so far.
  int Connections() const;
  // The most requests that were read and not yet answered at one time.
  int PeakHeldRequests() const;

 private:
  void Serve();
  void ServeConnection(int connection);
  // Waits out the hold of one answer; false when the responder stops first.
  bool Hold();

  const std::string response_;
  const Options options_;
  const bool closesConnection_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<std::string> requests_;
  int connections_ = 0;
  int heldRequests_ = 0, peakHeldRequests_ = 0;
  std::thread acceptThread_;
  std::vector<std::thread> connectionThreads_;  // only the accept thread adds to it
};

// The header block of a raw request (request line and header lines, without
// the blank line), and the body after it.
std::string RequestHead(const std::string& raw);
std::string RequestBody(const std::string& raw);

#endif  // RUZIDUZ_TESTS_WEB_LOOPBACK_RESPONDER_H_
