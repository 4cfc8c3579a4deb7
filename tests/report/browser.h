// Headless Chromium for the report tests: it opens a file as a user would,
// behind a logging stand-in for a proxy on loopback, so every request the
// page makes for the network is seen, and with its console written to
// standard error, so every script error is seen.
#ifndef RUZIDUZ_TESTS_REPORT_BROWSER_H_
#define RUZIDUZ_TESTS_REPORT_BROWSER_H_

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"

struct BrowserResult {
  CliResult process;  // out: the DOM with --dump-dom
  // Requests that reached the proxy, the browser's own background requests
  // to its vendor's hosts left out: their request lines.
  std::vector<std::string> requests;
  // The page's console messages, errors included.
  std::vector<std::string> console;
};

// Whether /usr/bin/chromium is there.
bool HaveBrowser();

// Opens url (file://...) with the given extra arguments (--dump-dom,
// --screenshot=...); profile: a folder the browser may fill.
BrowserResult OpenInBrowser(const std::string& url, const std::vector<std::string>& arguments,
                            const std::string& profile);

// file:// address of an absolute path, with an optional "#fragment",
// percent-encoded but for its '='.
std::string FileUrl(const std::string& path, const std::string& fragment = "");

#endif  // RUZIDUZ_TESTS_REPORT_BROWSER_H_
