// What the store's subcommands share: their options, the store opened
// read-only (so a store on a read-only disk still answers), the output
// written in the chosen form to standard output or to -o, and the exit code.
#ifndef RUZIDUZ_CLI_QUERY_COMMAND_H_
#define RUZIDUZ_CLI_QUERY_COMMAND_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/options.h"
#include "report/workbook.h"
#include "store/harvest_store.h"
#include "store/store_queries.h"

// Rows of cells under a header, as a subcommand answers: each cell UTF-8
// text or a whole number, a column's cells all of one kind.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<WorkbookCell>> rows;
};

// The table in format, numbers in decimal: kTsv writes the header row and
// each row with fields TAB-separated (a backslash, TAB or LF in a field as
// \\, \t, \n), ended by LF; kUtf8 writes each row's fields joined by single
// spaces, ended by LF, with no header; kGbk writes those lines in GB18030,
// ended by CR LF. For a terminal, the text cells (domains and keywords from
// outside) are written as TerminalText gives them, a line break in one as
// \x0A so that a row stays one line; else as they are.
std::string TableBytes(OutputFormat format, const Table& table, bool terminal);

// The table as a subcommand's answer: TableBytes, or with --xlsx a workbook
// of one sheet named sheet, written to options.workbookPath (the bytes are
// then empty), numbers as numbers and text as text.
Result<std::string> TableAnswer(const CliOptions& options, const Table& table,
                                const std::string& sheet);

// A subcommand's answer from the store: the bytes to write, or why it
// cannot answer.
using QueryAnswer = std::function<Result<std::string>(HarvestStore&, const CliOptions&)>;

// Parses args with the rows every store subcommand takes and ownRows,
// opens the store and hands both to answer. Exit 0 once they are written; exit 2
// for bad options, a store that cannot be opened, a failed answer or
// output that cannot be written (an existing -o file is then left as it
// was). With --xlsx the answer writes options.workbookPath, a temporary
// file that replaces -o's file once the answer succeeds.
int RunQueryCommand(const std::vector<std::string>& args, const OptionRows& ownRows,
                    const QueryAnswer& answer);

// The run a subcommand answers for: named when the user named one, else the
// newest that went through its whole list. Fails with "no run N in STORE",
// or "no run that ran to its end in STORE (name one with OPTION)" when the
// store holds none such.
Result<RunSummary> ChosenRun(HarvestStore& store, std::optional<std::int64_t> named,
                             const char* option);

// A domain as typed on the command line, in the engine's form (as a line
// of a domain list); fails when it is not one UTF-8 line.
Result<Text> DomainArgument(const std::string& arg);

#endif  // RUZIDUZ_CLI_QUERY_COMMAND_H_
