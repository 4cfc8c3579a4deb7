/*
 * Reads the service settings file, an INI-style text of [section] headers and key = value lines,
 * into ServiceSettings, and applies single changes the same way. One table, kSettings, pairs each
 * section and key with the function that checks and stores its value, so the line parser,
 * ApplySetting, IsSetting and SettingNames all agree on which settings exist. ParseServiceSettings
 * stops at the first bad line and reports its number. ReadServiceSettings then resolves relative
 * file names against the settings file's folder. LoadFetchSettings and StoreToOpen are later steps
 * that turn the parsed settings into the proxy list to use and the store to open.
 */
#include "harvest/service_settings.h"

#include <filesystem>

#include "files/small_text_file.h"
#include "harvest/proxy_list.h"
#include "harvest/store_name.h"
#include "text/ascii_case.h"
#include "text/decimal.h"
#include "text/message_text.h"
#include "text/text_lines.h"
#include "text/utf8_path.h"

namespace {

constexpr int kMaxPort = 65535;

// ASCII alone: isalnum() would follow the locale and could let a Latin-1
// letter through.
bool IsHostByte(char c) { return IsAsciiLetterOrDigit(c) || c == '.' || c == '-'; }

Failure LineError(int line, const std::string& what) {
  return Fail("line " + std::to_string(line) + ": " + what);
}

// A value parsed by one of the policy's parsers into one field.
template <typename T>
Status ParsedInto(T& field, Result<T> (*parse)(std::string_view), std::string_view value) {
  Result<T> parsed = parse(value);
  if (!parsed) return parsed.failure();
  // The field is assigned only on success, so a bad value leaves the earlier value or the default
  // in place.
  field = *parsed;
  return {};
}

// Each setting the file may hold: its section, its key and how its value is
// read into the settings.
struct SettingRow {
  std::string_view section;
  std::string_view key;
  Status (*read)(std::string_view value, ServiceSettings& settings);
};

// SettingNames reports the rows in this order. Section and key must match exactly, case included.
// A key given twice is read twice, and the later value wins.
constexpr SettingRow kSettings[] = {
    {"service", "rank_host",
     [](std::string_view v, ServiceSettings& s) -> Status {
       if (Status host = CheckRankHost(v); !host) return host;
       s.hosts.rankHost = Text(v);
       return {};
     }},
    {"service", "keyword_host",
     [](std::string_view v, ServiceSettings& s) -> Status {
       if (Status host = CheckKeywordHost(v); !host) return host;
       s.hosts.keywordHost = Text(v);
       return {};
     }},
    {"fetch", "retries",
     [](std::string_view v, ServiceSettings& s) {
       return ParsedInto(s.fetch.retries, ParseRetries, v);
     }},
    {"fetch", "retry_max_time",
     [](std::string_view v, ServiceSettings& s) {
       return ParsedInto(s.fetch.retryMaxTimeSeconds, ParseRetryMaxTime, v);
     }},
    {"fetch", "rate",
     [](std::string_view v, ServiceSettings& s) { return ParsedInto(s.fetch.rate, ParseRate, v); }},
    {"fetch", "proxy_list",
     [](std::string_view v, ServiceSettings& s) -> Status {
       // An empty proxy_list is refused. An empty store path is kept, and StoreToOpen then gives
       // an empty name.
       if (v.empty()) return Fail("names no file");
       s.proxyList = std::string(v);
       return {};
     }},
    {"store", "path",
     [](std::string_view v, ServiceSettings& s) -> Status {
       s.storePath = std::string(v);
       return {};
     }},
};

// A linear search over the table; nullptr when the pair is not in it.
const SettingRow* FindSetting(std::string_view section, std::string_view key) {
  for (const SettingRow& row : kSettings) {
    if (row.section == section && row.key == key) return &row;
  }
  return nullptr;
}

// A section exists only through its keys: it is known when any row names it.
bool IsSection(std::string_view section) {
  for (const SettingRow& row : kSettings) {
    if (row.section == section) return true;
  }
  return false;
}

}  // namespace

bool IsSetting(std::string_view section, std::string_view key) {
  return FindSetting(section, key) != nullptr;
}

std::vector<SettingName> SettingNames() {
  std::vector<SettingName> names;
  for (const SettingRow& row : kSettings) names.push_back({row.section, row.key});
  return names;
}

Status ApplySetting(const SettingChange& change, ServiceSettings& settings) {
  const SettingRow* row = FindSetting(change.section, change.key);
  // The same message the file parser gives, without a line number.
  if (!row) return Fail("unknown setting " + Quoted(change.key) + " in [" + change.section + "]");
  return row->read(change.value, settings);
}

Result<FetchSettings> LoadFetchSettings(const ServiceSettings& settings) {
  FetchSettings fetch = settings.fetch;
  // The proxy list file is read only here, not while the settings are parsed. Without a
  // proxy_list, the fetch settings go back unchanged.
  if (settings.proxyList) {
    Result<std::vector<ProxyAddress>> proxies = ReadProxyList(*settings.proxyList);
    if (!proxies) return Fail("proxy list " + proxies.reason());
    fetch.proxies = std::move(*proxies);
  }
  return fetch;
}

bool IsKeywordHostName(std::string_view text) {
  // Only the bytes are checked, not the shape of the labels, so "a..b" or "-x" pass.
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsHostByte(c)) return false;
  }
  return true;
}

bool IsRankHostName(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return IsKeywordHostName(text);
  const std::string_view port = text.substr(colon + 1);
  // At most five digits, so "08080" is fine and "99999999999" is refused.
  const std::optional<std::int64_t> number = DecimalDigits(port, 5);
  // "host:0" and "host:70000" fail the range check. The part before the colon must also pass the
  // keyword-host rule.
  return number && *number >= 1 && *number <= kMaxPort && IsKeywordHostName(text.substr(0, colon));
}

Status CheckRankHost(std::string_view text) {
  if (IsRankHostName(text)) return {};
  return Fail(Quoted(text) +
              " is not a host name (letters, digits, dots, hyphens, an optional :port)");
}

Status CheckKeywordHost(std::string_view text) {
  if (IsKeywordHostName(text)) return {};
  return Fail(Quoted(text) + " is not a host name (letters, digits, dots, hyphens)");
}

std::string StoreToOpen(const StoreChoice& choice, const ServiceSettings& settings,
                        const std::function<const char*(const char*)>& getenv) {
  // The order of choice is: switched off, then a name the caller gave, then the file's path, then
  // the default built through getenv.
  if (choice.off) return "";
  if (choice.named) return *choice.named;
  return settings.storePath ? *settings.storePath : DefaultStorePath(getenv);
}

Result<ServiceSettings> ParseServiceSettings(std::string_view contents) {
  // A leading byte order mark is dropped, so the first line can still be a section header.
  contents = WithoutByteOrderMark(contents);
  ServiceSettings settings;
  std::optional<std::string_view> section;  // none before the first header
  int lineNumber = 0;
  while (!contents.empty()) {
    // The count runs before blank and comment lines are skipped, so reported numbers match the
    // file's own lines.
    ++lineNumber;
    const std::string_view line = TrimBlanks(TakeLine(contents));

    // Only a whole line can be a comment. A '#' after a value stays part of the value.
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (!line.ends_with(']')) return LineError(lineNumber, "section header without ']'");
      // The name between the brackets is trimmed, so "[ fetch ]" names the fetch section.
      section = TrimBlanks(line.substr(1, line.size() - 2));
      // Refused as an unknown key is: a misspelt section would otherwise
      // drop every setting under it unseen.
      if (!IsSection(*section)) {
        return LineError(lineNumber, "unknown section [" + Printable(*section) + "]");
      }
      continue;
    }
    // The line is split at the first '=', so a value may itself contain '='.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return LineError(lineNumber, Quoted(line) + " is neither a section, a setting nor a comment");
    }
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    const std::string_view value = TrimBlanks(line.substr(equals + 1));
    if (!section) return LineError(lineNumber, Quoted(key) + " comes before any [section]");
    const SettingRow* row = FindSetting(*section, key);
    if (!row) {
      return LineError(lineNumber,
                       "unknown setting " + Quoted(key) + " in [" + std::string(*section) + "]");
    }
    if (Status read = row->read(value, settings); !read) {
      return LineError(lineNumber, std::string(key) + " " + read.reason());
    }
  }
  return settings;
}

Result<ServiceSettings> ReadServiceSettings(const std::string& path) {
  // An empty path means no settings file: the defaults, with nothing read.
  if (path.empty()) return ServiceSettings{};
  const Result<std::optional<std::string>> contents = ReadSmallTextFile(path);
  if (!contents) return contents.failure();
  // When the read gives no contents, the defaults stand.
  if (!*contents) return ServiceSettings{};
  Result<ServiceSettings> settings = ParseServiceSettings(**contents);
  // The path goes before a reason that already starts with the line number.
  if (!settings) return Fail(path + ": " + settings.reason());
  // Files the settings name are found beside the settings file, whatever
  // folder a program was started in; an empty store path stays empty (off),
  // and a store named as a database address is no file, nor made one here.
  const std::filesystem::path folder = Utf8Path(path).parent_path();
  const auto fromFolder = [&folder](std::optional<std::string>& name) {
    if (name && !name->empty() && Utf8Path(*name).is_relative()) {
      name = Utf8Name(folder / Utf8Path(*name));
    }
  };
  // A proxy list naming "://" is taken as an address, not a file, and is kept as written.
  if (settings->proxyList && settings->proxyList->find("://") == std::string::npos) {
    fromFolder(settings->proxyList);
  }
  if (settings->storePath) {
    const Result<StoreEngine> engine = ClassifyStoreName(*settings->storePath);
    // Only a store name classified as a file is resolved beside the settings file. A name that
    // fails to classify is left as written.
    if (engine && *engine == StoreEngine::kFile) fromFolder(settings->storePath);
  }
  return settings;
}
