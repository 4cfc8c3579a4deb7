/*
 * Sets up one sample service for the whole test program and two fresh temporary folders per test,
 * and builds each child call with an environment that sends the command's requests through that
 * service and keeps its settings and store inside those folders. ExpectedOutput works out the
 * bytes a run should write. It walks each domain with the engine's own WalkDomain and
 * RankingPageReader over answers that SampleAnswer makes the way the service makes them. A fault
 * domain missing from SampleAnswer falls through to a normal ranking page, so the expected bytes
 * hold only while the two agree.
 */
#include "tests/cli/command_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "harvest/domain_walk.h"
#include "tools/sample-service/fault_pages.h"
#include "tools/sample-service/sample_pages.h"

SampleService* CommandTest::service_ = nullptr;

// Built before the first test and deleted after the last, so every test shares its request log;
// tests that count requests take a count first and compare against it.
void CommandTest::SetUpTestSuite() { service_ = new SampleService(SampleService::Options{true}); }

void CommandTest::TearDownTestSuite() {
  delete service_;
  service_ = nullptr;
}

void CommandTest::SetUp() {
  // mkdtemp rewrites the X's in place in the string's own buffer and creates the folder for the
  // owner only; a null result fails SetUp.
  std::string pattern = (std::filesystem::temp_directory_path() / "cli-test-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  folder_ = pattern;
  std::string data = (std::filesystem::temp_directory_path() / "cli-test-data-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(data.data()));
  dataFolder_ = data;
}

void CommandTest::TearDown() {
  std::filesystem::remove_all(folder_);
  std::filesystem::remove_all(dataFolder_);
}

// Only the last occurrence of the prefix counts.
std::string WithoutResumeLine(const std::string& err) {
  const std::string prefix = "ruziduz-cli: resume with: ";
  const std::size_t line = err.rfind(prefix);
  // The prefix must start a line, at the very start of err or right after a line feed; otherwise
  // err comes back unchanged.
  if (line == std::string::npos || (line > 0 && err[line - 1] != '\n')) return err;
  // The resume line must also be the final line: its first line feed has to be err's last byte.
  // For example, "a\nruziduz-cli: resume with: x\n" gives "a\n", while the same text with "b\n"
  // after it, or without its final line feed, comes back whole.
  if (err.find('\n', line) != err.size() - 1) return err;
  return err.substr(0, line);
}

CliCall CommandTest::Call(std::vector<std::string> args, std::string input) const {
  CliCall call;
  call.args = std::move(args);
  call.input = std::move(input);
  // Removing no_proxy leaves no host exempt from http_proxy. HOME and XDG_CONFIG_HOME name the
  // same folder.
  call.environment = {{"http_proxy", service_->proxyUrl()},
                      {"no_proxy", std::nullopt},
                      {"XDG_CONFIG_HOME", folder_.string()},
                      {"HOME", folder_.string()},
                      {"XDG_DATA_HOME", dataFolder_.string()}};
  return call;
}

CliResult CommandTest::Run(std::vector<std::string> args, std::string input) const {
  return RunCli(Call(std::move(args), std::move(input)));
}

// The parent folders are made first, so name may hold subfolders; an existing file is truncated
// and overwritten.
std::string CommandTest::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path path = folder_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// A path that cannot be opened gives an empty string, since the stream's iterator range is then
// empty.
std::string CommandTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists only the folder's direct entries, in the directory's own order; tests compare the result
// only with an empty vector.
std::vector<std::string> CommandTest::TemporaryFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".ruziduz-") != std::string::npos) names.push_back(name);
  }
  return names;
}

namespace {

// What the service answers for a page, as the command receives it: the
// sample pages, and each fault domain's answer (a transfer that never ends
// well gives a failure).
WebResponse SampleAnswer(const PageRequest& request) {
  const auto body = [](const std::string& html) { return ByteSet(html.begin(), html.end()); };
  static const std::map<Text, std::string (*)()> kFaultPages = {
      {"badutf8.test", BadUtf8Page},
      {"nongbk.test", NonGbkPage},
      {"unclosed.test", UnclosedLinkPage},
  };
  static const std::set<Text> kFailedTransfers = {"hang.test", "reset.test", "trickle.test",
                                                  "huge.test", "loop.test"};
  // The specific domains are checked first; any other domain gets its own sample ranking page.
  if (request.domain == "error500.test") return WebResponse{body(ServerErrorPage()), 500, {}};
  if (request.domain == "empty.test") return WebResponse{{}, 200, {}};
  if (request.domain == "redirect.test") {
    return WebResponse{body(RankingPage("www.example.com", request.page)), 200, {}};
  }
  if (const auto page = kFaultPages.find(request.domain); page != kFaultPages.end()) {
    return WebResponse{body(page->second()), 200, {}};
  }
  // Status 0 with a reason stands for a transfer that failed, so these domains add no keywords and
  // their place in the output stays empty.
  if (kFailedTransfers.count(request.domain)) return WebResponse{{}, 0, "failed transfer"};
  return WebResponse{body(RankingPage(request.domain, request.page)), 200, {}};
}

std::string Utf8(const Text& gbk) {
  const ByteSet utf8 = ConvertEncoding(TextToBytes(gbk), "GBK", "UTF-8");
  return std::string(utf8.begin(), utf8.end());
}

// The keyword as the window's box shows it, each line break (the pattern of
// unclosed.test runs across lines) written as `lineBreak`.
Text WithLineBreaks(const Text& keyword, const std::string& lineBreak) {
  Text shown;
  // Each CR, LF or CR LF pair becomes one lineBreak. For example, "a\r\nb\rc" with "\\n" gives
  // "a\\nb\\nc", with no doubled break for the pair.
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (keyword[i] != '\r' && keyword[i] != '\n') {
      shown += keyword[i];
      continue;
    }
    shown += lineBreak;
    if (keyword[i] == '\r' && i + 1 < keyword.size() && keyword[i + 1] == '\n') ++i;
  }
  return shown;
}

}  // namespace

std::string ExpectedOutput(const std::vector<std::string>& domains, OutputFormat format,
                           bool unique) {
  // Only TSV has a header line.
  std::string out = format == OutputFormat::kTsv ? "domain\tpage\tkeyword\n" : "";
  std::set<Text> written;
  RankingPageReader reader;
  for (const std::string& domain : domains) {
    WalkDomain(domain, ServiceHosts{}, reader, SampleAnswer, [&](PageResult&& page) {
      for (const Text& keyword : page.keywords) {
        // written spans all the domains and holds the GBK keyword, so only a keyword's first
        // appearance across the whole list is kept; a domain listed twice adds nothing the second
        // time.
        if (unique && !written.insert(keyword).second) continue;
        switch (format) {
          case OutputFormat::kGbk:
            out += WithLineBreaks(keyword, "\r\n") + "\r\n";
            break;
          case OutputFormat::kUtf8:
            out += Utf8(WithLineBreaks(keyword, "\n")) + "\n";
            break;
          case OutputFormat::kTsv:
            // The TSV line names the domain as listed and the page number from the request.
            out += domain + "\t" + std::to_string(page.request.page) + "\t" +
                   Utf8(WithLineBreaks(keyword, "\\n")) + "\n";
            break;
          case OutputFormat::kXlsx:
            // ADD_FAILURE records the failure and goes on, so the text built so far is still
            // returned.
            ADD_FAILURE() << "a workbook has no text to expect; its cells are read instead";
            break;
        }
      }
    });
  }
  return out;
}

std::string Lines(const std::vector<std::string>& domains) {
  std::string lines;
  for (const std::string& domain : domains) lines += domain + "\n";
  return lines;
}

std::string PageWith(const std::vector<std::string>& keywords) {
  std::string page = RankingPage("f.example", 1);
  const std::vector<RankingRow> rows = PageRows("f.example", 1);
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const std::string text = ">" + rows.at(i).keyword + "<";
    // Only the first occurrence of the row's keyword text and of its link path is replaced.
    page.replace(page.find(text), text.size(), ">" + keywords[i] + "<");
    const std::string link = "/" + rows.at(i).keyword + "/";
    page.replace(page.find(link), link.size(), "/" + keywords[i] + "/");
  }
  // Content-Length counts bytes, so a UTF-8 keyword such as "旧关键词" adds 12, not 4.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(page.size()) + "\r\n\r\n" + page;
}
