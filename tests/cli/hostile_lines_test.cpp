// Domain lines that try to lead the command's requests elsewhere or to
// smuggle header lines into them, as UTF-8 lines of its list: the sample
// service's request log shows where each request went and what it carried,
// and the run goes on to the good domain after them. A line holding CR or LF
// is two lines of the list, as it is two lines in the window's box.
#include "tests/support/hostile_lines.h"
#include "tests/cli/command_fixture.h"

namespace {

// The list's non-empty lines, split where the command splits them.
std::vector<std::string> ListLines(const std::string& list) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != '\r' && list[i] != '\n') {
      line += list[i];
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  return lines;
}

TEST_F(CommandTest, HostileLinesReachOnlyTheRankHost) {
  std::string list;
  for (const HostileLine& hostile : HostileLines()) list += hostile.line + "\n";
  list += "b.com\n";
  const std::size_t before = service_->Requests().size();

  const CliResult result = Run({"-j", "1", "--utf8"}, list);

  // Names under .test that are not fault domains get 404, and the 100 KB
  // line is refused by the service: failures, named, with the run going on.
  EXPECT_EQ(result.exitCode, 1) << result.err;
  const std::string good = ExpectedOutput({"b.com"}, OutputFormat::kUtf8, false);
  ASSERT_GE(result.out.size(), good.size());
  EXPECT_EQ(result.out.substr(result.out.size() - good.size()), good);

  const std::vector<LoggedRequest> all = service_->Requests();
  const std::vector<LoggedRequest> requests(all.begin() + static_cast<long>(before), all.end());
  for (const LoggedRequest& request : requests) {
    const std::string fault = HostileRequestFault(request);
    EXPECT_EQ(fault, "") << "request for " << request.target.substr(0, 80);
  }
  // Every line asked for its first page, in list order. Only first pages
  // lack the "/N/position/" ending. A request the service refuses by closing
  // the connection (the 100 KB line) is sent once more by libcurl on a fresh
  // connection, and counted once here.
  std::vector<std::string> firstPages;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const LoggedRequest& request = requests[i];
    if (request.target.ends_with("/position/")) continue;
    const bool repeated = i > 0 && request.method == "<bad request>" &&
                          requests[i - 1].method == request.method &&
                          requests[i - 1].headers == request.headers;
    if (!repeated) firstPages.push_back(request.target);
  }
  EXPECT_EQ(firstPages.size(), ListLines(list).size());
  ASSERT_FALSE(firstPages.empty());
  EXPECT_EQ(firstPages.back(), "http://rank.example.com/baidu/b.com/");
}

}  // namespace
