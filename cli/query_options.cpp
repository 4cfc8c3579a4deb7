/*
 * Turns a store subcommand's words into QueryOptions in one pass: each word is an argument, an
 * option with its value attached or following, or "--", after which every word is an argument. Run
 * ids go through ParseRunId. A later format option replaces an earlier one, except --utf8, which
 * only replaces the default GBK. The --xlsx check runs after the loop, so -o may come before or
 * after it.
 */
#include "cli/query_options.h"

#include <charconv>

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::optional<std::int64_t> ParseRunId(const std::string& text) {
  // At most 18 digits keeps the value below 10^18, inside int64_t, so from_chars cannot overflow;
  // "0" and "000" pass here and are refused by the check below.
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < 1) return std::nullopt;
  return value;
}

Result<QueryOptions> ParseQueryOptions(const std::vector<std::string>& args, bool withRunRange,
                                       bool withRun) {
  QueryOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty word are arguments, not options.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      options.arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The name and, for an option that takes one, its value: "--db=F",
    // "--db F", "-oF", "-o F".
    std::string name = arg;
    std::optional<std::string> value;
    // Only long options split at '='; a short option longer than two characters takes the rest as
    // its value, so "-oout.tsv" is "-o" with "out.tsv", and "-hx" is "-h" with a value, which is
    // refused.
    if (arg.starts_with("--")) {
      if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    } else if (arg.size() > 2) {
      name = arg.substr(0, 2);
      value = arg.substr(2);
    }
    const bool takesValue = name == "--db" || name == "-o" || name == "--output" ||
                            (withRunRange && (name == "--from" || name == "--to")) ||
                            (withRun && name == "--run");
    const bool flag =
        name == "--utf8" || name == "--tsv" || name == "--xlsx" || name == "-h" || name == "--help";
    if (!takesValue && !flag) return Fail("unknown option " + Quoted(name));
    if (flag && value) return Fail("option " + name + " takes no value");
    if (takesValue && !value) {
      // The next word is taken as the value even when it starts with '-', so "-o --tsv" writes to
      // a file named "--tsv".
      if (i + 1 >= args.size()) return Fail("option " + name + " needs a value");
      value = args[++i];
    }
    if (name == "--utf8") {
      // --utf8 does not undo --tsv or --xlsx: "--tsv --utf8" stays TSV.
      if (options.format == OutputFormat::kGbk) options.format = OutputFormat::kUtf8;
    } else if (name == "--tsv") {
      options.format = OutputFormat::kTsv;
    } else if (name == "--xlsx") {
      options.format = OutputFormat::kXlsx;
    } else if (name == "-h" || name == "--help") {
      options.help = true;
    } else if (name == "--db" || name == "-o" || name == "--output") {
      if (value->empty()) return Fail("option " + name + " needs a file name");
      (name == "--db" ? options.db : options.output) = *value;
      // "-o -" clears an earlier -o, sending the answer to standard output; "--db -" keeps "-" as
      // the store's name.
      if (name != "--db" && *value == "-") options.output.reset();
    } else {
      const std::optional<std::int64_t> run = ParseRunId(*value);
      if (!run) return Fail("option " + name + ": " + Quoted(*value) + " is not a run id");
      (name == "--from" ? options.from : name == "--to" ? options.to : options.run) = run;
    }
  }
  // Help is exempt, so "--xlsx -h" still shows the help.
  if (options.format == OutputFormat::kXlsx && !options.output && !options.help) {
    return Fail("option --xlsx needs -o FILE: a workbook is not written to standard output");
  }
  return options;
}
