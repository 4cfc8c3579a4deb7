// Where Windows looks for the settings file (roaming with the user) and
// keeps the store (on the machine) by default.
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
      {"APPDATA and LOCALAPPDATA",
       {{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"},
        {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"},
        {"HOME", "C:\\home"}},
       "C:\\Users\\u\\AppData\\Roaming\\ruziduz\\ruziduz.conf",
       "C:\\Users\\u\\AppData\\Local\\ruziduz\\harvest.db"},
      {"non-ASCII user",
       {{"APPDATA", "C:\\Users\\\xE7\x94\xA8\\AppData\\Roaming"},
        {"LOCALAPPDATA", "C:\\Users\\\xE7\x94\xA8\\AppData\\Local"}},
       "C:\\Users\\\xE7\x94\xA8\\AppData\\Roaming\\ruziduz\\ruziduz.conf",
       "C:\\Users\\\xE7\x94\xA8\\AppData\\Local\\ruziduz\\harvest.db"},
      {"relative folders are ignored",
       {{"APPDATA", "Roaming"}, {"LOCALAPPDATA", "\\Local"}},
       "",
       ""},
      {"empty", {{"APPDATA", ""}, {"LOCALAPPDATA", ""}}, "", ""},
      {"HOME and XDG folders are not Windows's",
       {{"HOME", "C:\\home"}, {"XDG_CONFIG_HOME", "C:\\x"}, {"XDG_DATA_HOME", "C:\\x"}},
       "",
       ""},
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
  EXPECT_EQ(WrittenSettingsPath(), "%APPDATA%\\ruziduz\\ruziduz.conf");
  EXPECT_EQ(WrittenStorePath(), "%LOCALAPPDATA%\\ruziduz\\harvest.db");
}

}  // namespace
