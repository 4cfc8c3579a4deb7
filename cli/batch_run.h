// One run of the batch command over a domain list it has read: the requests,
// the output in the chosen format, the failed pages on standard error, the
// progress line, and the exit code.
#ifndef RUZIDUZ_CLI_BATCH_RUN_H_
#define RUZIDUZ_CLI_BATCH_RUN_H_

#include <vector>

#include "cli/options.h"
#include "harvest/fetch_policy.h"
#include "harvest/service_hosts.h"

// Harvests domains and gives the exit code (kExitAllRead, kExitSomeFailed,
// kExitUsage when the output cannot be written, kExitInterrupted). With
// options.output, the file is replaced only when the run ends with 0 or 1.
// Every request goes through the fetch policy with fetch's settings.
int RunHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
               const std::vector<Text>& domains);

#endif  // RUZIDUZ_CLI_BATCH_RUN_H_
