// Which failures of a try are retried, and which end the page.
#include "harvest/fetch_failure.h"

#include <gtest/gtest.h>

#include "tests/harvest/fetch_test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ClassifyTry, EachFailureRetriedOrNot) {
  static const struct {
    const char* name;
    WebResponse response;
    TryOutcome outcome;
  } cases[] = {
      {"200", Answer(200), TryOutcome::kDone},
      {"302 not followed", Answer(302), TryOutcome::kDone},
      {"404", Answer(404), TryOutcome::kFinal},
      {"403", Answer(403), TryOutcome::kFinal},
      {"408", Answer(408), TryOutcome::kRetried},
      {"429", Answer(429), TryOutcome::kRetried},
      {"500", Answer(500), TryOutcome::kRetried},
      {"501", Answer(501), TryOutcome::kFinal},
      {"502", Answer(502), TryOutcome::kRetried},
      {"503", Answer(503), TryOutcome::kRetried},
      {"504", Answer(504), TryOutcome::kRetried},
      {"505", Answer(505), TryOutcome::kFinal},
      {"time-out", Failed(TransferFailure::kTimedOut), TryOutcome::kRetried},
      {"connection refused", Failed(TransferFailure::kConnect), TryOutcome::kRetried},
      {"send error", Failed(TransferFailure::kSend), TryOutcome::kRetried},
      {"reset", Failed(TransferFailure::kReceive), TryOutcome::kRetried},
      {"too many redirects", Failed(TransferFailure::kTooManyRedirects), TryOutcome::kFinal},
      {"over-size body", Failed(TransferFailure::kTooLarge), TryOutcome::kFinal},
      {"not sent", Failed(TransferFailure::kNotSent), TryOutcome::kFinal},
      {"unresolvable name", Failed(TransferFailure::kResolve), TryOutcome::kFinal},
      {"other transfer failure", Failed(TransferFailure::kOther), TryOutcome::kFinal},
      {"proxy login refused", Answer(407), TryOutcome::kFinal},
      // A status read before the transfer broke does not make it a page.
      {"500 then reset",
       [] {
         WebResponse r = Failed(TransferFailure::kReceive);
         r.status = 500;
         return r;
       }(),
       TryOutcome::kRetried},
      // A body that is not UTF-8 comes with a 200: the page is read (and
      // fails there), never asked for again.
      {"200 with a body that is not UTF-8",
       [] {
         WebResponse r = Answer(200);
         r.body = {0xFF, 0xFE};
         return r;
       }(),
       TryOutcome::kDone},
      {"failure text with no kind", Failed(TransferFailure::kNone), TryOutcome::kFinal},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyTry(c.response), c.outcome) << c.name;
  EXPECT_TRUE(IsRefusal(Answer(429)));
  EXPECT_TRUE(IsRefusal(Answer(503)));
  EXPECT_FALSE(IsRefusal(Answer(500)));
}

}  // namespace
