// The user's language from the locale's variables, in gettext's order: the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
// POSIX only: Windows asks the system, not the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harvest/user_language.h"

namespace {

TEST(UserReadsChinese, FromTheFirstLocaleVariableSet) {
  static const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    bool chinese;
  } cases[] = {
      {"nothing set", {}, false},
      {"LANG Chinese", {{"LANG", "zh_CN.UTF-8"}}, true},
      {"LANG English", {{"LANG", "en_US.UTF-8"}}, false},
      {"language alone", {{"LANG", "zh"}}, true},
      {"Taiwan, Big5", {{"LANG", "zh_TW.Big5"}}, true},
      {"GBK with a modifier", {{"LC_MESSAGES", "zh_CN.GBK@stroke"}}, true},
      {"another language starting zh", {{"LANG", "zha_CN"}}, false},
      {"C", {{"LANG", "C"}}, false},
      {"POSIX", {{"LANG", "POSIX"}}, false},
      {"C.UTF-8", {{"LANG", "C.UTF-8"}}, false},
      {"LC_ALL over LANG", {{"LC_ALL", "C"}, {"LANG", "zh_CN.UTF-8"}}, false},
      {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US"}}, true},
      {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, false},
      {"empty LC_ALL is not set", {{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, true},
      {"everything empty", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}}, false},
      {"LC_CTYPE does not say the language", {{"LC_CTYPE", "zh_CN.UTF-8"}}, false},
  };
  for (const auto& c : cases) {
    const bool chinese = UserReadsChinese([&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(chinese, c.chinese) << c.name;
  }
}

}  // namespace
