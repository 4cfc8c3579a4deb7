// Soak of the batch command: 10,000 domains at -j 32 against the sample
// service, one domain in twenty a fault domain (each fault in turn), with
// two-second time-outs. It must complete with every keyword the sample pages
// hold, stay under 64 MiB resident, and leave the open descriptors as it
// found them.
//
// The run goes through the command's own entry point in this process, so the
// descriptors before and after are the command's own, read from /proc/self/fd
// around the run. The peak resident memory (VmHWM) is this whole process's,
// the small harness included: an upper bound for the command's. The expected
// keyword count comes from the sample pages library, read by the engine's
// page reader, after the run so it costs the run no memory.
//
// Prints its figures; exits 1 when a bound is not met. Run by ./dev soak.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch_command.h"
#include "harvest/domain_walk.h"
#include "tools/sample-service/sample_pages.h"
#include "tools/sample-service/service_process.h"

namespace {

constexpr int kDomains = 10000;
constexpr int kFaultEvery = 20;
constexpr long kRssLimitKb = 64 * 1024;

// Every fault domain of the sample service, with what the command keeps of
// it (tools/sample-service/README.md, checked there by DocumentedCountsTest)
// and the pages it names as failed.
const struct {
  const char* domain;
  int keywords;
  int failedPages;
} kFaults[] = {
    {"hang.test", 0, 1},     {"reset.test", 0, 1},    {"trickle.test", 0, 1},
    {"huge.test", 0, 1},     {"badutf8.test", 0, 1},  {"nongbk.test", 0, 1},
    {"unclosed.test", 5, 0}, {"error500.test", 2, 1}, {"redirect.test", 18, 0},
    {"loop.test", 0, 1},     {"empty.test", 0, 0},    {"pages12.test", 112, 0},
};
constexpr int kFaultCount = sizeof kFaults / sizeof kFaults[0];

// Descriptor number to what it refers to.
std::map<int, std::string> OpenDescriptors() {
  std::map<int, std::string> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    open[std::stoi(entry.path().filename().string())] = error ? "?" : target.string();
  }
  return open;
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

std::size_t CountLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// Keywords the engine keeps from a normal domain's sample pages.
std::size_t SampleKeywords(const std::string& domain, RankingPageReader& reader) {
  std::size_t keywords = 0;
  WalkDomain(
      domain, ServiceHosts{}, reader,
      [](const PageRequest& request) {
        const std::string page = RankingPage(request.domain, request.page);
        return WebResponse{ByteSet(page.begin(), page.end()), 200, {}};
      },
      [&keywords](PageResult&& page) { keywords += page.keywords.size(); });
  return keywords;
}

bool Check(bool holds, const char* what) {
  std::printf("  %-58s %s\n", what, holds ? "ok" : "FAILED");
  return holds;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "soak-batch-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 2;
  const std::filesystem::path folder = pattern;
  SampleService service;
  setenv("http_proxy", service.proxyUrl().c_str(), 1);
  unsetenv("no_proxy");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);  // no user settings

  std::vector<std::string> domains;
  std::string list;
  for (int i = 0; i < kDomains; ++i) {
    domains.push_back(i % kFaultEvery == kFaultEvery - 1
                          ? kFaults[(i / kFaultEvery) % kFaultCount].domain
                          : "soak-" + std::to_string(i) + ".example.com");
    list += domains.back() + "\n";
  }
  const std::string listPath = folder / "list.txt";
  const std::string outPath = folder / "keywords.tsv";
  const std::string failuresPath = folder / "failures.txt";
  std::ofstream(listPath, std::ios::binary) << list;

  // The failed pages' lines go to a file for counting.
  std::fflush(stderr);
  const int savedStderr = dup(STDERR_FILENO);
  const int failures = open(failuresPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(failures, STDERR_FILENO);
  close(failures);

  const std::map<int, std::string> before = OpenDescriptors();
  const long rssBeforeKb = StatusKb("VmRSS:");
  std::atomic<bool> running = true;
  std::size_t mostDescriptors = before.size();
  std::thread monitor([&] {
    while (running) {
      mostDescriptors = std::max(mostDescriptors, OpenDescriptors().size());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const int exitCode =
      RunBatchCommand({"-q", "-j", "32", "--timeout", "2", "--tsv", "-o", outPath, listPath});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  running = false;
  monitor.join();
  const std::map<int, std::string> after = OpenDescriptors();
  const long peakKb = StatusKb("VmHWM:");

  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);

  std::size_t expectedKeywords = 0, expectedFailures = 0;
  RankingPageReader reader;
  for (int i = 0; i < kDomains; ++i) {
    if (i % kFaultEvery == kFaultEvery - 1) {
      const auto& fault = kFaults[(i / kFaultEvery) % kFaultCount];
      expectedKeywords += fault.keywords;
      expectedFailures += fault.failedPages;
    } else {
      expectedKeywords += SampleKeywords(domains[i], reader);
    }
  }
  const std::size_t keywords = CountLines(outPath) - 1;  // below the header row
  const std::size_t failedPages = CountLines(failuresPath);

  std::printf("batch soak: %d domains (one in %d a fault domain), -j 32, --timeout 2\n", kDomains,
              kFaultEvery);
  std::printf("  wall time %.1f s, exit code %d\n", took.count(), exitCode);
  std::printf("  keywords %zu (expected %zu), failed pages %zu (expected %zu)\n", keywords,
              expectedKeywords, failedPages, expectedFailures);
  std::printf("  resident memory: %.1f MiB before the run, peak %.1f MiB (limit %ld MiB)\n",
              rssBeforeKb / 1024.0, peakKb / 1024.0, kRssLimitKb / 1024);
  std::printf("  open descriptors: %zu before, at most %zu during, %zu after\n", before.size(),
              mostDescriptors, after.size());
  for (const auto& [fd, target] : after) {
    if (!before.count(fd)) std::printf("    left open: %d -> %s\n", fd, target.c_str());
  }
  bool passed = Check(exitCode == kExitSomeFailed, "exit code 1 (fault domains failed)");
  passed &= Check(keywords == expectedKeywords, "every keyword of the sample pages");
  passed &= Check(failedPages == expectedFailures, "every failed page named once");
  passed &= Check(peakKb < kRssLimitKb, "peak resident memory under 64 MiB");
  passed &= Check(after == before, "the same descriptors open after the run as before");
  std::filesystem::remove_all(folder);
  return passed ? 0 : 1;
}
