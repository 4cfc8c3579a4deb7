#include "cli/batch_command.h"

#include "cli/batch_run.h"
#include "cli/domain_list.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "harvest/fetch_policy.h"
#include "harvest/proxy_list.h"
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

// What the run needs from the command line and the settings file.
struct RunChoices {
  ServiceHosts hosts;
  FetchSettings fetch;
};

// Each option, else the settings file, else the built-in value. A bad
// settings file is refused even where an option overrides it, so a broken
// file never goes unnoticed; so is a bad proxy list, naming its line.
Result<RunChoices> Choose(const CliOptions& options) {
  const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings) return Fail("settings file " + settings.reason());
  RunChoices choices;
  choices.hosts = settings->ApplyTo(ServiceHosts{});
  if (options.rankHost) choices.hosts.rankHost = *options.rankHost;
  if (options.keywordHost) choices.hosts.keywordHost = *options.keywordHost;

  FetchSettings& fetch = choices.fetch;
  fetch.retries = options.retries.value_or(settings->retries.value_or(fetch.retries));
  fetch.retryMaxTimeSeconds = options.retryMaxTimeSeconds.value_or(
      settings->retryMaxTimeSeconds.value_or(fetch.retryMaxTimeSeconds));
  fetch.rate = options.rate.value_or(settings->rate.value_or(fetch.rate));
  const std::optional<std::string> proxyList =
      options.proxyList ? options.proxyList : settings->proxyList;
  if (proxyList) {
    Result<std::vector<ProxyAddress>> proxies = ReadProxyList(*proxyList);
    if (!proxies) return Fail("proxy list " + proxies.reason());
    fetch.proxies = std::move(*proxies);
  }
  return choices;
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

  const Result<RunChoices> choices = Choose(options);
  if (!choices) return Refuse(choices.reason());

  HoldConverters();
  Result<std::string> bytes = ReadWholeInput(options.input);
  if (!bytes) return Interrupted() ? kExitInterrupted : Refuse(bytes.reason());
  const Result<std::vector<Text>> domains = ParseDomainList(*bytes);
  if (!domains) {
    return Refuse((options.input == "-" ? "standard input" : options.input) + ": " +
                  domains.reason());
  }
  *bytes = std::string();  // the list is all that is needed from here on

  return RunHarvest(options, choices->hosts, choices->fetch, *domains);
}
