// Real servers for the fetch policy's end-to-end tests, each a child process
// on loopback addresses only, stopped (SIGTERM, then waited for) when the
// object goes:
//
// - NginxServer: nginx (Debian's nginx-light) serving the sample ranking
//   pages as static files (written by write-sample-pages), with limit_req
//   allowing `limit` requests a second per client address (a burst of
//   limit / 10) and refusing past it with 429 and Retry-After: 1.
// - Tinyproxy: one tinyproxy listening on 127.0.0.1, whose upstream
//   connections leave from its own `bind` address (127.0.0.2, ...), so a
//   per-address limit behind it sees it as a client of its own; optionally
//   with a login.
//
// Start() gives "" or why the server cannot run here (a missing program: the
// caller skips). Not thread-safe; plain POSIX.
#ifndef RUZIDUZ_TESTS_CLI_REAL_SERVERS_H_
#define RUZIDUZ_TESTS_CLI_REAL_SERVERS_H_

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A child process started from argv, its output into a file; stopped with
// SIGTERM and waited for on destruction.
class ServerChild {
 public:
  ServerChild() = default;
  ~ServerChild();
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;
  // Gives "" or why it did not start.
  std::string Start(const std::vector<std::string>& argv, const std::filesystem::path& output);
  void Stop();

 private:
  pid_t pid_ = -1;
};

// A free TCP port of 127.0.0.1 (bound, read and released).
int FreeLoopbackPort();

// Polls until something accepts connections on 127.0.0.1:port, at most 10 s.
bool WaitUntilListening(int port);

class NginxServer {
 public:
  // domains: the sample domains whose pages it serves; folder: its own.
  NginxServer(std::filesystem::path folder, const std::vector<std::string>& domains, int limit);
  std::string Start();
  int port() const { return port_; }
  // "127.0.0.1:PORT", for --rank-host.
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // Requests in the access log so far by status ("200", "429") and by client
  // address.
  std::map<std::string, int> CountByStatus() const;
  std::map<std::string, int> CountByClient() const;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> domains_;
  int limit_;
  int port_ = 0;
  ServerChild child_;
};

class Tinyproxy {
 public:
  // bindAddress: where its upstream connections come from; user and password
  // empty for none.
  Tinyproxy(std::filesystem::path folder, std::string bindAddress, std::string user = "",
            std::string password = "");
  std::string Start();
  int port() const { return port_; }

 private:
  std::filesystem::path folder_;
  std::string bindAddress_, user_, password_;
  int port_ = 0;
  ServerChild child_;
};

#endif  // RUZIDUZ_TESTS_CLI_REAL_SERVERS_H_
