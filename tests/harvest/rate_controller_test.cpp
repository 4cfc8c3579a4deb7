// The adaptive pace: the cap, settling under a limit, refusals and pauses.
#include "harvest/rate_controller.h"

#include <gtest/gtest.h>

#include "tests/harvest/fetch_test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RateController, CapHoldsStartsApart) {
  RateController pace(4);  // one start every 250 ms
  EXPECT_EQ(pace.NextStart(At(milliseconds(0))), At(milliseconds(0)));
  pace.OnStart(At(milliseconds(0)));
  EXPECT_EQ(pace.NextStart(At(milliseconds(10))), At(milliseconds(250)));
  pace.OnStart(At(milliseconds(250)));
  // Steady successes never raise the pace over the cap.
  for (int i = 0; i < 100; ++i) pace.OnAccepted(At(milliseconds(300 + 100 * i)));
  EXPECT_DOUBLE_EQ(pace.Rate(), 4);
}

// Drives pace against a service that accepts `limit` starts a second (a
// token bucket with a burst of limit / 10, full at `from`), starting as fast
// as the pace allows from `from` for `span`; gives the starts and the
// refusals.
struct Drive {
  int starts = 0;
  int refusals = 0;
  double finalRate = 0;
};

Drive DriveAgainstLimit(RateController& pace, double limit, FetchClock::time_point from,
                        milliseconds span) {
  const double burst = std::max(1.0, limit / 10);
  double tokens = burst;
  FetchClock::time_point now = from;
  FetchClock::time_point last = now;
  Drive drive;
  const FetchClock::time_point end = now + span;
  while (now < end) {
    now = std::max(now + milliseconds(1), pace.NextStart(now));
    tokens = std::min(burst, tokens + limit * std::chrono::duration<double>(now - last).count());
    last = now;
    pace.OnStart(now);
    ++drive.starts;
    if (tokens >= 1) {
      tokens -= 1;
      pace.OnAccepted(now);
    } else {
      ++drive.refusals;
      pace.OnRefusal(now, now);
      pace.PauseUntil(now + seconds(1));
    }
  }
  drive.finalRate = pace.Rate();
  return drive;
}

TEST(RateController, SettlesJustUnderTheLimit) {
  for (const double limit : {10.0, 50.0, 400.0}) {
    RateController pace(0);
    const Drive drive = DriveAgainstLimit(pace, limit, At(milliseconds(0)), seconds(60));
    EXPECT_GT(drive.finalRate, 0.7 * limit) << "limit " << limit;
    EXPECT_LE(drive.finalRate, 1.1 * limit) << "limit " << limit;
    // Refused under 5% of the starts. Each refusal costs a second's pause,
    // which a low limit feels most: at 10 a second about two thirds of the
    // limit's requests get through over the minute, start-up included.
    EXPECT_LT(drive.refusals, drive.starts / 20 + 2) << "limit " << limit;
    EXPECT_GT(drive.starts - drive.refusals, 0.6 * limit * 60) << "limit " << limit;
  }
}

// Eight requests started at once against a limit of 50 a second with a
// burst of five: five are accepted and three refused, and the answers are
// read in any order. However many acceptances are read before the first
// refusal, the pace must find the limit, not settle at a fraction of it.
TEST(RateController, OpeningBurstReadInAnyOrderFindsTheLimit) {
  constexpr double kLimit = 50;
  constexpr int kSeconds = 30;
  for (const int acceptedFirst : {0, 1, 2, 3, 4, 5}) {
    RateController pace(0);
    for (int i = 0; i < 8; ++i) pace.OnStart(At(milliseconds(0)));
    for (int i = 0; i < acceptedFirst; ++i) pace.OnAccepted(At(milliseconds(2)));
    pace.OnRefusal(At(milliseconds(3)), At(milliseconds(0)));
    for (int i = acceptedFirst; i < 5; ++i) pace.OnAccepted(At(milliseconds(4)));
    for (int i = 0; i < 2; ++i) pace.OnRefusal(At(milliseconds(5)), At(milliseconds(0)));
    pace.PauseUntil(At(milliseconds(1003)));
    const Drive drive = DriveAgainstLimit(pace, kLimit, At(milliseconds(1003)), seconds(kSeconds));
    EXPECT_GT(drive.finalRate, 0.8 * kLimit) << acceptedFirst << " accepted before the refusal";
    EXPECT_LE(drive.finalRate, 1.1 * kLimit) << acceptedFirst << " accepted before the refusal";
    EXPECT_GT(drive.starts - drive.refusals, 0.75 * kLimit * kSeconds)
        << acceptedFirst << " accepted before the refusal";
  }
}

// A limit's burst answered at once makes the first refusal overrate the
// limit (six in the first tenth of a second: 60 a second against 50). The
// way back must not climb into refusal after refusal, each a second's pause.
TEST(RateController, AnOverratedFirstCutIsNotClimbedIntoAgain) {
  RateController pace(0);
  for (int i = 0; i < 6; ++i) {
    pace.OnStart(At(milliseconds(i)));
    pace.OnAccepted(At(milliseconds(i)));
  }
  pace.OnStart(At(milliseconds(6)));
  pace.OnRefusal(At(milliseconds(6)), At(milliseconds(6)));
  pace.PauseUntil(At(seconds(1)));
  const Drive drive = DriveAgainstLimit(pace, 50, At(seconds(1)), seconds(20));
  EXPECT_LE(drive.refusals, 2);
  EXPECT_GT(drive.starts - drive.refusals, 0.9 * 50 * 20);
}

// An opening whose answers came in slowly reads the limit low: three of a
// limit's six were in when the burst was refused. The pace must climb to
// the limit, not creep towards it from the low reading (which kept it
// under 60% of the limit for the whole run).
TEST(RateController, AnUnderratedOpeningCutClimbsToTheLimit) {
  constexpr double kLimit = 50;
  constexpr int kSeconds = 20;
  RateController pace(0);
  for (int i = 0; i < 8; ++i) pace.OnStart(At(milliseconds(0)));
  for (int i = 0; i < 3; ++i) pace.OnAccepted(At(milliseconds(2)));
  for (int i = 0; i < 5; ++i) pace.OnRefusal(At(milliseconds(3)), At(milliseconds(0)));
  pace.PauseUntil(At(milliseconds(1003)));
  const Drive drive = DriveAgainstLimit(pace, kLimit, At(milliseconds(1003)), seconds(kSeconds));
  EXPECT_GT(drive.finalRate, 0.85 * kLimit);
  EXPECT_LE(drive.finalRate, 1.1 * kLimit);
  EXPECT_GT(drive.starts - drive.refusals, 0.7 * kLimit * kSeconds);
  EXPECT_LE(drive.refusals, 3);
}

// Against a low limit whose allowance holds one request, an opening of four
// gets one answer: the cut overrates the limit, and each answer after a
// pause is only the allowance refilled. The pace must come down in few
// refusals, not a tenth at a time with a second's pause each, and then
// rise slowly enough for a limit of one a second.
TEST(RateController, ALowLimitIsFoundInFewPauses) {
  constexpr int kSeconds = 30;
  for (const double limit : {1.0, 5.0}) {
    RateController pace(0);
    for (int i = 0; i < 4; ++i) pace.OnStart(At(milliseconds(0)));
    pace.OnAccepted(At(milliseconds(1)));
    for (int i = 0; i < 3; ++i) pace.OnRefusal(At(milliseconds(2)), At(milliseconds(0)));
    pace.PauseUntil(At(milliseconds(1002)));
    const Drive drive = DriveAgainstLimit(pace, limit, At(milliseconds(1002)), seconds(kSeconds));
    EXPECT_LE(drive.refusals, 6) << "limit " << limit;
    EXPECT_GT(drive.starts - drive.refusals, 0.7 * limit * kSeconds) << "limit " << limit;
  }
}

// A pace cut in an opening burst of `accepted` answers: 9 * accepted a
// second, and still probing.
RateController OpeningCut(int accepted) {
  RateController pace(0);
  for (int i = 0; i < accepted; ++i) {
    pace.OnStart(At(milliseconds(0)));
    pace.OnAccepted(At(milliseconds(0)));
  }
  pace.OnStart(At(milliseconds(1)));
  pace.OnRefusal(At(milliseconds(1)), At(milliseconds(1)));
  return pace;
}

TEST(RateController, LearnsASlowerOrSurerPace) {
  static const struct {
    const char* name;
    RateController learner;
    RateController from;
    double rate;
  } kCases[] = {
      {"a free pace learns a cut", RateController(0), OpeningCut(6), 54},
      {"a probing pace learns a slower sure one", OpeningCut(6), RateController(45), 45},
      {"a probing pace learns a faster sure one", OpeningCut(5), RateController(50), 50},
      {"a sure pace keeps itself over a faster probing one", RateController(45), OpeningCut(6), 45},
      {"a probing pace keeps itself over a faster probing one", OpeningCut(5), OpeningCut(6), 45},
      {"the ceiling holds over a faster pace", RateController(30), OpeningCut(6), 30},
      {"a ceiling learns a slower pace", RateController(60), OpeningCut(6), 54},
      {"nothing is learnt from a free pace", OpeningCut(5), RateController(0), 45},
  };
  for (const auto& c : kCases) {
    RateController learner = c.learner;
    learner.Learn(c.from, At(milliseconds(10)));
    EXPECT_DOUBLE_EQ(learner.Rate(), c.rate) << c.name;
  }
}

// A client running faster than the pace it learns has emptied the
// service's allowance: its refusals in the second after cut nothing more.
// One that never started has a full allowance, and a refusal tells.
TEST(RateController, ALearntCutHoldsWhileTheAllowanceFills) {
  static const struct {
    const char* name;
    bool startedBefore;
    int refusedStartMs;  // after learning
    bool cuts;
  } kCases[] = {
      {"running, refused within the second", true, 500, false},
      {"running, refused after the second", true, 1100, true},
      {"never started, refused at once", false, 0, true},
  };
  for (const auto& c : kCases) {
    RateController learner(0);
    if (c.startedBefore) learner.OnStart(At(milliseconds(0)));
    learner.Learn(OpeningCut(6), At(milliseconds(10)));
    const FetchClock::time_point started = At(milliseconds(10 + c.refusedStartMs));
    learner.OnStart(started);
    EXPECT_EQ(learner.OnRefusal(started + milliseconds(2), started), c.cuts) << c.name;
    EXPECT_EQ(learner.Rate() < 54, c.cuts) << c.name;
  }
}

TEST(RateController, RefusalsOfEarlierStartsCutOnce) {
  RateController pace(100);
  for (int i = 0; i < 10; ++i) pace.OnStart(At(milliseconds(10 * i)));
  pace.OnRefusal(At(milliseconds(100)), At(milliseconds(90)));
  const double cut = pace.Rate();
  EXPECT_LT(cut, 100);
  // The other requests in flight at the cut were started before it.
  for (int i = 0; i < 5; ++i) pace.OnRefusal(At(milliseconds(101 + i)), At(milliseconds(80)));
  EXPECT_DOUBLE_EQ(pace.Rate(), cut);
}

TEST(RateController, PauseHoldsEveryStart) {
  RateController pace(0);
  pace.PauseUntil(At(seconds(5)));
  pace.PauseUntil(At(seconds(2)));  // an earlier end does not shorten it
  EXPECT_EQ(pace.NextStart(At(milliseconds(0))), At(seconds(5)));
  EXPECT_EQ(pace.NextStart(At(seconds(6))), At(seconds(6)));
}

// Scripted answers for a fake network: the n-th try of each address gets

}  // namespace
