// sample-service: a stand-in for the SEO statistics service, for tests,
// benchmarks and the offline demo. See README.md beside this file.
//
//   sample-service --port N [--log FILE] [--delay-ms MS] [--threads N]
//                  [--limit R] [--flaky P] [--seed S]
//
// Listens on 127.0.0.1:N (0 picks a free port), prints
// "listening on 127.0.0.1:PORT" as its first line and serves until SIGINT
// or SIGTERM, then exits 0. Exit 2: bad arguments; exit 1: cannot listen or
// cannot open the log. Connections are served by N threads (one per core
// unless told), each answer held MS milliseconds first, then refused past R
// requests a second per client address, or failed for a share P.
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/sample-service/request_log.h"
#include "tools/sample-service/session.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// An hour of delay, and more threads than any machine here has cores, are
// surely typing mistakes.
constexpr int kMostDelayMs = 3600 * 1000;
constexpr int kMostThreads = 256;
constexpr int kMostLimit = 1000000;

struct Arguments {
  int port = -1;  // -1: the command line is not one the service takes
  std::string logPath;
  int delayMs = 0;
  int threads = 0;  // 0: one per core
  int limit = 0;    // requests a second per client address; 0: none
  double flaky = 0;
  int seed = 1;
};

// A share from 0 to 1, as digits with at most one decimal point.
std::optional<double> Share(std::string_view text) {
  double share = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), share, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !(share >= 0 && share <= 1)) {
    return std::nullopt;
  }
  return share;
}

// A whole decimal number from low to high, or nothing.
std::optional<int> Number(std::string_view text, int low, int high) {
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    return std::nullopt;
  }
  return number;
}

// Options come in pairs, each at most once, and --port is required; anything
// else gives port -1.
Arguments ParseArguments(int argc, char** argv) {
  if (argc % 2 == 0) return Arguments{};
  Arguments args;
  std::set<std::string_view> seen;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i], value = argv[i + 1];
    if (!seen.insert(option).second) return Arguments{};
    std::optional<int> number;
    if (option == "--port" && (number = Number(value, 0, 65535))) {
      args.port = *number;
    } else if (option == "--log" && !value.empty()) {
      args.logPath = value;
    } else if (option == "--delay-ms" && (number = Number(value, 0, kMostDelayMs))) {
      args.delayMs = *number;
    } else if (option == "--threads" && (number = Number(value, 1, kMostThreads))) {
      args.threads = *number;
    } else if (option == "--limit" && (number = Number(value, 0, kMostLimit))) {
      args.limit = *number;
    } else if (option == "--flaky" && Share(value)) {
      args.flaky = *Share(value);
    } else if (option == "--seed" && (number = Number(value, 0, 2147483647))) {
      args.seed = *number;
    } else {
      return Arguments{};
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = ParseArguments(argc, argv);
  if (args.port < 0) {
    std::cerr << "usage: sample-service --port N [--log FILE] [--delay-ms MS] [--threads N]\n"
                 "                      [--limit R] [--flaky P] [--seed S]\n"
                 "  (port 0 picks a free port; delay 0 to "
              << kMostDelayMs << " ms; 1 to " << kMostThreads
              << " threads, one per core by default; limit 0 to " << kMostLimit
              << " requests a second per client address, 0 for none; flaky share 0 to 1)\n";
    return 2;
  }
  const int threads = args.threads > 0
                          ? args.threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  net::io_context context(threads);
  // Signals are caught before the port is announced, so a client that stops
  // the service as soon as it has read the port still gets exit code 0.
  net::signal_set signals(context, SIGINT, SIGTERM);
  signals.async_wait([&context](const boost::system::error_code&, int) { context.stop(); });

  RequestLog log(args.logPath);
  if (!log.ok()) {
    std::cerr << "sample-service: cannot open the log " << args.logPath << "\n";
    return 1;
  }
  tcp::acceptor acceptor(context);
  try {
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"),
                                 static_cast<unsigned short>(args.port));
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
  } catch (const boost::system::system_error& e) {
    std::cerr << "sample-service: cannot listen on 127.0.0.1:" << args.port << ": " << e.what()
              << "\n";
    return 1;
  }
  Gate gate(args.limit, args.flaky, static_cast<std::uint64_t>(args.seed));
  net::co_spawn(context, AcceptLoop(acceptor, log, std::chrono::milliseconds(args.delayMs), gate),
                net::detached);
  std::cout << "listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back([&context] { context.run(); });
  context.run();
  for (std::thread& helper : helpers) helper.join();
  return 0;
}
