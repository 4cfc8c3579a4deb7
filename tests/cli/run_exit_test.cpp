// How a harvest run ends, from what happened to it: each row is one run's
// facts, and what must come of them. The first of several faults decides.
#include "cli/run_exit.h"

#include <gtest/gtest.h>

#include <ostream>

#include "cli/batch_command.h"

// Found by the test's printer in RunMessage's own namespace.
static std::ostream& operator<<(std::ostream& out, RunMessage message) {
  // Each RunMessage value gets a readable name, so a failing EXPECT_EQ on exit.message prints
  // "store failure" rather than a number. A value outside the four cases falls through to the bare
  // return below and prints nothing.
  switch (message) {
    case RunMessage::kNone:
      return out << "no message";
    case RunMessage::kStoreFailure:
      return out << "store failure";
    case RunMessage::kSetupHint:
      return out << "set-up hint";
    case RunMessage::kWriteFailure:
      return out << "write failure";
  }
  return out;
}

namespace {

// A run that went well: every page delivered, nothing failed.
RunFacts Finished() {
  // Only complete is set here. Every other fact keeps RunFacts' own default, and the "every page
  // read" row expects that to mean no fault at all.
  RunFacts facts;
  facts.complete = true;
  return facts;
}

// With starts from the finished baseline and lets a lambda set only the facts a row names, so each
// row differs from a clean run in just those facts.
template <typename Change>
RunFacts With(Change change) {
  RunFacts facts = Finished();
  change(facts);
  return facts;
}

// Rows that set two faults at once fix which fault wins. For example, storeLost plus setupFault
// expects kStoreFailure, not kSetupHint, and interrupted plus storeLost expects kNone, so an
// interruption hides the store's loss.
TEST(RunExitTest, TheFirstFaultDecides) {
  static const struct {
    const char* name;
    RunFacts facts;
    RunExit exit;
    bool outputInPlace;
    RunEnd end;
  } cases[] = {
      {"every page read",
       Finished(),
       {kExitAllRead, RunMessage::kNone, false},
       true,
       RunEnd::kFinished},
      {"some pages failed",
       With([](RunFacts& f) { f.failedPages = 2; }),
       {kExitSomeFailed, RunMessage::kNone, true},
       true,
       RunEnd::kWalked},
      {"interrupted",
       With([](RunFacts& f) { f.interrupted = true; }),
       {kExitInterrupted, RunMessage::kNone, true},
       false,
       RunEnd::kStopped},
      {"interrupted with the store lost says nothing of the store",
       With([](RunFacts& f) { f.interrupted = f.storeLost = f.endLost = true; }),
       {kExitInterrupted, RunMessage::kNone, true},
       false,
       RunEnd::kStopped},
      {"store lost during the run",
       With([](RunFacts& f) { f.storeLost = f.endLost = true; }),
       {kExitUsage, RunMessage::kStoreFailure, true},
       false,
       RunEnd::kStopped},
      {"store lost before a set-up fault",
       With([](RunFacts& f) { f.storeLost = f.endLost = f.setupFault = true; }),
       {kExitUsage, RunMessage::kStoreFailure, true},
       false,
       RunEnd::kStopped},
      {"set-up fault",
       With([](RunFacts& f) { f.setupFault = true; }),
       {kExitUsage, RunMessage::kSetupHint, true},
       false,
       RunEnd::kStopped},
      {"set-up fault before a failed write",
       With([](RunFacts& f) { f.setupFault = f.writeFailed = true; }),
       {kExitUsage, RunMessage::kSetupHint, true},
       false,
       RunEnd::kStopped},
      {"reader gone, with failed pages and the end lost",
       With([](RunFacts& f) {
         // Here the reader being gone outranks both the failed page and the lost end: the row
         // expects no message and a run that is not resumable.
         f.readerGone = f.endLost = true;
         f.failedPages = 1;
       }),
       {kExitUsage, RunMessage::kNone, false},
       true,
       RunEnd::kStopped},
      {"write failed",
       With([](RunFacts& f) { f.writeFailed = true; }),
       {kExitUsage, RunMessage::kWriteFailure, true},
       true,
       RunEnd::kStopped},
      {"write failed before the end lost",
       With([](RunFacts& f) { f.writeFailed = f.endLost = true; }),
       {kExitUsage, RunMessage::kWriteFailure, true},
       true,
       RunEnd::kStopped},
      {"the end lost",
       With([](RunFacts& f) { f.endLost = true; }),
       {kExitUsage, RunMessage::kStoreFailure, true},
       true,
       RunEnd::kFinished},
      {"the end lost before failed pages",
       With([](RunFacts& f) {
         // The message follows the lost end (store failure), while the recorded end still follows
         // the failed pages (kWalked).
         f.endLost = true;
         f.failedPages = 3;
       }),
       {kExitUsage, RunMessage::kStoreFailure, true},
       true,
       RunEnd::kWalked},
      {"not every page delivered",
       With([](RunFacts& f) { f.complete = false; }),
       {kExitAllRead, RunMessage::kNone, false},
       true,
       RunEnd::kStopped},
  };
  // All rows share the same EXPECT lines, so SCOPED_TRACE adds the row's name to each failure to
  // show which row broke.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const RunExit exit = DecideRunExit(row.facts);
    EXPECT_EQ(exit.code, row.exit.code);
    EXPECT_EQ(exit.message, row.exit.message);
    EXPECT_EQ(exit.resumable, row.exit.resumable);
    // Three decisions are checked against the same facts. For example, the interrupted rows expect
    // output not in place and kStopped, while "the end lost" keeps output in place and records
    // kFinished.
    EXPECT_EQ(OutputGoesInPlace(row.facts), row.outputInPlace);
    EXPECT_EQ(EndToRecord(row.facts), row.end);
  }
}

}  // namespace
