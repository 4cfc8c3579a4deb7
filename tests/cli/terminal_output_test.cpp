// The form of keyword lines on a terminal, by the terminal's encoding.
#include "cli/terminal_output.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatForTerminal, TheDefaultFollowsTheTerminal) {
  static const struct {
    const char* name;
    OutputFormat chosen;
    const char* encoding;
    OutputFormat written;
    bool hint;
  } cases[] = {
      {"UTF-8", OutputFormat::kGbk, "UTF-8", OutputFormat::kUtf8, false},
      {"utf8 as some systems name it", OutputFormat::kGbk, "utf8", OutputFormat::kUtf8, false},
      {"GBK", OutputFormat::kGbk, "GBK", OutputFormat::kGbk, false},
      {"glibc's plain zh_CN locale", OutputFormat::kGbk, "GB2312", OutputFormat::kGbk, false},
      {"GB18030", OutputFormat::kGbk, "GB18030", OutputFormat::kGbk, false},
      {"Windows console in code page 936", OutputFormat::kGbk, "CP936", OutputFormat::kGbk, false},
      {"C locale", OutputFormat::kGbk, "ANSI_X3.4-1968", OutputFormat::kGbk, true},
      {"Latin-1", OutputFormat::kGbk, "ISO-8859-1", OutputFormat::kGbk, true},
      {"chosen UTF-8 on a C locale", OutputFormat::kUtf8, "ANSI_X3.4-1968", OutputFormat::kUtf8,
       false},
      {"chosen TSV on a GBK terminal", OutputFormat::kTsv, "GBK", OutputFormat::kTsv, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatForTerminal(c.chosen, c.encoding), c.written) << c.name;
    EXPECT_EQ(TerminalHint(c.chosen, c.encoding).has_value(), c.hint) << c.name;
  }
}

}  // namespace
