#include "cli/batch_command.h"

#include <variant>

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
std::variant<ServiceHosts, std::string> ChooseHosts(const CliOptions& options) {
  const ServiceSettings settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings.error.empty()) return "settings file " + settings.error;
  ServiceHosts hosts = settings.ApplyTo(ServiceHosts{});
  if (options.rankHost) hosts.rankHost = *options.rankHost;
  if (options.keywordHost) hosts.keywordHost = *options.keywordHost;
  return hosts;
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& args) {
  // First of all, so that even a read of standard input can be interrupted
  // cleanly.
  InstallInterruptHandlers();

  const std::variant<CliOptions, OptionError> parsed = ParseOptions(args);
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    return Refuse(error->message + "\nTry '" + kProgram + " --help'.");
  }
  const CliOptions& options = std::get<CliOptions>(parsed);
  std::string error;
  if (options.action == CliOptions::Action::kHelp) {
    return WriteStandardOutput(HelpText(), &error) ? kExitAllRead : Refuse(error);
  }
  if (options.action == CliOptions::Action::kVersion) {
    return WriteStandardOutput(std::string(kProgram) + " " + RUZIDUZ_VERSION + "\n", &error)
               ? kExitAllRead
               : Refuse(error);
  }

  const std::variant<ServiceHosts, std::string> hosts = ChooseHosts(options);
  if (const auto* message = std::get_if<std::string>(&hosts)) return Refuse(*message);

  HoldConverters();
  std::string bytes;
  if (!ReadWholeInput(options.input, &bytes, &error)) {
    return Interrupted() ? kExitInterrupted : Refuse(error);
  }
  const DomainList list = ParseDomainList(bytes);
  if (!list.error.empty()) {
    return Refuse((options.input == "-" ? "standard input" : options.input) + ": " + list.error);
  }
  bytes = std::string();  // the list is all that is needed from here on

  return RunHarvest(options, std::get<ServiceHosts>(hosts), list.domains);
}
