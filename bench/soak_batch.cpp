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
// The wall time is set against its floor: the time the fault domains that
// run into a time-out wait for it, divided among the jobs, plus a run of the
// same list without them, timed after the measured one.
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
#include <functional>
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
constexpr int kJobs = 32;
constexpr int kTimeoutSeconds = 2;
// How far above its floor the wall time may be.
constexpr double kFloorFactor = 1.5;

// Every fault domain of the sample service, with what the command keeps of
// it (tools/sample-service/README.md, checked there by DocumentedCountsTest),
// the pages it names as failed, and how many time-outs of --timeout seconds
// its request waits: hang.test the stall limit, one; trickle.test, whose
// byte a second is never a stall, the limit on the whole request, four (one
// for each stage of a request).
const struct {
  const char* domain;
  int keywords;
  int failedPages;
  int timeoutsWaited;
} kFaults[] = {
    {"hang.test", 0, 1, 1},     {"reset.test", 0, 1, 0},    {"trickle.test", 0, 1, 4},
    {"huge.test", 0, 1, 0},     {"badutf8.test", 0, 1, 0},  {"nongbk.test", 0, 1, 0},
    {"unclosed.test", 5, 0, 0}, {"error500.test", 2, 1, 0}, {"redirect.test", 18, 0, 0},
    {"loop.test", 0, 1, 0},     {"empty.test", 0, 0, 0},    {"pages12.test", 112, 0, 0},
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

// The command over list, TSV to out; gives its exit code.
int Harvest(const std::string& list, const std::string& out) {
  return RunBatchCommand({"-q", "-j", std::to_string(kJobs), "--timeout",
                          std::to_string(kTimeoutSeconds), "--tsv", "-o", out, list});
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  std::string list, listWithoutWaits;
  double secondsWaited = 0;
  for (int i = 0; i < kDomains; ++i) {
    const bool fault = i % kFaultEvery == kFaultEvery - 1;
    const int timeoutsWaited = fault ? kFaults[(i / kFaultEvery) % kFaultCount].timeoutsWaited : 0;
    domains.push_back(fault ? kFaults[(i / kFaultEvery) % kFaultCount].domain
                            : "soak-" + std::to_string(i) + ".example.com");
    list += domains.back() + "\n";
    if (timeoutsWaited == 0) listWithoutWaits += domains.back() + "\n";
    secondsWaited += timeoutsWaited * kTimeoutSeconds;
  }
  const std::string listPath = folder / "list.txt";
  const std::string listWithoutWaitsPath = folder / "list-without-waits.txt";
  const std::string outPath = folder / "keywords.tsv";
  const std::string failuresPath = folder / "failures.txt";
  std::ofstream(listPath, std::ios::binary) << list;
  std::ofstream(listWithoutWaitsPath, std::ios::binary) << listWithoutWaits;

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
  int exitCode = 0;
  const double took = Seconds([&] { exitCode = Harvest(listPath, outPath); });
  running = false;
  monitor.join();
  const std::map<int, std::string> after = OpenDescriptors();
  const long peakKb = StatusKb("VmHWM:");
  const std::size_t failedPages = CountLines(failuresPath);
  // Only its time counts; its output and failed pages are not looked at.
  const double tookWithoutWaits =
      Seconds([&] { Harvest(listWithoutWaitsPath, folder / "keywords-without-waits.tsv"); });
  const double floor = secondsWaited / kJobs + tookWithoutWaits;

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

  std::printf("batch soak: %d domains (one in %d a fault domain), -j %d, --timeout %d\n", kDomains,
              kFaultEvery, kJobs, kTimeoutSeconds);
  std::printf("  wall time %.1f s, exit code %d\n", took, exitCode);
  std::printf(
      "  floor %.1f s (%.0f s of time-outs / %d jobs + %.1f s without those lines): "
      "%.2fx\n",
      floor, secondsWaited, kJobs, tookWithoutWaits, took / floor);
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
  passed &= Check(took <= kFloorFactor * floor, "wall time within 1.5x its floor");
  std::filesystem::remove_all(folder);
  return passed ? 0 : 1;
}
