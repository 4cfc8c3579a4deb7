// What one HTTP request brought back, for callers that need to know why a
// request gave nothing (the batch command and the domain walk). The window's
// request routine, WebAccess, reports no failure and gives the body alone.
#ifndef RUZIDUZ_WEB_WEB_RESPONSE_H_
#define RUZIDUZ_WEB_WEB_RESPONSE_H_

#include <string>

#include "text/text.h"

struct WebResponse {
  // The final response's body, whatever its status; empty when the transfer
  // failed.
  ByteSet body;
  // The final response's HTTP status; 0 when no status line was read (a
  // transfer that failed before one), and also when the caller could not
  // learn it. A transfer cut off after its status line keeps that status:
  // failure is what says it failed.
  int status = 0;
  // libcurl's reason when the transfer failed ("Timeout was reached",
  // "Failure when receiving data from the peer"); empty otherwise.
  std::string failure;
};

#endif  // RUZIDUZ_WEB_WEB_RESPONSE_H_
