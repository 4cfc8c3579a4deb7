/*
 * Judges one response by its transfer failure kind first, then by a bare failure text, then by its
 * HTTP status.
 */
#include "harvest/fetch_failure.h"

TryOutcome ClassifyTry(const WebResponse& response) {
  switch (response.failureKind) {
    case TransferFailure::kNone:
      break;
    case TransferFailure::kTimedOut:
    case TransferFailure::kConnect:
    case TransferFailure::kSend:
    case TransferFailure::kReceive:
      return TryOutcome::kRetried;
    case TransferFailure::kResolve:
    case TransferFailure::kTooManyRedirects:
    case TransferFailure::kTooLarge:
    case TransferFailure::kNotSent:
    case TransferFailure::kOther:
      return TryOutcome::kFinal;
  }
  // A failure text without a kind comes from a caller that cannot tell why:
  // it is not known to pass.
  if (!response.failure.empty()) return TryOutcome::kFinal;
  switch (response.status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
      return TryOutcome::kRetried;
    default:
      // Every other status below 400, 3xx included, is a page to read; 404, 410 and the like are
      // final.
      return response.status >= 400 ? TryOutcome::kFinal : TryOutcome::kDone;
  }
}

bool IsRefusal(const WebResponse& response) {
  // Only a completed transfer with no failure text counts, so a 503 carried alongside a failure
  // text is no refusal.
  return response.failureKind == TransferFailure::kNone && response.failure.empty() &&
         (response.status == 429 || response.status == 503);
}

SetupFault SetupFaultOf(const WebResponse& response) {
  switch (response.failureKind) {
    case TransferFailure::kResolve:
      return SetupFault::kNotResolved;
    case TransferFailure::kConnect:
      return SetupFault::kRefused;
    case TransferFailure::kNone:
      // A 407 counts only without a failure text; time-outs and the other kinds fall to default.
      return response.failure.empty() && response.status == 407 ? SetupFault::kProxyLogin
                                                                : SetupFault::kNone;
    default:
      return SetupFault::kNone;
  }
}
