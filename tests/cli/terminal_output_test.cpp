// The form of keyword lines on a terminal, by the terminal's encoding.
#include "cli/terminal_output.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs the format asked for with the terminal's encoding name. A kGbk request on a
// UTF-8 terminal, under either spelling, becomes kUtf8. Any Chinese encoding keeps kGbk. An
// encoding with no Chinese also keeps kGbk, but expects a hint.
TEST(FormatForTerminal, TheDefaultFollowsTheTerminal) {
  static const struct {
    const char* name;
    OutputFormat chosen;
    const char* encoding;
    OutputFormat written;
    // True only where kGbk is asked for on an encoding with no Chinese; a kUtf8 or kTsv request
    // never expects one.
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

TEST(MessageForTerminal, MessagesTakeTheTerminalsEncoding) {
  static const struct {
    const char* name;
    const char* encoding;
    std::string message;
    std::string shown;
  } cases[] = {
      {"a UTF-8 terminal", "UTF-8", "cannot open 不存在.txt", "cannot open 不存在.txt"},
      {"code page 65001", "UTF-8", "不存在", "不存在"},
      {"a console in code page 936", "CP936", "cannot open 不存在.txt",
       "cannot open \xB2\xBB\xB4\xE6\xD4\xDA.txt"},
      {"a zh_CN.GBK locale", "GBK", "不", "\xB2\xBB"},
      {"a character GBK lacks", "CP936", "a😀b", "a?b"},
      {"GB18030 holds it", "GB18030", "a😀b",
       "a\x94\x39\xFC\x36"
       "b"},
      {"a byte that starts no character", "GBK",
       "a\xFF"
       "b",
       "a?b"},
      {"a cut-off character", "GBK", "a\xE4\xB8", "a??"},
      {"an encoding with no Chinese is left alone", "ANSI_X3.4-1968", "不", "不"},
      {"line breaks and escapes pass", "CP936", "\r\x1b[K1/2\n", "\r\x1b[K1/2\n"},
  };
  // The line-break case checks that carriage returns, line feeds and escape sequences survive
  // conversion, so progress-line redrawing still works on a CP936 console.
  for (const auto& c : cases) {
    EXPECT_EQ(MessageForTerminal(c.message, c.encoding), c.shown) << c.name;
  }
}

}  // namespace
