/*
 * Starts nginx and tinyproxy as child processes on free loopback ports for the CLI tests, and
 * counts nginx's access log. Each Start writes a config into its folder, launches the binary
 * through ServerChild with standard output and error sent to one file, then polls the port until
 * it accepts a connection. A non-empty string from Start says why the server could not be made
 * ready. ServerChild's destructor sends SIGTERM and waits, so a server lasts as long as its
 * object.
 */
#include "tests/cli/real_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so that each child gets the test's own environment.
extern char** environ;

namespace {

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // The stream's state after writing tells whether both the open and the write succeeded.
  return static_cast<bool>(out);
}

// Access log lines: "CLIENT - - [date] "GET ..." STATUS BYTES ...".
template <class Key>
std::map<std::string, int> CountLog(const std::filesystem::path& log, Key key) {
  std::map<std::string, int> counts;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t quoteEnd = line.find("\" ", line.find('"') + 1);
    if (quoteEnd == std::string::npos) continue;
    const std::string status = line.substr(quoteEnd + 2, 3);
    // Each log line adds one under whatever key the caller builds from client and status.
    ++counts[key(line.substr(0, line.find(' ')), status)];
  }
  return counts;
}

}  // namespace

ServerChild::~ServerChild() { Stop(); }

std::string ServerChild::Start(const std::vector<std::string>& argv,
                               const std::filesystem::path& output) {
  // argv[0] must be a full path: it is both the file checked here and the one spawned, and
  // posix_spawn does not search PATH.
  if (!IsExecutable(argv[0])) return argv[0] + " is not installed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The open must come before the dup2, so that descriptor 2 copies the file and both streams land
  // in output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int error = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // A failed spawn leaves pid_ at -1 so that Stop, and so the destructor, does nothing.
    pid_ = -1;
    return "cannot start " + argv[0];
  }
  return "";
}

void ServerChild::Stop() {
  // Zero or negative means never started or already stopped, so Stop may be called more than once.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the child, so it has exited and written its last output before Stop returns.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Binding to port 0 lets the kernel pick a free port, read back with getsockname; 0 is returned if
// any step fails.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) close(fd);
  return port;
}

bool WaitUntilListening(int port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // A new socket each try, because a socket whose connect failed cannot be used for another
    // attempt.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

NginxServer::NginxServer(std::filesystem::path folder, const std::vector<std::string>& domains,
                         int limit)
    : folder_(std::move(folder)), domains_(domains), limit_(limit) {}

std::string NginxServer::Start() {
  if (!IsExecutable("/usr/sbin/nginx")) return "nginx is not installed (Debian: nginx-light)";
  std::filesystem::create_directories(folder_ / "root");
  std::string list;
  for (const std::string& d : domains_) list += d + "\n";
  WriteText(folder_ / "domains.txt", list);
  // The sample page writer reads domains from standard input and fills root with their pages.
  const std::string write = std::string(RUZIDUZ_WRITE_SAMPLE_PAGES_PATH) + " " +
                            (folder_ / "root").string() + " < " +
                            (folder_ / "domains.txt").string() + " > /dev/null";
  if (std::system(write.c_str()) != 0) return "write-sample-pages failed";
  port_ = FreeLoopbackPort();
  const std::string f = folder_.string();
  // daemon off keeps the spawned process as nginx's master, the one Stop signals; temp and log
  // paths sit in the folder. Burst is a tenth of the rate, at least 1: limit 50 gives burst 5,
  // limit 5 gives burst 1. Refused requests answer 429 with Retry-After 1.
  const std::string conf =
      "daemon off;\nmaster_process on;\nworker_processes 1;\npid " + f + "/nginx.pid;\n" +
      (geteuid() == 0 ? "user root;\n" : "") + "error_log " + f +
      "/error.log;\n"
      "events { worker_connections 512; }\n"
      "http {\n"
      "  access_log " +
      f + "/access.log;\n  client_body_temp_path " + f + "/tmp;\n  proxy_temp_path " + f +
      "/tmp;\n  fastcgi_temp_path " + f + "/tmp;\n  uwsgi_temp_path " + f +
      "/tmp;\n  scgi_temp_path " + f + "/tmp;\n" +
      "  limit_req_zone $binary_remote_addr zone=z:1m rate=" + std::to_string(limit_) +
      "r/s;\n  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n    root " + f +
      "/root;\n"
      "    limit_req zone=z burst=" +
      std::to_string(std::max(1, limit_ / 10)) +
      " nodelay;\n    limit_req_status 429;\n    error_page 429 = @refused;\n"
      "    location / { try_files $uri $uri/index.html =404; }\n"
      "    location @refused { add_header Retry-After 1 always; return 429; }\n  }\n}\n";
  WriteText(folder_ / "nginx.conf", conf);
  const std::string error = child_.Start(
      {"/usr/sbin/nginx", "-c", f + "/nginx.conf", "-e", f + "/error.log"}, folder_ / "nginx.out");
  if (!error.empty()) return error;
  if (!WaitUntilListening(port_)) return "nginx did not start listening (see " + f + "/error.log)";
  return "";
}

std::map<std::string, int> NginxServer::CountByStatus() const {
  return CountLog(folder_ / "access.log",
                  [](const std::string&, const std::string& status) { return status; });
}

std::map<std::string, int> NginxServer::CountByClient() const {
  return CountLog(folder_ / "access.log",
                  [](const std::string& client, const std::string&) { return client; });
}

Tinyproxy::Tinyproxy(std::filesystem::path folder, std::string bindAddress, std::string user,
                     std::string password)
    : folder_(std::move(folder)),
      bindAddress_(std::move(bindAddress)),
      user_(std::move(user)),
      password_(std::move(password)) {}

std::string Tinyproxy::Start() {
  if (!IsExecutable("/usr/bin/tinyproxy")) return "tinyproxy is not installed";
  std::filesystem::create_directories(folder_);
  port_ = FreeLoopbackPort();
  // Listen is where clients connect; Bind is the address the proxy's outgoing connections use.
  std::string conf = "Port " + std::to_string(port_) + "\nListen 127.0.0.1\nBind " + bindAddress_ +
                     "\nTimeout 30\nMaxClients 100\nLogLevel Error\n";
  if (geteuid() == 0) conf += "User root\nGroup root\n";
  // Basic authentication is asked for only when a user was given.
  if (!user_.empty()) conf += "BasicAuth " + user_ + " " + password_ + "\n";
  WriteText(folder_ / "tinyproxy.conf", conf);
  const std::string error =
      child_.Start({"/usr/bin/tinyproxy", "-d", "-c", (folder_ / "tinyproxy.conf").string()},
                   folder_ / "tinyproxy.out");
  if (!error.empty()) return error;
  if (!WaitUntilListening(port_)) return "tinyproxy did not start listening";
  return "";
}
