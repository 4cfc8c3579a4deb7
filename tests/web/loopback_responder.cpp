#include "tests/web/loopback_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace {

// Every wait is cut into slices this long, so the destructor never waits for
// more than one of them.
constexpr int kPollMs = 50;
// Idle limit for ReadRequest: 100 silent slices of kPollMs (100 × 50 = 5000 ms) end the read, and
// any byte that arrives restarts the count.
constexpr int kReadTimeoutMs = 5000;
constexpr char kEndOfHead[] = "\r\n\r\n";

// Lowers ASCII letters only, so header names match in any case while every other byte passes
// through unchanged.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Value of the Content-Length line of a request head (name in any case); 0
// when there is none.
size_t ContentLength(const std::string& head) {
  const size_t at = Lower(head).find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // 17 is the length of the searched text (2 for CRLF plus 15 for "content-length:"), so strtoul
  // starts right after the colon and skips leading blanks; a value that is not a number gives 0.
  return std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

// Reads what a request sends: its head, then as many body bytes as the head
// announces. Gives what arrived when the client stops sending or closes, or
// the responder stops.
std::string ReadRequest(int connection, const std::atomic<bool>& stopping) {
  std::string raw;
  size_t wanted = 0;
  pollfd p{connection, POLLIN, 0};
  int waitedMs = 0;
  while (!stopping && (wanted == 0 || raw.size() < wanted)) {
    const int ready = poll(&p, 1, kPollMs);
    // A poll error ends the read with whatever has arrived so far.
    if (ready < 0) break;
    if (ready == 0) {
      waitedMs += kPollMs;
      if (waitedMs >= kReadTimeoutMs) break;
      continue;
    }
    waitedMs = 0;
    char buffer[65536];
    const ssize_t n = read(connection, buffer, sizeof buffer);
    // 0 means the client closed and a negative value is a read error; both end the read.
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
    const size_t headEnd = raw.find(kEndOfHead);
    if (wanted == 0 && headEnd != std::string::npos) {
      // Set only once, when the blank line first appears. Example: the blank line found at 100
      // with Content-Length 5 gives wanted = 100 + 4 + 5 = 109.
      wanted = headEnd + 4 + ContentLength(raw.substr(0, headEnd + 2));
    }
  }
  return raw;
}

bool WriteAll(int connection, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        send(connection, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LoopbackResponder::LoopbackResponder(std::string response, Options options)
    : response_(std::move(response)),
      options_(options),
      closesConnection_(Lower(RequestHead(response_)).find("\r\nconnection: close") !=
                        std::string::npos) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves port 0, so bind takes a free port, and getsockname reads that port
  // back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("LoopbackResponder: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { Serve(); });
}

LoopbackResponder::~LoopbackResponder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under mutex_ so that a Hold that has checked its predicate and is about to wait cannot
    // miss the notify below.
    stopping_ = true;
  }
  stopped_.notify_all();
  // The accept thread is joined first because it is the only thread that adds to
  // connectionThreads_; after it ends, the loop below cannot race an emplace_back.
  acceptThread_.join();
  for (std::thread& thread : connectionThreads_) thread.join();
  close(listener_);
}

std::string LoopbackResponder::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackResponder::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int LoopbackResponder::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

int LoopbackResponder::PeakHeldRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peakHeldRequests_;
}

void LoopbackResponder::Serve() {
  pollfd p{listener_, POLLIN, 0};
  while (!stopping_) {
    // A timeout or error loops back so stopping_ is checked again every kPollMs.
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++connections_;
    }
    connectionThreads_.emplace_back([this, connection] {
      ServeConnection(connection);
      close(connection);
    });
  }
}

void LoopbackResponder::ServeConnection(int connection) {
  for (bool first = true;; first = false) {
    std::string request = ReadRequest(connection, stopping_);
    // A connection that closes before its first request still counts as a
    // request (of no bytes); later it is only the client going away.
    if (request.empty() && !first) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(std::move(request));
      // heldRequests_ counts requests that were read but not yet answered; three connections all
      // waiting in Hold make it 3.
      peakHeldRequests_ = std::max(peakHeldRequests_, ++heldRequests_);
    }
    const bool holdKept = Hold();
    // A hold cut short by stopping skips the write, so with a negative holdMs no client ever gets
    // an answer.
    const bool written = holdKept && WriteAll(connection, response_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --heldRequests_;
    }
    if (!written) return;
    if (options_.endlessChunks) {
      const std::string chunk = "100000\r\n" + std::string(size_t{1} << 20, 'x') + "\r\n";
      while (!stopping_ && WriteAll(connection, chunk)) {
      }
      return;
    }
    // Without Connection: close, the loop goes on to read the next request on the same connection.
    if (closesConnection_) return;
  }
}

bool LoopbackResponder::Hold() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (options_.holdMs < 0) {
    // A negative hold waits only for stopping, then reports the hold as cut short.
    stopped_.wait(lock, [this] { return stopping_.load(); });
    return false;
  }
  // wait_for with a predicate returns true when stopping_ became true, so the result here is true
  // only when the full hold elapsed; a holdMs of 0 returns at once.
  return !stopped_.wait_for(lock, std::chrono::milliseconds(options_.holdMs),
                            [this] { return stopping_.load(); });
}

// With no blank line, find gives npos and substr returns the whole text.
std::string RequestHead(const std::string& raw) { return raw.substr(0, raw.find(kEndOfHead)); }

std::string RequestBody(const std::string& raw) {
  const size_t headEnd = raw.find(kEndOfHead);
  return headEnd == std::string::npos ? std::string() : raw.substr(headEnd + 4);
}
