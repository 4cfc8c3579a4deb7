// Domain lines that try to lead a request elsewhere or to smuggle header
// lines into it, shared by the window's and the batch command's tests. Each
// must give a request to the rank host and no other, with no header line of
// its own, and leave the run going.
//
// The lines are UTF-8 (the batch command's input); the only non-ASCII one
// is 中文, whose GBK form the window takes.
#ifndef RUZIDUZ_TESTS_SUPPORT_HOSTILE_LINES_H_
#define RUZIDUZ_TESTS_SUPPORT_HOSTILE_LINES_H_

#include <algorithm>
#include <string>
#include <vector>

#include "text/text.h"
#include "tools/sample-service/service_process.h"

struct HostileLine {
  const char* name;
  std::string line;
};

inline std::vector<HostileLine> HostileLines() {
  std::string controls;
  for (char c = 0x01; c <= 0x1F; ++c) controls += c;  // no CR LF pair: 0x0D comes before 0x0E
  return {
      {"LF and a header inside", "x.test\nHost: evil.example"},
      {"CR and a header inside", "x.test\rX-Injected: 1"},
      {"blanks around", "  x.test  "},
      {"user info", "user:pw@evil.example"},
      {"fragment", "evil.example#x.test"},
      {"query", "x.test?host=evil.example"},
      {"dot segments", "../../../evil.example"},
      {"encoded zero byte", "x.test%00evil"},
      {"slashes", "x.test/../../evil.example/"},
      {"absolute address", "http://evil.example/"},
      {"non-ASCII", "\xE4\xB8\xAD\xE6\x96\x87.test"},
      {"100 KB line", std::string(100 * 1024, 'a')},
      {"control bytes", controls},
  };
}

// Why a logged request breaks the rule, or "" when it keeps it: the request
// line must ask the rank host through the proxy (absolute form), and every
// header line must be one the program sends.
inline std::string HostileRequestFault(const LoggedRequest& request) {
  static const std::string kRankPrefix = "http://rank.example.com/";
  std::string target = request.target;
  if (request.method == "<bad request>") {
    // Refused by the service (a 100 KB request line is too long): its first
    // raw line is the request line as it arrived.
    if (request.headers.empty()) return "bad request without lines";
    // The log splits every raw line at its first colon, the request line too.
    target = request.headers[0].first + ":" + request.headers[0].second;
    if (target.rfind("GET ", 0) != 0) return "request line: " + target.substr(0, 80);
    target = target.substr(4);
  } else if (request.method != "GET") {
    return "method " + request.method;
  }
  if (target.rfind(kRankPrefix, 0) != 0) return "target " + target.substr(0, 80);
  if (request.method == "<bad request>") return "";
  static const std::vector<Text> kSent = {"HOST",       "REFERER",          "ACCEPT",
                                          "USER-AGENT", "PROXY-CONNECTION", "CONNECTION"};
  for (const auto& [name, value] : request.headers) {
    if (std::find(kSent.begin(), kSent.end(), ToUpper(name)) == kSent.end()) {
      return "header " + name;
    }
  }
  return "";
}

#endif  // RUZIDUZ_TESTS_SUPPORT_HOSTILE_LINES_H_
