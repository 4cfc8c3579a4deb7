// ruziduz-cli -o FILE over an existing FILE, ended by SIGKILL at moments
// spread over the whole run, and with the disk filling up under it: FILE
// holds its old bytes or the whole new output, never a part.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <thread>

#include "tests/cli/command_fixture.h"
#include "tests/support/private_mounts.h"

namespace {

const std::string kOldBytes = "old keywords\r\n";

// Domains whose long names make every TSV row about a kilobyte, so a few
// hundred requests give megabytes to write, and the last write and the
// flush before the rename take a measurable time.
std::vector<std::string> LongNamedDomains(int count) {
  std::vector<std::string> domains;
  for (int i = 0; i < count; ++i) {
    domains.push_back("kill-" + std::to_string(i) + "." + std::string(1000, 'k') + ".example.com");
  }
  return domains;
}

// The temporary file the command writes beside path, or "" when there is
// none (not made yet, or renamed over path already).
std::string TemporaryFileOf(const std::filesystem::path& path) {
  const std::string prefix = "." + path.filename().string() + ".ruziduz-";
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().string();
  }
  return "";
}

long long FileSize(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? s.st_size : -1;
}

class OutputFileKillTest : public CommandTest {
 protected:
  std::vector<std::string> Arguments(const std::string& out, const std::string& list) const {
    return {"-q", "-j", "8", "--tsv", "-o", out, list};
  }
};

TEST_F(OutputFileKillTest, SigkillLeavesOldOrWholeFile) {
  const std::vector<std::string> domains = LongNamedDomains(120);
  const std::string list = WriteFile("list.txt", Lines(domains));
  const std::string out = WriteFile("keywords.tsv", kOldBytes);
  const std::string whole = ExpectedOutput(domains, OutputFormat::kTsv, false);

  // A run left alone: the whole output, and how long it takes.
  const auto start = std::chrono::steady_clock::now();
  const CliResult reference = RunCli(Call(Arguments(out, list)));
  const std::chrono::duration<double> runTime = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  ASSERT_EQ(ReadFile(out), whole);

  // Kill points by the bytes in the temporary file: 0/20 of the output (the
  // file made, nothing written) to 20/20 (everything written, the flush and
  // the rename to come); one before the file exists at all, and one once it
  // has been renamed, while the command ends.
  constexpr int kSteps = 20;
  const std::regex temporaryName("\\.keywords\\.tsv\\.ruziduz-[A-Za-z0-9]{6}");
  std::string figures = "SIGKILL during -o over " + std::to_string(whole.size()) +
                        " bytes (a whole run takes " + std::to_string(runTime.count()) + " s)\n";
  for (int step = -1; step <= kSteps + 1; ++step) {
    SCOPED_TRACE("kill point " + std::to_string(step));
    WriteFile("keywords.tsv", kOldBytes);
    const long long target = step < 0 ? -1 : static_cast<long long>(whole.size()) * step / kSteps;

    const auto begun = std::chrono::steady_clock::now();
    CliProcess child(Call(Arguments(out, list)));
    const auto deadline = begun + std::chrono::seconds(60);
    std::string temporary;
    while (step >= 0 && std::chrono::steady_clock::now() < deadline) {
      if (temporary.empty()) temporary = TemporaryFileOf(out);
      const long long size = temporary.empty() ? -1 : FileSize(temporary);
      if (size >= target) break;
      // Gone after it was there: renamed, the run has written its file.
      if (!temporary.empty() && size < 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const std::chrono::duration<double> at = std::chrono::steady_clock::now() - begun;
    child.Signal(SIGKILL);
    const CliResult killed = child.Wait();

    const std::string now = ReadFile(out);
    const bool old = now == kOldBytes;
    EXPECT_TRUE(old || now == whole) << "FILE holds " << now.size() << " bytes, neither the old "
                                     << kOldBytes.size() << " nor the whole " << whole.size();
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name == "list.txt" || name == "keywords.tsv") continue;
      EXPECT_TRUE(std::regex_match(name, temporaryName)) << "unexpected file " << name;
      std::filesystem::remove(entry.path());
    }
    const std::string when = step < 0         ? "at once"
                             : step <= kSteps ? std::to_string(step) + "/20 written"
                                              : "renamed";
    char line[160];
    std::snprintf(line, sizeof line, "  %-13s killed at %6.3f s (exit %d): FILE has the %s\n",
                  when.c_str(), at.count(), killed.exitCode, old ? "old bytes" : "whole output");
    figures += line;
  }
  std::printf("%s", figures.c_str());
}

// The output goes to a small file system of its own that fills up during the
// run. Making one needs a mount namespace, so root (or CAP_SYS_ADMIN).
TEST_F(OutputFileKillTest, FullDiskLeavesTheOldFile) {
  // Mounts made from here on stay in this test program.
  PrivateMounts mounts;
  if (const std::string refusal = mounts.Enter(folder_.string()); !refusal.empty()) {
    GTEST_SKIP() << "a full disk needs mounts of the test's own: " << refusal;
  }
  const std::filesystem::path disk = folder_ / "disk";
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs: " << std::strerror(errno);
  }
  const std::string out = WriteFile("disk/keywords.tsv", kOldBytes);
  const std::vector<std::string> domains = LongNamedDomains(40);
  ASSERT_GT(ExpectedOutput(domains, OutputFormat::kTsv, false).size(), 256u * 1024);

  const std::string list = WriteFile("list.txt", Lines(domains));
  const std::size_t before = service_->Requests().size();
  const CliResult result = Run(Arguments(out, list));

  // The pages read are in the store, which is not on the full disk, so the
  // failure is followed by the line that resumes the run.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "ruziduz-cli: cannot write " + out +
                            ": No space left on device\n"
                            "ruziduz-cli: resume with: ruziduz-cli --resume -q -j 8 --tsv -o " +
                            out + " " + list + "\n");
  EXPECT_EQ(ReadFile(out), kOldBytes);
  EXPECT_EQ(TemporaryFileOf(out), "");
  umount2(disk.c_str(), MNT_DETACH);

  // With room again, the resume line writes the whole output, asking again
  // only for what was in flight when the write failed.
  const std::size_t logged = service_->Requests().size();
  std::vector<std::string> resume = Arguments(out, list);
  resume.insert(resume.begin(), "--resume");
  const CliResult resumed = Run(resume);
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(ReadFile(out), ExpectedOutput(domains, OutputFormat::kTsv, false));
  std::set<std::string> read;
  for (std::size_t i = before; i < logged; ++i) read.insert(service_->Requests()[i].target);
  int again = 0;
  for (std::size_t i = logged; i < service_->Requests().size(); ++i) {
    again += read.count(service_->Requests()[i].target);
  }
  EXPECT_LE(again, 8) << "more asked again than the eight jobs had in flight";
}

}  // namespace
