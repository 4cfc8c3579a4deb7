#include "web/curl_transfer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

#include "text/ascii_case.h"
#include "text/text_lines.h"
#include "web/waiting.h"

namespace {

using Clock = std::chrono::steady_clock;
using MultiHandle = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;

// The waiting routine runs this often; half the longest gap the window may
// see, so that a slow routine or a late wake-up still keeps within it.
constexpr auto kWaitingInterval = std::chrono::milliseconds(10);
// With no routine there is nothing to wake up for: libcurl's own timers
// shorten the wait whenever a time-out or retry is due.
constexpr int kIdleWaitMs = 1000;

// Keeps the easy handle in the multi handle for one scope. libcurl wants it
// taken out again before either handle is cleaned up, which must also happen
// when the waiting routine throws.
class Attachment {
 public:
  Attachment(CURLM* multi, CURL* easy)
      : multi_(multi), easy_(easy), ok_(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
  ~Attachment() {
    if (ok_) curl_multi_remove_handle(multi_, easy_);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
  bool ok() const { return ok_; }

 private:
  CURLM* multi_;
  CURL* easy_;
  bool ok_;
};

// The result of the transfer once the multi handle reports it done.
std::optional<CURLcode> Finished(CURLM* multi) {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE) return message->data.result;
  }
  return std::nullopt;
}

// Milliseconds from now until `when`, rounded up so that a wait never wakes
// just before it is due, and never negative.
int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

void SetUpCurl() {
  // Once per process, never cleaned up: this libcurl is built thread-safe, and
  // requests may run until the process ends.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
}

CURLcode RunAlone(CurlTransfer& transfer) {
  MultiHandle multi(curl_multi_init(), curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  const Attachment attachment(multi.get(), transfer.easy.get());
  if (!attachment.ok()) return CURLE_OUT_OF_MEMORY;

  Clock::time_point nextCall = Clock::now() + kWaitingInterval;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    if (const std::optional<CURLcode> result = Finished(multi.get())) return *result;
    const int waitMs = InstalledWaitingRoutine() ? MillisecondsUntil(nextCall) : kIdleWaitMs;
    if (curl_multi_poll(multi.get(), nullptr, 0, waitMs, nullptr) != CURLM_OK) {
      return CURLE_OUT_OF_MEMORY;
    }
    // Read again: a routine may have been installed or removed meanwhile.
    const WaitingRoutine routine = InstalledWaitingRoutine();
    if (routine && Clock::now() >= nextCall) {
      // Counted from the start of the call, so a routine that takes long is
      // called again right after the next short wait.
      nextCall = Clock::now() + kWaitingInterval;
      routine();
    }
  }
}

std::string FailureReason(const CurlTransfer& transfer, CURLcode result) {
  if (transfer.errorText[0] != '\0') return transfer.errorText;
  return curl_easy_strerror(result);
}

TransferFailure FailureKind(CURLcode result) {
  switch (result) {
    case CURLE_OK:
      return TransferFailure::kNone;
    case CURLE_OPERATION_TIMEDOUT:
      return TransferFailure::kTimedOut;
    case CURLE_COULDNT_CONNECT:
      return TransferFailure::kConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransferFailure::kResolve;
    case CURLE_SEND_ERROR:
      return TransferFailure::kSend;
    // A reset or a close mid-answer, and a connection closed before any
    // answer at all.
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
      return TransferFailure::kReceive;
    case CURLE_TOO_MANY_REDIRECTS:
      return TransferFailure::kTooManyRedirects;
    // The body callback refuses an over-size body with a write error.
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
      return TransferFailure::kTooLarge;
    default:
      return TransferFailure::kOther;
  }
}

std::string RetryAfterValue(const std::vector<std::string>& headerLines) {
  static constexpr std::string_view kName = "retry-after:";
  std::string value;
  for (const std::string& line : headerLines) {
    if (line.size() < kName.size()) continue;
    // Header names are ASCII tokens, so folding ASCII letters is enough.
    const bool matches = std::equal(kName.begin(), kName.end(), line.begin(),
                                    [](char a, char b) { return a == FoldAsciiLower(b); });
    if (!matches) continue;
    value = std::string(TrimBlanks(std::string_view(line).substr(kName.size())));
  }
  return value;
}
