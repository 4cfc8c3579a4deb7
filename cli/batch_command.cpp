/*
 * Turns failures into exit codes and messages on standard error, and sends a command line to its
 * subcommand. Refuse, RefuseUsage and ExitAfterWriting all end in kExitUsage or kExitAllRead, so
 * every refusal gives the same code. RunBatchCommand installs the interrupt handlers first, then
 * looks up the argument at LeadingOptions' index in the Commands table.
 */
#include "cli/batch_command.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "cli/terminal_output.h"
#include "harvest/store_name.h"
#include "store/harvest_store.h"

// Never verbose, so a detail built by Fail is never shown.
int Refuse(const std::string& message) { return Refuse(Fail(message), false); }

std::string FailureLines(const Failure& failure, bool verbose) {
  std::string lines = std::string(kProgram) + ": " + failure.reason + "\n";
  // The detail line is written only with verbose and a non-empty detail; otherwise the message is
  // the reason's line alone.
  if (verbose && !failure.detail.empty()) lines += "  " + failure.detail + "\n";
  return lines;
}

int Refuse(const Failure& failure, bool verbose) {
  WriteMessage(FailureLines(failure, verbose));
  return kExitUsage;
}

void WarnOfPasswordInArguments(const std::optional<std::string>& storeName) {
  if (!storeName || !StoreNameHoldsPassword(*storeName)) return;
  WriteMessage(std::string(kProgram) +
               ": warning: the store's password is on the command line, where ps shows it "
               "to every user of this machine; leave it out of --db and give it in "
               "PGPASSWORD or the password file (" +
               PostgresPasswordFile() + ")\n");
}

void WarnOfUnverifiedStore(HarvestStore& store) {
  const std::string warning = store.db().ConnectionWarning();
  if (warning.empty()) return;
  WriteMessage(std::string(kProgram) + ": warning: store " + store.shownName() + ": " + warning +
               "\n");
}

int RefuseUsage(const std::string& reason) {
  return Refuse(reason + "\nTry '" + kProgram + " --help'.");
}

int ExitAfterWriting(const Result<Delivery>& written) {
  if (!written) return Refuse(written.reason());
  // Any delivery other than kWritten, such as a reader that has gone, gives kExitUsage with
  // nothing written.
  return *written == Delivery::kWritten ? kExitAllRead : kExitUsage;
}

int WriteHelp() { return ExitAfterWriting(WriteStandardOutput(HelpText())); }

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"harvest", RunHarvestCommand}, {"runs", RunRunsCommand}, {"show", RunShowCommand},
      {"changes", RunChangesCommand}, {"gap", RunGapCommand},   {"report", RunReportCommand},
      {"join", RunJoinCommand},
  };
  return commands;
}

int RunBatchCommand(const std::vector<std::string>& args) {
  // First of all, so that even a read of standard input can be interrupted
  // cleanly.
  InstallInterruptHandlers();
  // Options may come before the subcommand's name, as with many tools: the
  // subcommand takes them as its own, and refuses those it has not.
  const std::size_t name = LeadingOptions(args);
  // With only options, or no arguments at all, name equals args.size() and the whole line goes to
  // the harvest.
  if (name < args.size()) {
    for (const Command& command : Commands()) {
      if (args[name] != command.name) continue;
      // The subcommand gets the options before its name and everything after it. For example,
      // {"-v","show","3"} has name 1, so show gets {"-v","3"}.
      std::vector<std::string> own(args.begin(), args.begin() + name);
      own.insert(own.end(), args.begin() + name + 1, args.end());
      return command.run(own);
    }
  }
  // The bare form is the harvest.
  return RunHarvestCommand(args);
}
