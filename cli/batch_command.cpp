#include "cli/batch_command.h"

#include <variant>

#include "cli/batch_run.h"
#include "cli/domain_list.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "harvest/fetch_policy.h"
#include "harvest/proxy_list.h"
#include "harvest/service_settings.h"

namespace {

constexpr char kProgram[] = "ruziduz-cli";

// Exit 2 with the message; an empty one (standard output's reader has gone)
// says nothing.
int Refuse(const std::string& message) {
  if (!message.empty()) WriteStandardError(std::string(kProgram) + ": " + message + "\n");
  return kExitUsage;
}

// What the run needs from the command line and the settings file.
struct RunChoices {
  ServiceHosts hosts;
  FetchSettings fetch;
};

// Each option, else the settings file, else the built-in value. A bad
// settings file is refused even where an option overrides it, so a broken
// file never goes unnoticed; so is a bad proxy list, naming its line.
std::variant<RunChoices, std::string> Choose(const CliOptions& options) {
  const ServiceSettings settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings.error.empty()) return "settings file " + settings.error;
  RunChoices choices;
  choices.hosts = settings.ApplyTo(ServiceHosts{});
  if (options.rankHost) choices.hosts.rankHost = *options.rankHost;
  if (options.keywordHost) choices.hosts.keywordHost = *options.keywordHost;

  FetchSettings& fetch = choices.fetch;
  fetch.retries = options.retries.value_or(settings.retries.value_or(fetch.retries));
  fetch.retryMaxTimeSeconds = options.retryMaxTimeSeconds.value_or(
      settings.retryMaxTimeSeconds.value_or(fetch.retryMaxTimeSeconds));
  fetch.rate = options.rate.value_or(settings.rate.value_or(fetch.rate));
  const std::optional<std::string> proxyList =
      options.proxyList ? options.proxyList : settings.proxyList;
  if (proxyList) {
    Result<std::vector<ProxyAddress>> proxies = ReadProxyList(*proxyList);
    if (!proxies) return "proxy list " + proxies.reason();
    fetch.proxies = std::move(*proxies);
  }
  return choices;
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

  const std::variant<RunChoices, std::string> choices = Choose(options);
  if (const auto* message = std::get_if<std::string>(&choices)) return Refuse(*message);

  KeepConvertersLoaded();
  std::string bytes;
  if (!ReadWholeInput(options.input, &bytes, &error)) {
    return Interrupted() ? kExitInterrupted : Refuse(error);
  }
  const DomainList list = ParseDomainList(bytes);
  if (!list.error.empty()) {
    return Refuse((options.input == "-" ? "standard input" : options.input) + ": " + list.error);
  }
  bytes = std::string();  // the list is all that is needed from here on

  const RunChoices& chosen = std::get<RunChoices>(choices);
  return RunHarvest(options, chosen.hosts, chosen.fetch, list.domains);
}
