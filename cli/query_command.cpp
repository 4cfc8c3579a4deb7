#include "cli/query_command.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "cli/batch_command.h"
#include "cli/domain_list.h"
#include "cli/keyword_output.h"
#include "cli/platform.h"
#include "cli/terminal_output.h"
#include "harvest/service_settings.h"
#include "report/workbook.h"
#include "text/held_converters.h"

namespace {

constexpr char kProgram[] = "ruziduz-cli";

int Refuse(const std::string& message) {
  if (!message.empty()) WriteStandardError(std::string(kProgram) + ": " + message + "\n");
  return kExitUsage;
}

// Standard output, or a file put in place whole once everything is written.
Status WriteOutput(const std::optional<std::string>& path, const std::string& bytes) {
  if (!path) return WriteStandardOutput(bytes);
  ReplacementFile file;
  if (Status created = file.Create(*path); !created) return created;
  if (Status written = file.Write(bytes); !written) return written;
  return file.Commit();
}

// A workbook, which the answer writes to a temporary file beside -o's file
// that then takes its place.
int WriteWorkbook(
    HarvestStore& store, QueryOptions options,
    const std::function<Result<std::string>(HarvestStore&, const QueryOptions&)>& answer) {
  ReplacementFile file;
  if (Status created = file.Create(*options.output); !created) return Refuse(created.reason());
  options.workbookPath = file.temporaryPath();
  if (Result<std::string> answered = answer(store, options); !answered) {
    return Refuse(answered.reason());
  }
  if (Status committed = file.Commit(); !committed) return Refuse(committed.reason());
  return kExitAllRead;
}

}  // namespace

Result<std::string> TableAnswer(const QueryOptions& options, const Table& table,
                                const std::string& sheet,
                                const std::vector<std::size_t>& numericColumns) {
  if (options.format != OutputFormat::kXlsx) return TableBytes(options.format, table);
  const auto numeric = [&numericColumns](std::size_t column) {
    return std::find(numericColumns.begin(), numericColumns.end(), column) != numericColumns.end();
  };
  std::vector<WorkbookColumn> columns;
  for (std::size_t c = 0; c < table.header.size(); ++c)
    columns.push_back({table.header[c], numeric(c)});
  Workbook workbook(options.workbookPath);
  const int sheetNumber = workbook.AddSheet(sheet, std::move(columns));
  std::vector<WorkbookCell> cells;
  for (const std::vector<std::string>& row : table.rows) {
    cells.clear();
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (numeric(c)) {
        cells.emplace_back(std::stoll(row[c]));
      } else {
        cells.emplace_back(row[c]);
      }
    }
    if (Status added = workbook.AddRow(sheetNumber, cells); !added) return added.failure();
  }
  if (Status closed = workbook.Close(); !closed) return closed.failure();
  return std::string();
}

std::string TableBytes(OutputFormat format, const Table& table) {
  std::string utf8;
  const auto appendRow = [&](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) utf8 += format == OutputFormat::kTsv ? '\t' : ' ';
      if (format == OutputFormat::kTsv) {
        AppendTsvField(fields[i], utf8);
      } else {
        utf8 += fields[i];
      }
    }
    utf8 += '\n';
  };
  if (format == OutputFormat::kTsv) appendRow(table.header);
  for (const std::vector<std::string>& row : table.rows) appendRow(row);
  std::string out;
  AppendLines(format, utf8, out);
  return out;
}

int RunQueryCommand(
    const std::vector<std::string>& args, bool withRunRange,
    const std::function<Result<std::string>(HarvestStore&, const QueryOptions&)>& answer,
    bool withRun) {
  Result<QueryOptions> parsed = ParseQueryOptions(args, withRunRange, withRun);
  if (!parsed) return Refuse(parsed.reason() + "\nTry '" + kProgram + " --help'.");
  QueryOptions& options = *parsed;
  if (options.help) {
    const Status written = WriteStandardOutput(HelpText());
    return written ? kExitAllRead : Refuse(written.reason());
  }
  std::string path;
  if (options.db) {
    path = *options.db;
  } else {
    const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
    if (!settings) return Refuse("settings file " + settings.reason());
    path = StorePath(*settings);
    if (path.empty()) return Refuse("no store: the settings turn it off (name one with --db)");
  }
  HoldConverters();
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(path, HarvestStore::Access::kReadOnly);
  if (!store) return Refuse("store " + store.reason());
  if (options.format == OutputFormat::kXlsx) return WriteWorkbook(**store, options, answer);
  options.format = OutputFormatFor(options.format, options.output);
  Result<std::string> bytes = answer(**store, options);
  if (!bytes) return Refuse(bytes.reason());
  if (Status written = WriteOutput(options.output, *bytes); !written) {
    return Refuse(written.reason());
  }
  return kExitAllRead;
}

std::string UtcTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  char text[32] = "";
  if (const std::tm* utc = std::gmtime(&seconds)) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
  }
  return text;
}

Result<Text> DomainArgument(const std::string& arg) {
  const Result<std::vector<Text>> list = ParseDomainList(arg);
  if (!list || list->size() != 1 || arg.find_first_of("\r\n") != arg.npos) {
    return Fail("\"" + arg + "\" is not a domain (one line of UTF-8)");
  }
  return list->front();
}
