// POSIX: the user's language from the locale's variables.
#include <string_view>

#include "harvest/user_language.h"

bool UserReadsChinese(const std::function<const char*(const char*)>& getenv) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (!value || !*value) continue;
    // language[_territory][.codeset][@modifier]: the language is "zh"
    // itself, not a prefix ("zha" is Zhuang).
    const std::string_view name = value;
    return name.substr(0, name.find_first_of("_.@")) == "zh";
  }
  return false;
}
