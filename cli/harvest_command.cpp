// ruziduz-cli [harvest] [OPTIONS] [DOMAINS_FILE]: the harvest of a domain
// list, recorded in the store unless it is off.
#include "cli/batch_command.h"
#include "cli/batch_run.h"
#include "cli/commands.h"
#include "cli/domain_list.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "cli/terminal_output.h"
#include "harvest/service_settings.h"
#include "harvest/store_name.h"
#include "store/shared_run.h"
#include "store/store_queries.h"
#include "text/held_converters.h"

namespace {

// The settings file with the command line's options in place of its values.
// A bad settings file is refused even where an option overrides it, so a
// broken file never goes unnoticed.
Result<ServiceSettings> SettingsFor(const CliOptions& options) {
  Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings) return Fail("settings file " + settings.reason());
  for (const SettingChange& change : options.settings) {
    if (Status applied = ApplySetting(change, *settings); !applied) return applied.failure();
  }
  return settings;
}

// What a harvest or a join takes from the settings file and the command
// line before it starts.
struct RunSettings {
  ServiceSettings service;
  FetchSettings fetch;
  std::string storePath;  // empty: no store
};

// Fails with the reason to refuse the run with.
Result<RunSettings> RunSettingsFor(const CliOptions& options) {
  WarnOfPasswordInArguments(options.db);
  Result<ServiceSettings> settings = SettingsFor(options);
  if (!settings) return settings.failure();
  Result<FetchSettings> fetch = LoadFetchSettings(*settings);
  if (!fetch) return fetch.failure();
  std::string storePath = StoreToOpen({.off = options.noDb, .named = options.db}, *settings);
  return RunSettings{std::move(*settings), std::move(*fetch), std::move(storePath)};
}

// The command line that resumes this run: the same arguments with --resume.
std::string ResumeCommand(const std::vector<std::string>& args) {
  std::string command = std::string(kProgram) + " --resume";
  for (const std::string& arg : args) {
    // A store's password never shows: libpq finds it again in PGPASSWORD,
    // ~/.pgpass or the service file.
    if (arg == "--resume") continue;
    const std::size_t equals = arg.find('=');
    const bool joined = arg.starts_with("--") && equals != std::string::npos;
    command += " " + CommandWord(joined ? arg.substr(0, equals + 1) +
                                              ShownStoreName(arg.substr(equals + 1))
                                        : ShownStoreName(arg));
  }
  return command;
}

// The first option given that join has no use for: the run's output and its
// form are the starter's, and a run to join is no run to start or resume.
std::optional<std::string> OptionJoinIgnores(const CliOptions& options) {
  if (options.output) return "-o";
  switch (options.format) {
    case OutputFormat::kUtf8:
      return "--utf8";
    case OutputFormat::kTsv:
      return "--tsv";
    case OutputFormat::kXlsx:
      return "--xlsx";
    case OutputFormat::kGbk:
      break;
  }
  if (options.unique) return "--unique";
  if (options.resume) return "--resume";
  if (options.share) return "--share";
  if (options.noDb) return "--no-db";
  return std::nullopt;
}

}  // namespace

int RunHarvestCommand(const std::vector<std::string>& args) {
  const Result<CliOptions> parsed = ParseOptions(args);
  if (!parsed) return RefuseUsage(parsed.reason());
  const CliOptions& options = *parsed;
  if (options.action == CliOptions::Action::kHelp) return WriteHelp();
  if (options.action == CliOptions::Action::kVersion) {
    return ExitAfterWriting(
        WriteStandardOutput(std::string(kProgram) + " " + RUZIDUZ_VERSION + "\n"));
  }

  const Result<RunSettings> setup = RunSettingsFor(options);
  if (!setup) return Refuse(setup.reason());
  const std::string& storePath = setup->storePath;
  if (options.resume && storePath.empty()) {
    return Refuse("--resume needs the store, which the settings turn off (name one with --db)");
  }

  HoldConverters();
  Result<std::string> bytes = ReadWholeInput(options.input);
  if (!bytes) return Interrupted() ? kExitInterrupted : Refuse(bytes.reason());
  const std::string listName = options.input == "-" ? "standard input" : options.input;
  Result<DomainList> list = ParseDomainFile(*bytes);
  if (!list) return Refuse(listName + ": " + list.reason());
  if (list->readAsGbk) {
    WriteMessage(std::string(kProgram) + ": " + listName + " is not UTF-8; read as GBK\n");
  }
  *bytes = std::string();  // the list is all that is needed from here on
  // The run's identity holds the one copy of the list: a long list is the
  // biggest thing the harvest keeps.
  const RunIdentity identity{kProgramCli, setup->service.hosts, std::move(list->domains),
                             OutputOptionsText(options.format, options.unique), options.unique};
  const std::vector<Text>& domains = identity.domains;

  std::unique_ptr<RunRecorder> recorder;
  if (!storePath.empty()) {
    if (options.share && !IsPostgresName(storePath)) {
      return Refuse("--share needs a PostgreSQL store (--db postgresql://USER@HOST/DBNAME)");
    }
    Result<std::unique_ptr<RunRecorder>> started =
        RunRecorder::Start(storePath, identity, options.resume);
    if (!started) return Refuse(started.failure(), options.verbose);
    recorder = std::move(*started);
    WarnOfUnverifiedStore(recorder->store());
    if (options.share) {
      const Status offered = OfferDomains(recorder->store(), recorder->run(), domains.size());
      if (!offered) {
        return Refuse(Within("store " + recorder->shownName() + ": ", offered.failure()),
                      options.verbose);
      }
      WriteMessage(std::string(kProgram) + ": shared run " + std::to_string(recorder->run()) +
                   "; join with: " + kProgram + " join " + std::to_string(recorder->run()) +
                   " --db " + CommandWord(recorder->shownName()) + "\n");
    }
  } else if (options.share) {
    return Refuse("--share needs the store, which the settings turn off (name one with --db)");
  }
  return RunHarvest(options, setup->service.hosts, setup->fetch, domains,
                    {recorder.get(), ResumeCommand(args), options.share});
}

// ruziduz-cli join RUN --db postgresql://...: takes part in a shared run
// with this program's own fetch settings; the run's list, hosts and output
// options are the run's.
int RunJoinCommand(const std::vector<std::string>& args) {
  const Result<CliOptions> parsed = ParseOptions(args);
  if (!parsed) return RefuseUsage(parsed.reason());
  const CliOptions& options = *parsed;
  if (options.action != CliOptions::Action::kRun) return RunHarvestCommand(args);
  if (const std::optional<std::string> unused = OptionJoinIgnores(options)) {
    return RefuseUsage("join does not take " + *unused +
                       ": the program that started the run writes its output in the form it "
                       "chose, and `" +
                       kProgram + " show RUN -o FILE` writes it again");
  }
  const std::optional<std::int64_t> run = ParseRunId(options.input);
  if (!run) return Refuse("join takes one RUN (the run id that harvest --share names)");
  const Result<RunSettings> setup = RunSettingsFor(options);
  if (!setup) return Refuse(setup.reason());
  const std::string& storePath = setup->storePath;
  if (!IsPostgresName(storePath)) {
    return Refuse("join needs the PostgreSQL store of the shared run (--db postgresql://...)");
  }
  HoldConverters();
  Result<std::unique_ptr<RunRecorder>> joined = RunRecorder::Join(storePath, *run);
  if (!joined) return Refuse(joined.failure(), options.verbose);
  RunRecorder& recorder = **joined;
  WarnOfUnverifiedStore(recorder.store());
  Result<bool> shared = IsSharedRun(recorder.store(), *run);
  Result<std::optional<RunSummary>> found = FindRun(recorder.store(), *run);
  Result<std::vector<Text>> domains = recorder.store().RunDomains(*run);
  for (const std::string* reason :
       {shared ? nullptr : &shared.reason(), found ? nullptr : &found.reason(),
        domains ? nullptr : &domains.reason()}) {
    if (reason) return Refuse("store " + recorder.shownName() + ": " + *reason);
  }
  if (!*found || !*shared) {
    return Refuse("no shared run " + std::to_string(*run) + " in " + recorder.shownName());
  }
  return JoinHarvest(options, (*found)->hosts, setup->fetch, *domains, recorder);
}
