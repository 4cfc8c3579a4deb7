// One run of the batch command over a domain list it has read: the requests,
// the output in the chosen format, the failed pages on standard error, the
// progress line, and the exit code.
#ifndef RUZIDUZ_CLI_BATCH_RUN_H_
#define RUZIDUZ_CLI_BATCH_RUN_H_

#include <vector>

#include "cli/options.h"
#include "harvest/fetch_policy.h"
#include "harvest/service_hosts.h"
#include "run/run_recorder.h"

// The store's part in a run: where the run is recorded (none with the store
// off) and the command line that resumes it.
struct RunStore {
  RunRecorder* recorder = nullptr;
  std::string resumeCommand;
  // The run is shared (harvest --share): any program may join it, and the
  // output is read back from the store in list order.
  bool shared = false;
};

// Harvests domains and gives the exit code (kExitAllRead, kExitSomeFailed,
// kExitUsage when the output cannot be written or the store fails,
// kExitInterrupted). With options.output, the file is replaced only when the
// run ends with 0 or 1. Every request goes through the fetch policy with
// fetch's settings. Pages the recorder holds from an earlier attempt are
// taken instead of requested; every page read is recorded as it is read.
// A run that does not finish (exit 1, 130, or a failed store) ends with the
// line that resumes it on standard error.
int RunHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
               const std::vector<Text>& domains, const RunStore& store);

// Takes part in the shared run recorder holds, whose list is domains, with
// this program's fetch settings, until every domain of the run is done.
// Writes no output; gives kExitAllRead, kExitSomeFailed when pages of the
// run failed, kExitUsage when the store fails, or kExitInterrupted.
int JoinHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
                const std::vector<Text>& domains, RunRecorder& recorder);

#endif  // RUZIDUZ_CLI_BATCH_RUN_H_
