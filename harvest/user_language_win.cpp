// Windows: the user's language is the system's display language for them.
#include <windows.h>

#include "harvest/user_language.h"

bool UserReadsChinese(const std::function<const char*(const char*)>&) {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}
