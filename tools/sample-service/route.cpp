/*
 * Maps a request target to a Route. RouteTarget strips the query, reduces an absolute-form target
 * to its path with AbsolutePath, and checks for the /baidu/ prefix. It then splits off the domain
 * and page and checks both. A domain listed in kFaultDomains is found at any page and carries its
 * fault; any other name is found when it is not reserved under .test and its page is within
 * PageCount.
 */
#include "tools/sample-service/route.h"

#include <charconv>

#include "text/ascii_case.h"
#include "tools/sample-service/sample_pages.h"
#include "tools/sample-service/service_addresses.h"

namespace {

// Fault domains and what they do; the tool's README tells the same.
constexpr struct {
  std::string_view domain;
  Fault fault;
} kFaultDomains[] = {
    {"hang.test", Fault::kHang},         {"reset.test", Fault::kReset},
    {"trickle.test", Fault::kTrickle},   {"huge.test", Fault::kHuge},
    {"badutf8.test", Fault::kBadUtf8},   {"nongbk.test", Fault::kNonGbk},
    {"unclosed.test", Fault::kUnclosed}, {"error500.test", Fault::kError500},
    {"redirect.test", Fault::kRedirect}, {"loop.test", Fault::kLoop},
    {"empty.test", Fault::kEmpty},       {"large.test", Fault::kLarge},
    {"busy.test", Fault::kBusy},
};

bool IsDomainText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c <= ' ' || c > '~' || c == '/') return false;
  return true;
}

// "N" with 1 <= N and no leading zero; 0 for anything else.
int PageNumber(std::string_view text) {
  // At most six digits keeps from_chars within int. Refusing a leading 0 rules out both "0" and
  // forms such as "07".
  if (text.empty() || text.size() > 6 || text[0] == '0') return 0;
  int n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Trailing non-digits, as in "3a", leave end short of the text and give 0.
  return error == std::errc() && end == text.data() + text.size() ? n : 0;
}

// The path of an absolute-form target on the rank host; "" for another host.
std::string_view AbsolutePath(std::string_view target) {
  constexpr std::string_view kScheme = "http://";
  if (!StartsWithIgnoringAsciiCase(target, kScheme)) return "";
  target.remove_prefix(kScheme.size());
  const std::size_t slash = target.find('/');
  std::string_view host = target.substr(0, slash);
  // Drops a :PORT from the host before comparing it.
  host = host.substr(0, host.find(':'));
  if (!EqualIgnoringAsciiCase(host, kServiceRankHost)) return "";
  return slash == std::string_view::npos ? "/" : target.substr(slash);
}

}  // namespace

Route RouteTarget(std::string_view target) {
  Route route;
  // Example: "/baidu/a.com/2/position/?x=1" gives the path "/baidu/a.com/2/position/".
  std::string_view path = target.substr(0, target.find('?'));
  // A path not starting with '/' is tried as absolute form. A foreign host gives an empty path,
  // which fails the prefix check below.
  if (path.empty() || path[0] != '/') path = AbsolutePath(path);
  constexpr std::string_view kBaidu = "/baidu/";
  if (path.substr(0, kBaidu.size()) != kBaidu) return route;
  // The path is kept as soon as the prefix matches, even when the route turns out not to be found.
  route.path = std::string(path);
  path.remove_prefix(kBaidu.size());

  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return route;
  const std::string_view domain = path.substr(0, slash);
  const std::string_view rest = path.substr(slash + 1);
  constexpr std::string_view kPosition = "/position/";
  int page = 0;
  // An empty rest means /baidu/DOMAIN/, which is page 1. Otherwise rest must be N followed by
  // /position/, so "2/position/" gives page 2. The strict size check refuses a bare "/position/",
  // whose N would be empty.
  if (rest.empty()) {
    page = 1;
  } else if (rest.size() > kPosition.size() &&
             rest.substr(rest.size() - kPosition.size()) == kPosition) {
    page = PageNumber(rest.substr(0, rest.size() - kPosition.size()));
  }
  // page stays 0 for any other shape, such as "/baidu/a.com/x".
  if (!IsDomainText(domain) || page < 1) return route;

  route.domain = std::string(domain);
  route.page = page;
  for (const auto& f : kFaultDomains)
    if (f.domain == domain) route.fault = f.fault;
  if (route.fault != Fault::kNone) {
    route.found = true;
    return route;
  }
  // Names under .test are kept for the fault domains, and for pages12.test
  // and the short domains, whose pages are normal ones.
  constexpr std::string_view kTest = ".test";
  const bool reserved = domain.size() >= kTest.size() &&
                        domain.substr(domain.size() - kTest.size()) == kTest &&
                        domain != "pages12.test" && !IsShortDomain(domain);
  // Example: pages12.test is found at page 12 but not at page 13, and foo.test is reserved and
  // never found.
  route.found = !reserved && page <= PageCount(domain);
  return route;
}
