// The settings template: in either language it changes nothing as written,
// holds every setting commented out under its section with a word on it, and
// its shown values are ones the file takes once a "#" is removed.
#include "harvest/settings_template.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harvest/service_settings.h"
#include "text/text_lines.h"

namespace {

// The template with every "# key = value" line of a setting uncommented.
std::string Uncommented(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    std::string line(TakeLine(text));
    for (const SettingName& name : SettingNames()) {
      if (line.starts_with("# " + std::string(name.key) + " = ")) line.erase(0, 2);
    }
    out += line + "\n";
  }
  return out;
}

TEST(SettingsTemplate, ChangesNothingUntilALineIsUncommented) {
  for (const bool chinese : {true, false}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    const std::string text = SettingsTemplate(chinese, "/data/harvest.db");
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF#"));
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);

    const Result<ServiceSettings> asWritten = ParseServiceSettings(text);
    ASSERT_TRUE(asWritten) << asWritten.reason();
    EXPECT_FALSE(asWritten->storePath);
    EXPECT_FALSE(asWritten->proxyList);

    // Each value shown is the built-in one, or one the file takes.
    const Result<ServiceSettings> uncommented = ParseServiceSettings(Uncommented(text));
    ASSERT_TRUE(uncommented) << uncommented.reason();
    const ServiceSettings defaults;
    EXPECT_EQ(uncommented->hosts.rankHost, defaults.hosts.rankHost);
    EXPECT_EQ(uncommented->hosts.keywordHost, defaults.hosts.keywordHost);
    EXPECT_EQ(uncommented->fetch.retries, defaults.fetch.retries);
    EXPECT_EQ(uncommented->fetch.retryMaxTimeSeconds, defaults.fetch.retryMaxTimeSeconds);
    EXPECT_EQ(uncommented->fetch.rate, defaults.fetch.rate);
    EXPECT_EQ(uncommented->storePath, "/data/harvest.db");
  }
}

TEST(SettingsTemplate, EverySettingUnderItsSectionWithAWordOnIt) {
  for (const bool chinese : {true, false}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    const std::string text = SettingsTemplate(chinese, "");
    for (const SettingName& name : SettingNames()) {
      SCOPED_TRACE(std::string(name.key));
      const std::size_t section = text.find("\r\n[" + std::string(name.section) + "]\r\n");
      const std::size_t line = text.find("\r\n# " + std::string(name.key) + " = ");
      ASSERT_NE(line, std::string::npos);
      EXPECT_LT(section, line);
      // The line before it says what the setting does.
      const std::size_t help = text.rfind("\r\n# ", line - 1);
      ASSERT_NE(help, std::string::npos);
      EXPECT_GT(help, section);
      EXPECT_EQ(text.substr(help, line - help).find(" = "), std::string::npos);
    }
  }
}

}  // namespace
