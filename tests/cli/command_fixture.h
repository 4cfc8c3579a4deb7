// What the end-to-end tests of ruziduz-cli share: one sample service for the
// test program (reached through http_proxy, every request logged), a
// temporary folder per test that also serves as XDG_CONFIG_HOME and HOME, so
// the user's own settings never count, another as XDG_DATA_HOME, so the
// default harvest store is the test's own and outside the first, and the bytes the command should
// write, made from the sample pages read by the engine's own reader.
#ifndef RUZIDUZ_TESTS_CLI_COMMAND_FIXTURE_H_
#define RUZIDUZ_TESTS_CLI_COMMAND_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tests/cli/cli_process.h"
#include "tools/sample-service/service_process.h"

class CommandTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The call with the test's environment: http_proxy to the service, no
  // no_proxy, XDG_CONFIG_HOME and HOME in the test's folder, XDG_DATA_HOME
  // in its data folder.
  CliCall Call(std::vector<std::string> args, std::string input = "") const;
  CliResult Run(std::vector<std::string> args, std::string input = "") const;

  // Writes a file in the test's folder and gives its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const;
  static std::string ReadFile(const std::string& path);
  // Names in the test's folder that hold ".ruziduz-": temporary output files.
  std::vector<std::string> TemporaryFiles() const;

  static SampleService* service_;
  std::filesystem::path folder_;
  std::filesystem::path dataFolder_;
};

// Standard error without the line that names the command resuming a run
// that did not finish, for tests of what comes before it.
std::string WithoutResumeLine(const std::string& err);

// The bytes the command writes for domains (each a normal sample domain or
// one of the service's fault domains), one line of the list each, in format;
// the keywords are the engine's reading of the sample pages.
std::string ExpectedOutput(const std::vector<std::string>& domains, OutputFormat format,
                           bool unique);

// The domains one a line, each followed by LF.
std::string Lines(const std::vector<std::string>& domains);

// A whole HTTP answer for a LoopbackResponder: the first ranking page of
// f.example with these in place of its first keywords (UTF-8, no '/').
std::string PageWith(const std::vector<std::string>& keywords);

#endif  // RUZIDUZ_TESTS_CLI_COMMAND_FIXTURE_H_
