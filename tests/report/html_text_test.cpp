// Text escaped for the report page: element text, JSON inside a script
// element, and labels cut to a width.
#include "report/html_text.h"

#include <gtest/gtest.h>

namespace {

// Collects what AppendScriptJsonString appends to an empty string, so each expected value below is
// the whole quoted literal, quotes included.
std::string Json(std::string_view text) {
  std::string out;
  AppendScriptJsonString(text, out);
  return out;
}

// As the cases expect, each byte that cannot start or continue a valid sequence becomes one
// U+FFFD: a three-byte character cut after two bytes gives two, the overlong C0 AF gives two, the
// surrogate ED A0 80 gives three, while a valid four-byte character stays.
TEST(HtmlText, EscapesMarkupAndRepairsBytes) {
  static const struct {
    const char* name;
    std::string_view text;
    const char* html;
  } cases[] = {
      {"plain", "seo 优化", "seo 优化"},
      {"markup", "<b class=\"x\">&'", "&lt;b class=&quot;x&quot;&gt;&amp;&#39;"},
      {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"cut sequence at the end", "a\xE4\xB8", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"four bytes kept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlText(c.text), c.html) << c.name;
}

TEST(ScriptJsonString, SafeInsideAScriptElement) {
  static const struct {
    const char* name;
    std::string_view text;
    const char* json;
  } cases[] = {
      {"plain", "关键词", "\"关键词\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"end of script", "</script>", "\"\\u003c/script>\""},
      {"end of script, any case", "</SCRIPT >", "\"\\u003c/SCRIPT >\""},
      {"comment opener", "<!--", "\"\\u003c!--\""},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "\"a\\u2028b\\u2029\""},
      {"control characters", std::string_view("\n\t\r\0\x1f", 5),
       "\"\\n\\t\\u000d\\u0000\\u001f\""},
      {"bytes that are not UTF-8",
       "\xFF"
       "a",
       "\"\xEF\xBF\xBD"
       "a\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Json(c.text), c.json) << c.name;
}

// Wide characters take two columns and the ellipsis takes one: "中文网站" in 5 is 中文 (4) plus … (1),
// and in 4 it is 中… (3), because 中文… would need 5.
TEST(ShortLabel, CutsBetweenCharactersByWidth) {
  static const struct {
    const char* name;
    std::string_view text;
    std::size_t columns;
    const char* label;
  } cases[] = {
      {"fits", "abc", 3, "abc"},
      {"latin cut", "abcdef", 4, "abc…"},
      {"wide characters count two", "中文网站", 5, "中文…"},
      {"never half a character", "中文网站", 4, "中…"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortLabel(c.text, c.columns), c.label) << c.name;
}

}  // namespace
