// Where Linux looks for the settings file and keeps the store by default.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harvest/service_settings.h"

namespace {

TEST(SettingsLocation, FromTheEnvironment) {
  static const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* settings;
    const char* store;
  } cases[] = {
      {"XDG folders",
       {{"XDG_CONFIG_HOME", "/x/conf"}, {"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
       "/x/conf/ruziduz/ruziduz.conf",
       "/x/data/ruziduz/harvest.db"},
      {"HOME",
       {{"HOME", "/home/u"}},
       "/home/u/.config/ruziduz/ruziduz.conf",
       "/home/u/.local/share/ruziduz/harvest.db"},
      {"empty XDG folders",
       {{"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.config/ruziduz/ruziduz.conf",
       "/home/u/.local/share/ruziduz/harvest.db"},
      {"relative XDG folders are ignored",
       {{"XDG_CONFIG_HOME", "conf"}, {"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
       "/home/u/.config/ruziduz/ruziduz.conf",
       "/home/u/.local/share/ruziduz/harvest.db"},
      {"neither", {}, "", ""},
  };
  for (const auto& c : cases) {
    const auto getenv = [&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ServiceSettingsPath(getenv), c.settings) << c.name;
    EXPECT_EQ(DefaultStorePath(getenv), c.store) << c.name;
  }
}

// The places as the help shows them to a user of this system.
TEST(SettingsLocation, WrittenForTheUser) {
  EXPECT_EQ(WrittenSettingsPath(), "~/.config/ruziduz/ruziduz.conf");
  EXPECT_EQ(WrittenStorePath(), "~/.local/share/ruziduz/harvest.db");
}

}  // namespace
