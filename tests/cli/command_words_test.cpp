// Printed command lines read back as the shell reads them: each table row
// gives the written word, and every word also reads back to the argument
// it stands for, through a reader of the shell's own rules below.
#include "cli/command_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A word as cmd.exe passes it on (a '^' outside double quotes escapes the
// next character) and the C runtime then splits it: 2n backslashes and a
// quote give n backslashes and open or close quoting, 2n+1 give n and a
// literal quote; other backslashes stand as they are.
std::string ReadCmdWord(const std::string& word) {
  std::string passed;
  bool quoted = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '"') quoted = !quoted;
    if (word[i] == '^' && !quoted && i + 1 < word.size()) ++i;
    passed += word[i];
  }
  std::string arg;
  std::size_t backslashes = 0;
  for (const char c : passed) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      arg.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) arg += '"';
    } else {
      arg.append(backslashes, '\\');
      arg += c;
    }
    backslashes = 0;
  }
  return arg + std::string(backslashes, '\\');
}

// A word as a POSIX shell reads it: single quotes hold everything, a
// backslash outside them escapes the next character.
std::string ReadPosixWord(const std::string& word) {
  std::string arg;
  bool quoted = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\'') {
      quoted = !quoted;
    } else if (word[i] == '\\' && !quoted && i + 1 < word.size()) {
      arg += word[++i];
    } else {
      arg += word[i];
    }
  }
  return arg;
}

TEST(CommandWords, EachShellReadsTheWordBackAsTheArgument) {
  static const struct {
    const char* arg;
    const char* posix;
    const char* cmd;
  } cases[] = {
      {"--db", "--db", "--db"},
      {"h.db", "h.db", "h.db"},
      {"--db=x.db", "--db=x.db", "--db=x.db"},
      {"", "''", "\"\""},
      {"my list.txt", "'my list.txt'", "\"my list.txt\""},
      {"\xE7\xAB\x9E\xE5\x93\x81.txt", "'\xE7\xAB\x9E\xE5\x93\x81.txt'",
       "\"\xE7\xAB\x9E\xE5\x93\x81.txt\""},
      {"\xE6\x95\xB0\xE6\x8D\xAE\\\xE5\xBA\x93.db", "'\xE6\x95\xB0\xE6\x8D\xAE\\\xE5\xBA\x93.db'",
       "\"\xE6\x95\xB0\xE6\x8D\xAE\\\xE5\xBA\x93.db\""},
      {"C:\\data\\h.db", "'C:\\data\\h.db'", "C:\\data\\h.db"},
      {"C:\\Program Files\\ruziduz\\", "'C:\\Program Files\\ruziduz\\'",
       "\"C:\\Program Files\\ruziduz\\\\\""},
      {"say \"hi\"", "'say \"hi\"'", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "'a\\\"b'", "\"a\\\\\\\"b\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"50%off", "50%off", "\"50\"^%\"off\""},
      {"a&b|c<d>e^f", "'a&b|c<d>e^f'", "\"a&b|c<d>e^f\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(PosixShellWord(c.arg), c.posix);
    EXPECT_EQ(CmdWord(c.arg), c.cmd);
    EXPECT_EQ(ReadPosixWord(PosixShellWord(c.arg)), c.arg);
    EXPECT_EQ(ReadCmdWord(CmdWord(c.arg)), c.arg);
  }
}

}  // namespace
