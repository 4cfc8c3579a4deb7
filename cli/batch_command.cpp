#include "cli/batch_command.h"

#include "cli/batch_run.h"
#include "cli/domain_list.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "harvest/service_settings.h"
#include "text/held_converters.h"

namespace {

constexpr char kProgram[] = "ruziduz-cli";

// Exit 2 with the message; an empty one (standard output's reader has gone)
// says nothing.
int Refuse(const std::string& message) {
  if (!message.empty()) WriteStandardError(std::string(kProgram) + ": " + message + "\n");
  return kExitUsage;
}

// The hosts: each option, else the settings file, else the built-in name.
// A bad settings file is refused even where an option overrides it, so a
// broken file never goes unnoticed.
Result<ServiceHosts> ChooseHosts(const CliOptions& options) {
  const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings) return Fail("settings file " + settings.reason());
  ServiceHosts hosts = settings->ApplyTo(ServiceHosts{});
  if (options.rankHost) hosts.rankHost = *options.rankHost;
  if (options.keywordHost) hosts.keywordHost = *options.keywordHost;
  return hosts;
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& args) {
  // First of all, so that even a read of standard input can be interrupted
  // cleanly.
  InstallInterruptHandlers();

  const Result<CliOptions> parsed = ParseOptions(args);
  if (!parsed) return Refuse(parsed.reason() + "\nTry '" + kProgram + " --help'.");
  const CliOptions& options = *parsed;
  if (options.action == CliOptions::Action::kHelp) {
    const Status written = WriteStandardOutput(HelpText());
    return written ? kExitAllRead : Refuse(written.reason());
  }
  if (options.action == CliOptions::Action::kVersion) {
    const Status written =
        WriteStandardOutput(std::string(kProgram) + " " + RUZIDUZ_VERSION + "\n");
    return written ? kExitAllRead : Refuse(written.reason());
  }

  const Result<ServiceHosts> hosts = ChooseHosts(options);
  if (!hosts) return Refuse(hosts.reason());

  HoldConverters();
  Result<std::string> bytes = ReadWholeInput(options.input);
  if (!bytes) return Interrupted() ? kExitInterrupted : Refuse(bytes.reason());
  const Result<std::vector<Text>> domains = ParseDomainList(*bytes);
  if (!domains) {
    return Refuse((options.input == "-" ? "standard input" : options.input) + ": " +
                  domains.reason());
  }
  *bytes = std::string();  // the list is all that is needed from here on

  return RunHarvest(options, *hosts, *domains);
}
