#include "harvest/service_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "harvest/fetch_policy.h"
#include "text/ascii_case.h"
#include "text/text_lines.h"

namespace {

constexpr std::string_view kSection = "service";
constexpr std::string_view kFetchSection = "fetch";
constexpr std::string_view kRankHostKey = "rank_host";
constexpr std::string_view kKeywordHostKey = "keyword_host";
constexpr std::string_view kStoreSection = "store";
constexpr std::string_view kStorePathKey = "path";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr int kMaxPort = 65535;

// ASCII alone: isalnum() would follow the locale and could let a Latin-1
// letter through.
bool IsHostByte(char c) { return IsAsciiLetterOrDigit(c) || c == '.' || c == '-'; }

// A value as it stands in a message: printable ASCII as is, every other byte
// as \xHH, so a message stays one readable line whatever the file holds.
std::string Quoted(std::string_view value) {
  std::string quoted = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      quoted += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    }
  }
  return quoted + "\"";
}

Failure LineError(int line, const std::string& what) {
  return Fail("line " + std::to_string(line) + ": " + what);
}

// One line of [fetch] into settings; the failure says why it is bad.
Status ReadFetchSetting(std::string_view key, std::string_view value, ServiceSettings& settings) {
  const auto refused = [key](const std::string& reason) {
    return Fail(std::string(key) + " " + reason);
  };
  if (key == "retries") {
    const Result<int> retries = ParseRetries(value);
    if (!retries) return refused(retries.reason());
    settings.retries = *retries;
  } else if (key == "retry_max_time") {
    const Result<int> seconds = ParseRetryMaxTime(value);
    if (!seconds) return refused(seconds.reason());
    settings.retryMaxTimeSeconds = *seconds;
  } else if (key == "rate") {
    const Result<double> rate = ParseRate(value);
    if (!rate) return refused(rate.reason());
    settings.rate = *rate;
  } else if (key == "proxy_list") {
    if (value.empty()) return refused("names no file");
    settings.proxyList = std::string(value);
  } else {
    return Fail("unknown setting " + Quoted(key) + " in [fetch]");
  }
  return Status();
}

// The variable's value when it names an absolute folder, else "".
std::string AbsoluteFolder(const std::function<const char*(const char*)>& getenv,
                           const char* name) {
  const char* value = getenv(name);
  return value && value[0] == '/' ? value : "";
}

}  // namespace

ServiceHosts ServiceSettings::ApplyTo(ServiceHosts hosts) const {
  if (rankHost) hosts.rankHost = *rankHost;
  if (keywordHost) hosts.keywordHost = *keywordHost;
  return hosts;
}

bool IsKeywordHostName(std::string_view text) {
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
  // from_chars alone would take a sign or stop early; digits only, and at
  // most five of them, so "08080" is fine and "99999999999" cannot overflow.
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), IsAsciiDigit)) return false;
  int number = 0;
  std::from_chars(port.data(), port.data() + port.size(), number);
  return number >= 1 && number <= kMaxPort && IsKeywordHostName(text.substr(0, colon));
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

std::string StorePath(const ServiceSettings& settings,
                      const std::function<const char*(const char*)>& getenv) {
  return settings.storePath ? *settings.storePath : DefaultStorePath(getenv);
}

Result<ServiceSettings> ParseServiceSettings(std::string_view contents) {
  if (contents.starts_with(kByteOrderMark)) contents.remove_prefix(kByteOrderMark.size());
  ServiceSettings settings;
  std::optional<std::string_view> section;  // none before the first header
  int lineNumber = 0;
  while (!contents.empty()) {
    ++lineNumber;
    const std::string_view line = TrimBlanks(TakeLine(contents));

    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (!line.ends_with(']')) return LineError(lineNumber, "section header without ']'");
      section = TrimBlanks(line.substr(1, line.size() - 2));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return LineError(lineNumber, Quoted(line) + " is neither a section, a setting nor a comment");
    }
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    const std::string_view value = TrimBlanks(line.substr(equals + 1));
    if (!section) return LineError(lineNumber, Quoted(key) + " comes before any [section]");
    if (*section == kFetchSection) {
      if (Status read = ReadFetchSetting(key, value, settings); !read) {
        return LineError(lineNumber, read.reason());
      }
      continue;
    }
    if (*section == kStoreSection) {
      if (key != kStorePathKey) {
        return LineError(lineNumber, "unknown setting " + Quoted(key) + " in [store]");
      }
      settings.storePath = std::string(value);
      continue;
    }
    if (*section != kSection) continue;
    if (key == kRankHostKey) {
      if (Status host = CheckRankHost(value); !host) {
        return LineError(lineNumber, "rank_host " + host.reason());
      }
      settings.rankHost = Text(value);
    } else if (key == kKeywordHostKey) {
      if (Status host = CheckKeywordHost(value); !host) {
        return LineError(lineNumber, "keyword_host " + host.reason());
      }
      settings.keywordHost = Text(value);
    } else {
      return LineError(lineNumber, "unknown setting " + Quoted(key) + " in [service]");
    }
  }
  return settings;
}

Result<ServiceSettings> ReadServiceSettings(const std::string& path) {
  if (path.empty()) return ServiceSettings{};
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return ServiceSettings{};
  const auto unreadable = [&](const std::string& why) { return Fail(path + ": " + why); };
  if (error) return unreadable(error.message());
  if (std::filesystem::is_directory(status)) return unreadable("is a folder");

  std::ifstream in(path, std::ios::binary);
  std::string contents;
  if (in) {
    // One byte past the limit tells a file of exactly 1 MiB from a larger one.
    contents.resize(kMaxFileBytes + 1);
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (!in && !in.eof()) return unreadable("cannot be read");
  if (contents.size() > kMaxFileBytes) return unreadable("is larger than 1 MiB");

  Result<ServiceSettings> settings = ParseServiceSettings(contents);
  if (!settings) return unreadable(settings.reason());
  // Files the settings name are found beside the settings file, whatever
  // folder a program was started in; an empty store path stays empty (off),
  // and a store named by a URI (postgresql://...) is no file.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (std::optional<std::string>* named : {&settings->proxyList, &settings->storePath}) {
    std::optional<std::string>& name = *named;
    if (name && !name->empty() && !name->starts_with('/') &&
        name->find("://") == std::string::npos) {
      name = (folder / *name).string();
    }
  }
  return settings;
}
