// The proxy list file of the fetch policy: one proxy address a line,
//
//   http://HOST:PORT
//   http://USER:PASSWORD@HOST:PORT
//
// with "https://" also allowed, HOST a host name or IPv4 address (ASCII
// letters, digits, dots, hyphens), PORT 1 to 65535, and USER and PASSWORD
// any printable ASCII but ':', '@', '/' and blanks, or those written as %XX.
// Blank lines and lines starting with '#' are skipped; LF or CR LF ends a
// line. At least one proxy, at most 1,000.
//
// A password is a secret: no message of this module holds one, and
// RedactPasswords takes them out of any text. Pure functions apart from
// ReadProxyList, which reads the file; thread-safe.
#ifndef RUZIDUZ_HARVEST_PROXY_LIST_H_
#define RUZIDUZ_HARVEST_PROXY_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

struct ProxyAddress {
  std::string server;  // "http://HOST:PORT", as the request is given it
  std::string user;    // decoded; empty when the line has no login
  std::string password;

  // The address as it may be shown: "http://USER:***@HOST:PORT".
  std::string Shown() const;
};

// The proxies in file order. A bad line fails with its number and what is
// wrong, with any password in it hidden: `line 3: "ftp://p:***@h:1" is not
// http://[USER:PASSWORD@]HOST:PORT`.
Result<std::vector<ProxyAddress>> ParseProxyList(std::string_view contents);

// Reads and parses the file at path; the reason names the path. A file over
// 1 MiB is refused.
Result<std::vector<ProxyAddress>> ReadProxyList(const std::string& path);

// text with every occurrence of a proxy's password replaced by "***"; a
// short password may hide more than itself, which errs on the safe side.
std::string RedactPasswords(std::string text, const std::vector<ProxyAddress>& proxies);

#endif  // RUZIDUZ_HARVEST_PROXY_LIST_H_
