// Where the settings file and the store live on Windows: the settings roam
// with the user (APPDATA), the store stays on the machine (LOCALAPPDATA).
#include "harvest/service_settings.h"
#include "harvest/store_name.h"
#include "text/utf8_path.h"

namespace {

// The variable's value when it names an absolute folder ("C:\Users\u\..."),
// else "".
std::string AbsoluteFolder(const std::function<const char*(const char*)>& getenv,
                           const char* name) {
  const char* value = getenv(name);
  return value && value[0] != '\0' && Utf8Path(value).is_absolute() ? value : "";
}

}  // namespace

std::string ServiceSettingsPath(const std::function<const char*(const char*)>& getenv) {
  const std::string roaming = AbsoluteFolder(getenv, "APPDATA");
  return roaming.empty() ? "" : roaming + "\\ruziduz\\ruziduz.conf";
}

std::string DefaultStorePath(const std::function<const char*(const char*)>& getenv) {
  const std::string local = AbsoluteFolder(getenv, "LOCALAPPDATA");
  return local.empty() ? "" : local + "\\ruziduz\\harvest.db";
}

const char* PostgresPasswordFile() { return "%APPDATA%\\postgresql\\pgpass.conf"; }

const char* PostgresAuthorityFile() { return "%APPDATA%\\postgresql\\root.crt"; }
