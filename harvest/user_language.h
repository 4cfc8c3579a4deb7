// The language the user reads, which the programs' own words follow where
// they come in two (the report's page, the settings file's template).
// user_language_posix.cpp and _win.cpp hold each system's rule.
#ifndef RUZIDUZ_HARVEST_USER_LANGUAGE_H_
#define RUZIDUZ_HARVEST_USER_LANGUAGE_H_

#include <cstdlib>
#include <functional>

// Whether the user reads Chinese. POSIX: the first of LC_ALL, LC_MESSAGES
// and LANG that getenv gives set and not empty, as gettext chooses a
// language, is a Chinese locale ("zh", "zh_CN.UTF-8", "zh_TW.Big5"); "C",
// "POSIX" and none are not. Windows: the user's display language
// (GetUserDefaultUILanguage) is Chinese, any form of it; getenv is not
// asked.
bool UserReadsChinese(const std::function<const char*(const char*)>& getenv = [](const char* name) {
  return std::getenv(name);
});

#endif  // RUZIDUZ_HARVEST_USER_LANGUAGE_H_
