// Lines and blanks of settings-style text.
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// TakeLine cuts one line off the front of the view it is given, and only LF ends a line. A CR
// right before that LF is dropped with it, so a lone CR stays in the line, and "a\r\r\n" keeps one
// CR.
TEST(TextLinesTest, TakesEachLineWithoutItsBreak) {
  static const struct {
    const char* name;
    std::string_view contents;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no final break", "a\nb", {"a", "b"}},
      {"a lone CR stays", "a\rb\n", {"a\rb"}},
      {"a CR of its own before LF", "a\r\r\n", {"a\r"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    // This is a copy, because TakeLine shrinks the view it is given and the loop runs until that
    // view is empty. On "" the loop never runs, so no line comes out.
    std::string_view contents = c.contents;
    std::vector<std::string> lines;
    while (!contents.empty()) lines.emplace_back(TakeLine(contents));
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

// TrimBlanks strips only spaces and tabs at both ends. CR and GBK's two-byte full-width space are
// left in place.
TEST(TextLinesTest, TrimsSpacesAndTabsAlone) {
  static const struct {
    const char* name;
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {"spaces and tabs", " \t a b \t ", "a b"},
      {"blanks only", " \t ", ""},
      {"a CR stays", "\r x \r", "\r x \r"},
      {"a full-width space (GBK A1 A1) stays", "\xA1\xA1x", "\xA1\xA1x"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.name;
}

}  // namespace
