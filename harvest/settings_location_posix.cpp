// Where the settings file and the store live on Linux: the XDG base
// directories, else the folders under HOME they default to.
#include "harvest/service_settings.h"
#include "harvest/store_name.h"

namespace {

// The variable's value when it names an absolute folder, else "".
std::string AbsoluteFolder(const std::function<const char*(const char*)>& getenv,
                           const char* name) {
  const char* value = getenv(name);
  return value && value[0] == '/' ? value : "";
}

}  // namespace

std::string ServiceSettingsPath(const std::function<const char*(const char*)>& getenv) {
  if (std::string config = AbsoluteFolder(getenv, "XDG_CONFIG_HOME"); !config.empty()) {
    return config + "/ruziduz/ruziduz.conf";
  }
  if (std::string home = AbsoluteFolder(getenv, "HOME"); !home.empty()) {
    return home + "/.config/ruziduz/ruziduz.conf";
  }
  return "";
}

std::string DefaultStorePath(const std::function<const char*(const char*)>& getenv) {
  if (std::string data = AbsoluteFolder(getenv, "XDG_DATA_HOME"); !data.empty()) {
    return data + "/ruziduz/harvest.db";
  }
  if (std::string home = AbsoluteFolder(getenv, "HOME"); !home.empty()) {
    return home + "/.local/share/ruziduz/harvest.db";
  }
  return "";
}

const char* PostgresPasswordFile() { return "~/.pgpass"; }

const char* PostgresAuthorityFile() { return "~/.postgresql/root.crt"; }
