// ruziduz-cli over the sample service: the bytes of each format, the order
// whatever the jobs, the forms of the domain list, and the -o file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/command_fixture.h"

namespace {

TEST_F(CommandTest, EachFormatByteForByte) {
  // b.com again at the end, and pages that start with the previous page's
  // last keyword, give --unique something to drop.
  const std::vector<std::string> domains = {"www.example.com", "b.com", "x.cn", "a.com", "b.com"};
  static const struct {
    const char* name;
    std::vector<std::string> options;
    OutputFormat format;
    bool unique;
  } cases[] = {
      {"GBK, CR LF", {}, OutputFormat::kGbk, false},
      {"GBK unique", {"--unique"}, OutputFormat::kGbk, true},
      {"UTF-8, LF", {"--utf8"}, OutputFormat::kUtf8, false},
      {"UTF-8 unique", {"--utf8", "--unique"}, OutputFormat::kUtf8, true},
      {"TSV", {"--tsv"}, OutputFormat::kTsv, false},
      {"TSV unique", {"--tsv", "--unique"}, OutputFormat::kTsv, true},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.options, Lines(domains));
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
    // Not a terminal: no progress line, and nothing failed.
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.out, ExpectedOutput(domains, c.format, c.unique)) << c.name;
  }
}

TEST_F(CommandTest, OrderDoesNotDependOnTheJobs) {
  // One to twelve pages a domain, so later domains finish first.
  std::vector<std::string> domains = {"pages12.test", "b.com", "a.com", "c.com", "x.cn"};
  for (int i = 0; i < 30; ++i) domains.push_back("site" + std::to_string(i) + ".example");
  const std::string list = WriteFile("list.txt", Lines(domains));
  const CliResult one = Run({"--tsv", "-j", "1", list});
  const CliResult sixteen = Run({"--tsv", "-j", "16", list});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(sixteen.exitCode, 0) << sixteen.err;
  EXPECT_EQ(one.out, ExpectedOutput(domains, OutputFormat::kTsv, false));
  EXPECT_EQ(sixteen.out, one.out);
}

TEST_F(CommandTest, HangingDomainsChangeNoByteWhateverTheJobs) {
  // hang.test never answers: each runs into its time-out while the domains
  // after it are read, its failure is told as soon as its try has failed,
  // and its (empty) output keeps its place on standard output. No time-out
  // holds up the others, and a dead domain never stops the run.
  std::vector<std::string> domains;
  for (int i = 0; i < 40; ++i) {
    domains.push_back(i % 13 == 0 ? "hang.test" : "site" + std::to_string(i) + ".example");
  }
  domains.push_back("pages12.test");
  const std::string list = WriteFile("list.txt", Lines(domains));
  const CliResult one = Run({"--tsv", "--timeout", "1", "--retries", "0", "-j", "1", list});
  const CliResult sixteen = Run({"--tsv", "--timeout", "1", "--retries", "0", "-j", "16", list});
  EXPECT_EQ(one.exitCode, 1) << one.err;
  EXPECT_EQ(one.out, ExpectedOutput(domains, OutputFormat::kTsv, false));
  EXPECT_EQ(sixteen.exitCode, 1) << sixteen.err;
  EXPECT_EQ(sixteen.out, one.out);
  // The same lines; only the job count in the closing resume line differs.
  std::string failures;
  for (int i = 0; i < 4; ++i) {
    failures +=
        "hang.test page 1: Operation too slow. Less than 1 bytes/sec transferred the "
        "last 1 seconds\n";
  }
  const std::string resume =
      "ruziduz-cli: resume with: ruziduz-cli --resume --tsv --timeout 1 "
      "--retries 0 -j ";
  EXPECT_EQ(one.err, failures + resume + "1 " + list + "\n");
  EXPECT_EQ(sixteen.err, failures + resume + "16 " + list + "\n");
}

TEST_F(CommandTest, DomainListForms) {
  const std::string expected = ExpectedOutput({"b.com", "x.cn"}, OutputFormat::kUtf8, false);
  static const struct {
    const char* name;
    std::string list;
    bool asFile;
  } cases[] = {
      {"standard input, LF", "b.com\nx.cn\n", false},
      {"file, CR LF, byte-order mark",
       "\xEF\xBB\xBF"
       "b.com\r\nx.cn\r\n",
       true},
      {"file, CR, no final break", "b.com\rx.cn", true},
      {"standard input, empty lines and mixed breaks", "\r\n\nb.com\r\r\n\nx.cn\n\n", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--utf8"};
    if (c.asFile) args.push_back(WriteFile("list.txt", c.list));
    const CliResult result = Run(args, c.asFile ? "" : c.list);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
    EXPECT_EQ(result.out, expected) << c.name;
  }
}

TEST_F(CommandTest, RefusedDomainLists) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* message;
  } cases[] = {
      {"a line neither UTF-8 nor GBK on standard input",
       {},
       "b.com\n\n\xFF\xFF.com\nx.cn\n",
       "ruziduz-cli: standard input: line 3 is not UTF-8, nor GBK: save the list as UTF-8\n"},
      {"missing file", {"no-such-list.txt"}, "", "ruziduz-cli: cannot open no-such-list.txt: "},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args, c.input);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
  }
}

// A list saved as "ANSI" by a Windows tool on a Chinese system: the same
// keywords as from its UTF-8 form, and one notice on standard error.
TEST_F(CommandTest, AGbkListIsReadAsGbkWithOneNotice) {
  const std::string utf8 = WriteFile("utf8.txt", "b.com\n\xE4\xB8\xAD\xE6\x96\x87.cn\nx.cn\n");
  const std::string gbk = WriteFile("gbk.txt", "b.com\r\n\xD6\xD0\xCE\xC4.cn\r\nx.cn\r\n");
  const CliResult fromUtf8 = Run({"--no-db", "--tsv", utf8});
  const CliResult fromGbk = Run({"--no-db", "--tsv", gbk});
  EXPECT_EQ(fromGbk.exitCode, fromUtf8.exitCode) << fromGbk.err;
  EXPECT_EQ(fromGbk.out, fromUtf8.out);
  const std::string notice = "ruziduz-cli: " + gbk + " is not UTF-8; read as GBK\n";
  EXPECT_EQ(fromGbk.err.substr(0, notice.size()), notice) << fromGbk.err;
  EXPECT_EQ(fromGbk.err.substr(notice.size()), fromUtf8.err);
}

// -o /dev/null or a named pipe: the bytes go into it, and it stays what it
// was; replacing it would put a regular file in place of a device (as root,
// /dev/null itself).
TEST_F(CommandTest, OutputIntoAPipeLeavesThePipe) {
  const std::string pipe = (folder_ / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Open for reading first, so the command's open for writing does not wait.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const CliResult result = Run({"--utf8", "-o", pipe}, "b.com\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(reader);
  EXPECT_EQ(bytes, ExpectedOutput({"b.com"}, OutputFormat::kUtf8, false));
  struct stat st {};
  ASSERT_EQ(stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>());
}

TEST_F(CommandTest, OutputFileIsWrittenWhole) {
  const std::vector<std::string> domains = {"a.com", "b.com"};
  const std::string expected = ExpectedOutput(domains, OutputFormat::kGbk, false);
  static const struct {
    const char* name;
    const char* oldBytes;  // nullptr: no file before
    mode_t oldMode;
  } cases[] = {
      {"new file", nullptr, 0},
      {"over a file, keeping its permissions", "old bytes\r\n", 0640},
  };
  for (const auto& c : cases) {
    const std::string out = (folder_ / "keywords.txt").string();
    std::filesystem::remove(out);
    if (c.oldBytes) {
      WriteFile("keywords.txt", c.oldBytes);
      chmod(out.c_str(), c.oldMode);
    }
    const CliResult result = Run({"-o", out}, Lines(domains));
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(ReadFile(out), expected) << c.name;
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>()) << c.name;
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0) << c.name;
    // mkstemp makes 0600; the file must look like any other the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, c.oldBytes ? c.oldMode : (0666 & ~mask)) << c.name;
  }
}

}  // namespace
