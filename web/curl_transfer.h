// One libcurl transfer of a request: an easy handle together with everything
// it points at, and the way a single request runs it. Internal to web/: the
// request object (web/curl_request_object.h) configures transfers and the
// fetch pool (web/fetch_pool.h) runs many of them on one multi handle.
#ifndef RUZIDUZ_WEB_CURL_TRANSFER_H_
#define RUZIDUZ_WEB_CURL_TRANSFER_H_

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

#include "text/text.h"
#include "web/web_response.h"

// libcurl keeps pointers to the header list, the request body and the error
// buffer rather than copies, so they live here, beside the handle, for as long
// as the transfer runs. The object does not move once the handle points into it.
struct CurlTransfer {
  CurlTransfer() = default;
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy{nullptr, curl_easy_cleanup};
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers{nullptr, curl_slist_free_all};
  std::string requestBody;
  // libcurl's own account of a failure, when it gives one (CURLOPT_ERRORBUFFER).
  char errorText[CURL_ERROR_SIZE] = {};

  // The final response as it arrives: its body and its header lines without
  // the status line and without line ends.
  ByteSet body;
  std::vector<std::string> headerLines;
};

// libcurl's global set-up, done by the first caller; every user of libcurl in
// this layer calls it before its first handle.
void SetUpCurl();

// Runs the transfer alone on a multi handle of its own, so on a connection of
// its own that nothing reuses afterwards, and returns when it has ended. While
// it runs, the installed waiting routine (web/waiting.h) is called about every
// 10 ms. Gives libcurl's result; CURLE_OUT_OF_MEMORY when libcurl cannot set
// up or drive the multi handle.
CURLcode RunAlone(CurlTransfer& transfer);

// Why a transfer that ended with `result` failed: libcurl's error-buffer text
// when it wrote one (it names the host, port and time), else the general
// text of `result`.
std::string FailureReason(const CurlTransfer& transfer, CURLcode result);

// The kind of failure a transfer that ended with `result` had; kNone for
// CURLE_OK.
TransferFailure FailureKind(CURLcode result);

// The value of the last "Retry-After" line among header lines (the name in
// any case, without line ends), blanks trimmed; empty when there is none.
std::string RetryAfterValue(const std::vector<std::string>& headerLines);

#endif  // RUZIDUZ_WEB_CURL_TRANSFER_H_
