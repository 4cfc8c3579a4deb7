#include "harvest/proxy_list.h"

#include "files/small_text_file.h"
#include "harvest/service_settings.h"
#include "text/message_text.h"
#include "text/text_lines.h"

namespace {

constexpr std::size_t kMaxProxies = 1000;
constexpr char kHidden[] = "***";
constexpr char kForm[] = "http://[USER:PASSWORD@]HOST:PORT";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A login part decoded from %XX; nothing when it holds a byte it may not.
std::optional<std::string> DecodeLoginPart(std::string_view part) {
  std::string decoded;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '%') {
      if (i + 2 >= part.size()) return std::nullopt;
      const int high = HexValue(part[i + 1]);
      const int low = HexValue(part[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c > ' ' && c < 0x7F && c != ':' && c != '@' && c != '/') {
      decoded += c;
    } else {
      return std::nullopt;
    }
  }
  return decoded;
}

// The line with the part between "://" + user + ":" and the last '@' hidden,
// so a message can quote a bad line without its password.
std::string HideLogin(std::string_view line) {
  const std::size_t scheme = line.find("://");
  const std::size_t at = line.rfind('@');
  if (scheme == std::string_view::npos || at == std::string_view::npos || at < scheme) {
    return std::string(line);
  }
  const std::size_t colon = line.find(':', scheme + 3);
  if (colon == std::string_view::npos || colon > at) return std::string(line);
  return std::string(line.substr(0, colon + 1)) + kHidden + std::string(line.substr(at));
}

std::optional<ProxyAddress> ParseLine(std::string_view line) {
  std::string_view scheme;
  for (const std::string_view s : {"http://", "https://"}) {
    if (line.starts_with(s)) scheme = s;
  }
  if (scheme.empty()) return std::nullopt;
  std::string_view rest = line.substr(scheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  ProxyAddress proxy;
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view login = rest.substr(0, at);
    const std::size_t colon = login.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto user = DecodeLoginPart(login.substr(0, colon));
    const auto password = DecodeLoginPart(login.substr(colon + 1));
    if (!user || !password || user->empty()) return std::nullopt;
    proxy.user = *user;
    proxy.password = *password;
    rest = rest.substr(at + 1);
  }
  // HOST:PORT, the port required: a proxy has no default one worth guessing.
  if (rest.find(':') == std::string_view::npos || !IsRankHostName(rest)) return std::nullopt;
  proxy.server = std::string(scheme) + std::string(rest);
  return proxy;
}

}  // namespace

std::string ProxyAddress::Shown() const {
  if (user.empty()) return server;
  const std::size_t hostStart = server.find("://") + 3;
  return server.substr(0, hostStart) + user + ":" + kHidden + "@" + server.substr(hostStart);
}

Result<std::vector<ProxyAddress>> ParseProxyList(std::string_view contents) {
  contents = WithoutByteOrderMark(contents);
  std::vector<ProxyAddress> proxies;
  int lineNumber = 0;
  while (!contents.empty()) {
    ++lineNumber;
    std::string_view line = TakeLine(contents);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    std::optional<ProxyAddress> proxy = ParseLine(line);
    if (!proxy) {
      return Fail("line " + std::to_string(lineNumber) + ": \"" + Printable(HideLogin(line)) +
                  "\" is not " + kForm);
    }
    if (proxies.size() == kMaxProxies) {
      return Fail("line " + std::to_string(lineNumber) + ": more than " +
                  std::to_string(kMaxProxies) + " proxies");
    }
    proxies.push_back(std::move(*proxy));
  }
  if (proxies.empty()) return Fail("no proxy in the list");
  return proxies;
}

Result<std::vector<ProxyAddress>> ReadProxyList(const std::string& path) {
  const Result<std::optional<std::string>> contents = ReadSmallTextFile(path);
  if (!contents) return contents.failure();
  if (!*contents) return Fail(path + ": cannot be opened");
  Result<std::vector<ProxyAddress>> proxies = ParseProxyList(**contents);
  if (!proxies) return Fail(path + ": " + proxies.reason());
  return proxies;
}

std::string RedactPasswords(std::string text, const std::vector<ProxyAddress>& proxies) {
  for (const ProxyAddress& proxy : proxies) {
    const std::string& secret = proxy.password;
    if (secret.empty()) continue;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + sizeof kHidden - 1)) {
      text.replace(at, secret.size(), kHidden);
    }
  }
  return text;
}
