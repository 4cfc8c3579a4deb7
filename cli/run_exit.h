// How a harvest run of the batch command ends, decided from what happened to
// it: the exit code, what standard error is told, whether the line that
// resumes the run follows, whether the output goes in place, and how the
// store marks the run's end. Pure: it reads and writes nothing.
#ifndef RUZIDUZ_CLI_RUN_EXIT_H_
#define RUZIDUZ_CLI_RUN_EXIT_H_

#include <cstddef>

#include "store/harvest_store.h"

// What a run's end is decided on.
struct RunFacts {
  bool interrupted = false;  // the user interrupted the program
  bool storeLost = false;    // the store failed while the run went on
  bool setupFault = false;   // every try met the same set-up fault
  bool complete = false;     // every page was delivered
  bool readerGone = false;   // the reader of standard output has gone
  bool writeFailed = false;  // the output could not be written or put in place
  bool endLost = false;      // the store failed as it marked the run's end
  std::size_t failedPages = 0;
};

// Whether the output is put in place: not after an interruption, a lost
// store or a set-up fault, which end the run with neither 0 nor 1.
bool OutputGoesInPlace(const RunFacts& facts);

// How the store marks the run's end: finished only when every page was read
// and the output is in place, walked when every page was tried, else
// stopped. A run killed before its output is in place is still there to
// resume.
RunEnd EndToRecord(const RunFacts& facts);

enum class RunMessage { kNone, kStoreFailure, kSetupHint, kWriteFailure };

struct RunExit {
  int code = 0;
  RunMessage message = RunMessage::kNone;
  // The line that resumes the run follows, where the store has the run.
  bool resumable = false;
  bool operator==(const RunExit&) const = default;
};

// The first of: interrupted (130), the store lost (2), a set-up fault (2),
// the reader gone (2, nothing to say or resume: the reader chose to stop),
// the output not written (2), the end not recorded (2), failed pages (1);
// else 0.
RunExit DecideRunExit(const RunFacts& facts);

#endif  // RUZIDUZ_CLI_RUN_EXIT_H_
