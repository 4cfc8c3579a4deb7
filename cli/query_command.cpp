/*
 * Runs the store subcommands. RunQueryCommand parses the query rows plus the subcommand's own,
 * reads the settings unless --db names a store, opens the store read-only and hands it, with the
 * options, to the subcommand's answer. An answer builds its output through TableAnswer, which
 * gives TableBytes's text for GBK, UTF-8 and TSV, or writes a workbook at options.workbookPath and
 * gives empty text. With --xlsx, WriteWorkbook points that path at a replacement file and commits
 * it only after the answer succeeds; otherwise the answer's bytes go to standard output or replace
 * -o's file.
 */
#include "cli/query_command.h"

#include <algorithm>
#include <optional>

#include "cli/batch_command.h"
#include "cli/domain_list.h"
#include "cli/keyword_output.h"
#include "cli/platform.h"
#include "cli/terminal_output.h"
#include "files/replacement_file.h"
#include "harvest/service_settings.h"
#include "text/held_converters.h"
#include "text/message_text.h"

namespace {

// Standard output, or a file put in place whole once everything is written.
Result<Delivery> WriteOutput(const std::optional<std::string>& path, const std::string& bytes) {
  if (!path) return WriteStandardOutput(bytes);
  // This runs only once the whole answer is built, so an answer that fails leaves -o's file as it
  // was.
  if (Status replaced = ReplaceFileWith(*path, bytes); !replaced) return replaced.failure();
  return Delivery::kWritten;
}

// A workbook, which the answer writes to a temporary file beside -o's file
// that then takes its place.
int WriteWorkbook(HarvestStore& store, CliOptions options, const QueryAnswer& answer) {
  ReplacementFile file;
  if (Status created = file.Create(*options.output); !created) return Refuse(created.reason());
  options.workbookPath = file.temporaryPath();
  if (Result<std::string> answered = answer(store, options); !answered) {
    return Refuse(answered.failure(), options.verbose);
  }
  if (Status committed = file.Commit(); !committed) return Refuse(committed.reason());
  return kExitAllRead;
}

}  // namespace

Result<std::string> TableAnswer(const CliOptions& options, const Table& table,
                                const std::string& sheet) {
  if (options.format != OutputFormat::kXlsx) {
    return TableBytes(options.format, table, options.outputToTerminal);
  }
  std::vector<WorkbookColumn> columns;
  // A column is numeric when the first row's cell in it holds a number; with no rows, or a first
  // row shorter than the header, it is text. Header {"run", "domain"} over a first row {12,
  // "a.test"} gives a numeric run column and a text domain column.
  for (std::size_t c = 0; c < table.header.size(); ++c) {
    const bool numeric = !table.rows.empty() && c < table.rows.front().size() &&
                         std::holds_alternative<long long>(table.rows.front()[c]);
    columns.push_back({table.header[c], numeric});
  }
  Workbook workbook(options.workbookPath);
  const Result<int> sheetNumber = workbook.AddSheet(sheet, std::move(columns));
  if (!sheetNumber) return sheetNumber.failure();
  for (const std::vector<WorkbookCell>& row : table.rows) {
    if (Status added = workbook.AddRow(*sheetNumber, row); !added) return added.failure();
  }
  if (Status closed = workbook.Close(); !closed) return closed.failure();
  // The workbook is already on disk; the empty text leaves nothing more to write.
  return std::string();
}

std::string TableBytes(OutputFormat format, const Table& table, bool terminal) {
  std::string utf8;
  // TSV fields go through AppendTsvField; the other formats escape text only for a terminal and
  // copy it as it is otherwise.
  const auto appendText = [&](std::string_view text) {
    if (format == OutputFormat::kTsv) {
      AppendTsvField(text, utf8, terminal);
    } else if (terminal) {
      utf8 += TerminalText(text);
    } else {
      utf8 += text;
    }
  };
  // GBK and UTF-8 rows join their cells with a space and carry no header row.
  const char separator = format == OutputFormat::kTsv ? '\t' : ' ';
  if (format == OutputFormat::kTsv) {
    for (std::size_t i = 0; i < table.header.size(); ++i) {
      if (i > 0) utf8 += separator;
      appendText(table.header[i]);
    }
    utf8 += '\n';
  }
  for (const std::vector<WorkbookCell>& row : table.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) utf8 += separator;
      if (const long long* number = std::get_if<long long>(&row[i])) {
        utf8 += std::to_string(*number);
      } else {
        appendText(std::get<std::string>(row[i]));
      }
    }
    utf8 += '\n';
  }
  std::string out;
  // The table is built in UTF-8 first; AppendLines turns it into the format's bytes.
  AppendLines(format, utf8, out);
  return out;
}

int RunQueryCommand(const std::vector<std::string>& args, const OptionRows& ownRows,
                    const QueryAnswer& answer) {
  OptionRows rows = QueryOptionRows();
  // The query rows come first, then the subcommand's own.
  rows.insert(rows.end(), ownRows.begin(), ownRows.end());
  const Result<CliOptions> parsed = ParseCommandLine(args, rows);
  if (!parsed) return RefuseUsage(parsed.reason());
  CliOptions options = *parsed;
  // Help is answered before any settings or store are read, so --help works where no store opens.
  if (options.action == CliOptions::Action::kHelp) return WriteHelp();
  // The settings are read only when no --db stands over them: a store named
  // on the command line answers even beside a broken settings file.
  WarnOfPasswordInArguments(options.db);
  ServiceSettings settings;
  if (!options.db) {
    Result<ServiceSettings> read = ReadServiceSettings(ServiceSettingsPath());
    if (!read) return Refuse("settings file " + read.reason());
    settings = std::move(*read);
  }
  const std::string path = StoreToOpen({.named = options.db}, settings);
  // An empty path is how StoreToOpen says the settings turn the store off.
  if (path.empty()) return Refuse("no store: the settings turn it off (name one with --db)");
  HoldConverters();
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(path, HarvestStore::Access::kReadOnly);
  if (!store) return Refuse(Within("store ", store.failure()), options.verbose);
  WarnOfUnverifiedStore(**store);
  // A workbook leaves before OutputFormatFor and OutputIsTerminal, so its answer sees
  // outputToTerminal false.
  if (options.format == OutputFormat::kXlsx) return WriteWorkbook(**store, options, answer);
  options.format = OutputFormatFor(options.format, options.output);
  options.outputToTerminal = OutputIsTerminal(options.output);
  Result<std::string> bytes = answer(**store, options);
  if (!bytes) return Refuse(bytes.failure(), options.verbose);
  return ExitAfterWriting(WriteOutput(options.output, *bytes));
}

Result<RunSummary> ChosenRun(HarvestStore& store, std::optional<std::int64_t> named,
                             const char* option) {
  // With no run named, the newest run that ran to its end is taken; a store with none fails,
  // pointing to the option that names one.
  if (!named) {
    Result<std::optional<std::int64_t>> newest = NewestWalkedRun(store, std::nullopt);
    if (!newest) return newest.failure();
    if (!*newest) {
      return Fail("no run that ran to its end in " + store.shownName() + " (name one with " +
                  option + ")");
    }
    named = *newest;
  }
  Result<std::optional<RunSummary>> run = FindRun(store, *named);
  if (!run) return run.failure();
  if (!*run) return Fail("no run " + std::to_string(*named) + " in " + store.shownName());
  return std::move(**run);
}

Result<Text> DomainArgument(const std::string& arg) {
  const Result<std::vector<Text>> list = ParseDomainList(arg);
  // One domain is not enough: an argument holding a CR or LF, such as "a.test\n", is refused too.
  if (!list || list->size() != 1 || arg.find_first_of("\r\n") != arg.npos) {
    return Fail("\"" + MessageValue(arg) + "\" is not a domain (one line of UTF-8)");
  }
  return list->front();
}
