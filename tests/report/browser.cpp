#include "tests/report/browser.h"

#include <cctype>
#include <filesystem>

#include "tests/web/loopback_responder.h"

namespace {

constexpr char kBrowser[] = "/usr/bin/chromium";

// Hosts the browser asks by itself (updates, time, safe browsing).
bool IsVendorRequest(const std::string& head) {
  const std::string line = head.substr(0, head.find("\r\n"));
  for (const char* host : {"google.com", "googleapis.com", "gstatic.com", "gvt1.com",
                           "googleusercontent.com", "chromium.org"}) {
    if (line.find(host) != std::string::npos) return true;
  }
  return false;
}

// Percent-encodes every byte but unreserved ones and those of keep.
std::string PercentEncoded(const std::string& text, const std::string& keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
        keep.find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

bool HaveBrowser() { return std::filesystem::exists(kBrowser); }

std::string FileUrl(const std::string& path, const std::string& fragment) {
  return "file://" + PercentEncoded(path, "/") +
         (fragment.empty() ? "" : "#" + PercentEncoded(fragment, "="));
}

BrowserResult OpenInBrowser(const std::string& url, const std::vector<std::string>& arguments,
                            const std::string& profile) {
  LoopbackResponder proxy(
      "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  CliCall call;
  call.program = kBrowser;
  call.args = {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
               "--proxy-server=http://127.0.0.1:" + std::to_string(proxy.port()),
               // Loopback too goes through the proxy.
               "--proxy-bypass-list=<-loopback>", "--virtual-time-budget=5000"};
  call.args.insert(call.args.end(), arguments.begin(), arguments.end());
  call.args.push_back(url);
  call.environment["HOME"] = profile;
  BrowserResult result;
  result.process = RunCli(call);
  for (const std::string& raw : proxy.Requests()) {
    const std::string head = RequestHead(raw);
    // A connection Chromium opens ahead and closes unused asks for nothing.
    if (head.empty()) continue;
    if (!IsVendorRequest(head)) result.requests.push_back(head.substr(0, head.find("\r\n")));
  }
  std::size_t start = 0;
  const std::string& err = result.process.err;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.find(":CONSOLE") != std::string::npos) result.console.push_back(line);
    start = end + 1;
  }
  return result;
}
