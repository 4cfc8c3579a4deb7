// The bytes written for keywords, in each format, and --unique.
#include "cli/keyword_output.h"

#include <gtest/gtest.h>

namespace {

// 中文 in GBK and UTF-8.
const Text kZhongWenGbk = "\xD6\xD0\xCE\xC4";
const std::string kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

PageResult Page(const Text& domain, int page, TextArray keywords) {
  return PageResult{
      PageRequest{domain, page, "http://rank.example.com/"}, std::move(keywords), -1, {}};
}

std::string Write(OutputFormat format, bool unique, const std::vector<PageResult>& pages,
                  bool terminal = false) {
  KeywordWriter writer(format, unique, terminal);
  std::string out = writer.Header();
  for (const PageResult& page : pages) writer.AppendPage(page, out);
  return out;
}

TEST(KeywordWriter, EachFormat) {
  const std::vector<PageResult> pages = {
      Page("a.com", 1, {kZhongWenGbk, "seo"}),
      Page("a.com", 2, {"seo", "x\ty\\z"}),
      Page("\xD6\xD0.cn", 1, {"line\nbreak", "\x80"}),
  };
  static const struct {
    const char* name;
    OutputFormat format;
    bool unique;
    std::string bytes;
  } cases[] = {
      {"GBK: the window's export, euro in GB18030 form", OutputFormat::kGbk, false,
       kZhongWenGbk + "\r\nseo\r\nseo\r\nx\ty\\z\r\nline\r\nbreak\r\n\xA2\xE3\r\n"},
      {"GBK unique", OutputFormat::kGbk, true,
       kZhongWenGbk + "\r\nseo\r\nx\ty\\z\r\nline\r\nbreak\r\n\xA2\xE3\r\n"},
      {"UTF-8", OutputFormat::kUtf8, false,
       kZhongWenUtf8 + "\nseo\nseo\nx\ty\\z\nline\nbreak\n\xE2\x82\xAC\n"},
      {"UTF-8 unique", OutputFormat::kUtf8, true,
       kZhongWenUtf8 + "\nseo\nx\ty\\z\nline\nbreak\n\xE2\x82\xAC\n"},
      {"TSV: fields escaped, domain in UTF-8", OutputFormat::kTsv, false,
       "domain\tpage\tkeyword\n"
       "a.com\t1\t" +
           kZhongWenUtf8 +
           "\n"
           "a.com\t1\tseo\n"
           "a.com\t2\tseo\n"
           "a.com\t2\tx\\ty\\\\z\n"
           "\xE4\xB8\xAD.cn\t1\tline\\nbreak\n"
           "\xE4\xB8\xAD.cn\t1\t\xE2\x82\xAC\n"},
      {"TSV unique: the first row of a keyword stays", OutputFormat::kTsv, true,
       "domain\tpage\tkeyword\n"
       "a.com\t1\t" +
           kZhongWenUtf8 +
           "\n"
           "a.com\t1\tseo\n"
           "a.com\t2\tx\\ty\\\\z\n"
           "\xE4\xB8\xAD.cn\t1\tline\\nbreak\n"
           "\xE4\xB8\xAD.cn\t1\t\xE2\x82\xAC\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.format, c.unique, pages), c.bytes) << c.name;
}

// On a terminal the domain and keywords, from outside, cannot act on it: a
// control is escaped; the TSV escapes stay single; a line break inside a
// keyword still makes lines where the window would show lines.
TEST(KeywordWriter, OnATerminalControlsAreEscaped) {
  const std::vector<PageResult> pages = {
      Page("ctl\x1b.com", 1, {"k\x1b[31m", "line\nbreak", kZhongWenGbk + "\x07", "x\\y\x7F"}),
  };
  static const struct {
    const char* name;
    OutputFormat format;
    bool terminal;
    std::string bytes;
  } cases[] = {
      {"UTF-8 on a terminal", OutputFormat::kUtf8, true,
       "k\\x1B[31m\nline\nbreak\n" + kZhongWenUtf8 + "\\x07\nx\\y\\x7F\n"},
      {"GBK on a terminal: escapes in ASCII, Chinese in GBK", OutputFormat::kGbk, true,
       "k\\x1B[31m\r\nline\r\nbreak\r\n" + kZhongWenGbk + "\\x07\r\nx\\y\\x7F\r\n"},
      {"TSV on a terminal: domain too, backslash escaped once", OutputFormat::kTsv, true,
       "domain\tpage\tkeyword\n"
       "ctl\\x1B.com\t1\tk\\x1B[31m\n"
       "ctl\\x1B.com\t1\tline\\nbreak\n"
       "ctl\\x1B.com\t1\t" +
           kZhongWenUtf8 +
           "\\x07\n"
           "ctl\\x1B.com\t1\tx\\\\y\\x7F\n"},
      {"UTF-8 elsewhere: exact", OutputFormat::kUtf8, false,
       "k\x1b[31m\nline\nbreak\n" + kZhongWenUtf8 + "\x07\nx\\y\x7F\n"},
      {"TSV elsewhere: exact but for the TSV escapes", OutputFormat::kTsv, false,
       "domain\tpage\tkeyword\n"
       "ctl\x1b.com\t1\tk\x1b[31m\n"
       "ctl\x1b.com\t1\tline\\nbreak\n"
       "ctl\x1b.com\t1\t" +
           kZhongWenUtf8 +
           "\x07\n"
           "ctl\x1b.com\t1\tx\\\\y\x7F\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Write(c.format, false, pages, c.terminal), c.bytes) << c.name;
  }
}

TEST(KeywordWriter, UniqueComparesWhatIsShown) {
  // CR LF and LF inside a keyword show alike, so the second is a repeat.
  const std::string out =
      Write(OutputFormat::kUtf8, true, {Page("a", 1, {"p\r\nq"}), Page("b", 1, {"p\nq", "P\nq"})});
  EXPECT_EQ(out, "p\nq\nP\nq\n");
}

// Lines that break the UTF-8 contract stop the program: quietly dropping
// them would lose a page's keywords from the output.
TEST(AppendLines, BytesThatAreNotUtf8StopTheProgram) {
  std::string out;
  AppendLines(OutputFormat::kGbk, "a\n", out);
  EXPECT_EQ(out, "a\r\n");
  EXPECT_DEATH(AppendLines(OutputFormat::kGbk, "a\xFF\n", out), "");
}

}  // namespace
