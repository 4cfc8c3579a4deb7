/*
 * Decides a harvest run's end from RunFacts alone; EndToRecord builds on OutputGoesInPlace, and
 * DecideRunExit checks the facts in a fixed order.
 */
#include "cli/run_exit.h"

#include "cli/batch_command.h"

bool OutputGoesInPlace(const RunFacts& facts) {
  return !facts.interrupted && !facts.storeLost && !facts.setupFault;
}

RunEnd EndToRecord(const RunFacts& facts) {
  if (!OutputGoesInPlace(facts) || !facts.complete || facts.readerGone || facts.writeFailed) {
    return RunEnd::kStopped;
  }
  // Complete, in place and written: kFinished when no page failed, else kWalked, so 3 failed pages
  // record kWalked.
  return facts.failedPages == 0 ? RunEnd::kFinished : RunEnd::kWalked;
}

RunExit DecideRunExit(const RunFacts& facts) {
  // The first matching fact wins: an interrupted run whose store also failed exits with
  // kExitInterrupted and no message.
  if (facts.interrupted) return {kExitInterrupted, RunMessage::kNone, true};
  if (facts.storeLost) return {kExitUsage, RunMessage::kStoreFailure, true};
  if (facts.setupFault) return {kExitUsage, RunMessage::kSetupHint, true};
  if (facts.readerGone) return {kExitUsage, RunMessage::kNone, false};
  if (facts.writeFailed) return {kExitUsage, RunMessage::kWriteFailure, true};
  if (facts.endLost) return {kExitUsage, RunMessage::kStoreFailure, true};
  if (facts.failedPages > 0) return {kExitSomeFailed, RunMessage::kNone, true};
  return {kExitAllRead, RunMessage::kNone, false};
}
