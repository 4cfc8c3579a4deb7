// The user's settings file, read by the window and by the batch command alike:
// it can point both at another ranking service without a rebuild.
//
// On Linux the file is $XDG_CONFIG_HOME/ruziduz/ruziduz.conf, or
// ~/.config/ruziduz/ruziduz.conf when XDG_CONFIG_HOME is unset, empty or not
// an absolute path; on Windows it is %APPDATA%\ruziduz\ruziduz.conf. Its
// form, line by line (LF or CR LF; a UTF-8 byte-order mark at the start is
// skipped):
//
//   # comment            (also "; comment"; blanks before it are allowed)
//   [service]            a section header; blanks around the name allowed
//   rank_host = HOST     blanks around the key and the value are dropped
//   keyword_host = HOST
//
//   [fetch]
//   retries = 2          tries made again after a passing failure, 0..20
//   retry_max_time = 300 seconds one page's tries and waits may take
//   rate = 50            requests a second at most; 0: no cap
//   proxy_list = FILE    a proxy list (harvest/proxy_list.h); a relative
//                        path is taken from the settings file's folder
//
//   [store]
//   path = FILE          the harvest store; an empty value turns it off; a
//                        PostgreSQL URI (postgresql://...) or libpq's
//                        key=value pairs name a database
//                        (harvest/store_name.h)
//
// A later line replaces an earlier one. A key before the first section, a
// section or key not listed above, a line that is none of the above and a
// value out of its form make the file bad.
//
// A host name is one or more ASCII letters, digits, dots and hyphens; the
// rank host may end in ":PORT", PORT being 1 to 65535 in decimal digits.
// The keyword host goes into the keyword-link pattern, where its dots match
// any byte.
//
// The store path and the proxy list are taken as written (blanks around them
// dropped); a relative one is taken from the settings file's folder. A store
// named as a database address (harvest/store_name.h) is no file and stays as
// written.
//
// A bad file gives no setting at all, never part of one file: the batch
// command refuses to run and the window keeps its built-in values. Pure
// functions over their arguments, apart from ReadServiceSettings and
// LoadFetchSettings, which read files.
#ifndef RUZIDUZ_HARVEST_SERVICE_SETTINGS_H_
#define RUZIDUZ_HARVEST_SERVICE_SETTINGS_H_

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "harvest/fetch_policy.h"
#include "harvest/service_hosts.h"

// What a run of either program uses: the built-in values with the file's in
// place of those it sets, and the batch command's options over both.
struct ServiceSettings {
  ServiceHosts hosts;
  // The fetch policy's settings but its proxies, which come from proxyList
  // (LoadFetchSettings).
  FetchSettings fetch;
  std::optional<std::string> proxyList;
  // [store] path: absent when none is set; empty turns the store off.
  std::optional<std::string> storePath;
};

// One setting given as text, as a line of the file gives it; the batch
// command's options that stand for a setting are kept so.
struct SettingChange {
  std::string section;  // "fetch"
  std::string key;      // "retries"
  std::string value;    // "5"
};

// Whether the file may hold key in [section].
bool IsSetting(std::string_view section, std::string_view key);

// Every setting the file may hold, in the order the form above lists them.
struct SettingName {
  std::string_view section;
  std::string_view key;
};
std::vector<SettingName> SettingNames();

// Sets change's setting in settings. A bad value fails, the reason naming
// the value but neither the key nor a line (`"21" is not a number from 0 to
// 20`); so does a setting IsSetting does not know.
Status ApplySetting(const SettingChange& change, ServiceSettings& settings);

// The fetch settings of a run: settings.fetch with the proxies of its proxy
// list. An unreadable or bad list fails: "proxy list FILE: line 2: ...".
Result<FetchSettings> LoadFetchSettings(const ServiceSettings& settings);

// Whether text is a host name ("rank.example.com"); a rank host may carry a
// port ("rank.example.com:8080").
bool IsKeywordHostName(std::string_view text);
bool IsRankHostName(std::string_view text);

// The same tests, for a value the user gave (a setting, an option): the
// failure names the value, its bytes outside printable ASCII written \xHH,
// and what a host name holds:
//   "a b" is not a host name (letters, digits, dots, hyphens, an optional :port)
Status CheckRankHost(std::string_view text);
Status CheckKeywordHost(std::string_view text);

// The settings file's path from the environment (getenv is asked for
// XDG_CONFIG_HOME and HOME; on Windows for APPDATA); empty when none names an
// absolute folder. harvest/settings_location.h holds the rules.
std::string ServiceSettingsPath(const std::function<const char*(const char*)>& getenv =
                                    [](const char* name) { return std::getenv(name); });

// The harvest store's default file: $XDG_DATA_HOME/ruziduz/harvest.db, or
// ~/.local/share/ruziduz/harvest.db when XDG_DATA_HOME is unset, empty or not
// an absolute path; on Windows %LOCALAPPDATA%\ruziduz\harvest.db. Empty (no
// store) when none names an absolute folder.
std::string DefaultStorePath(const std::function<const char*(const char*)>& getenv =
                                 [](const char* name) { return std::getenv(name); });

// The settings file's and the default store's places as the help writes them
// for a user of this system, the folder as its variable:
// "~/.config/ruziduz/ruziduz.conf" and "~/.local/share/ruziduz/harvest.db";
// "%APPDATA%\ruziduz\ruziduz.conf" and "%LOCALAPPDATA%\ruziduz\harvest.db"
// on Windows.
std::string WrittenSettingsPath();
std::string WrittenStorePath();

// What a command line says of the store, over the settings: --no-db turns
// it off, --db names one. The window says nothing.
struct StoreChoice {
  bool off = false;
  std::optional<std::string> named;
};

// The store a run of either program opens, the one place that decides it:
// none ("") when choice turns it off, else the one choice names, else the
// settings' path when they set one (empty: none), else the default file
// (DefaultStorePath, empty when the environment names no folder).
std::string StoreToOpen(
    const StoreChoice& choice, const ServiceSettings& settings,
    const std::function<const char*(const char*)>& getenv = [](const char* name) {
      return std::getenv(name);
    });

// Reads the settings from a file's contents. A bad file fails, naming the
// line and the value: `line 3: rank_host "a b" is not a host name ...`.
Result<ServiceSettings> ParseServiceSettings(std::string_view contents);

// Reads the settings file at path. A missing file (or an empty path) gives
// no values; a file that cannot be read, one over 1 MiB and a bad file fail,
// the reason starting with the path.
Result<ServiceSettings> ReadServiceSettings(const std::string& path);

#endif  // RUZIDUZ_HARVEST_SERVICE_SETTINGS_H_
