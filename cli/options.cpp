#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "harvest/service_settings.h"
#include "text/ascii_case.h"

namespace {

constexpr int kMaxTimeoutSeconds = 86400;

// A decimal number from min to max, digits only: no sign, no blank, and
// nothing after it ("8x" and "+8" are refused, which atoi would take).
std::optional<int> NumberIn(const std::string& text, int min, int max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), IsAsciiDigit)) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One option: its names, whether it takes a value, and what it does with it
// (a flag's handler gets an empty value). A handler gives an error message
// without the option's name, or nothing.
struct OptionDefinition {
  char shortName;  // 0: none
  const char* longName;
  bool takesValue;
  std::function<std::optional<std::string>(CliOptions&, const std::string&)> apply;
};

const std::vector<OptionDefinition>& Definitions() {
  using Result = std::optional<std::string>;
  static const std::vector<OptionDefinition> definitions = {
      {'o', "output", true,
       [](CliOptions& o, const std::string& v) -> Result {
         if (v.empty()) return "needs a file name";
         o.output = v;
         if (v == "-") o.output.reset();
         return std::nullopt;
       }},
      {0, "utf8", false,
       [](CliOptions& o, const std::string&) -> Result {
         // --tsv is UTF-8 already, so --utf8 beside it changes nothing.
         if (o.format != OutputFormat::kTsv) o.format = OutputFormat::kUtf8;
         return std::nullopt;
       }},
      {0, "tsv", false,
       [](CliOptions& o, const std::string&) -> Result {
         o.format = OutputFormat::kTsv;
         return std::nullopt;
       }},
      {0, "unique", false,
       [](CliOptions& o, const std::string&) -> Result {
         o.unique = true;
         return std::nullopt;
       }},
      {'j', "jobs", true,
       [](CliOptions& o, const std::string& v) -> Result {
         const std::optional<int> jobs = NumberIn(v, 1, kMaxJobs);
         if (!jobs) return Quoted(v) + " is not a number from 1 to " + std::to_string(kMaxJobs);
         o.jobs = *jobs;
         return std::nullopt;
       }},
      {0, "timeout", true,
       [](CliOptions& o, const std::string& v) -> Result {
         const std::optional<int> seconds = NumberIn(v, 1, kMaxTimeoutSeconds);
         if (!seconds) {
           return Quoted(v) + " is not a number of seconds from 1 to " +
                  std::to_string(kMaxTimeoutSeconds);
         }
         o.timeoutSeconds = *seconds;
         return std::nullopt;
       }},
      {0, "rank-host", true,
       [](CliOptions& o, const std::string& v) -> Result {
         if (!IsRankHostName(v)) {
           return Quoted(v) +
                  " is not a host name (letters, digits, dots, hyphens, an optional "
                  ":port)";
         }
         o.rankHost = v;
         return std::nullopt;
       }},
      {0, "keyword-host", true,
       [](CliOptions& o, const std::string& v) -> Result {
         if (!IsKeywordHostName(v)) {
           return Quoted(v) + " is not a host name (letters, digits, dots, hyphens)";
         }
         o.keywordHost = v;
         return std::nullopt;
       }},
      {'q', "quiet", false,
       [](CliOptions& o, const std::string&) -> Result {
         o.quiet = true;
         return std::nullopt;
       }},
      {'h', "help", false,
       [](CliOptions& o, const std::string&) -> Result {
         o.action = CliOptions::Action::kHelp;
         return std::nullopt;
       }},
      {0, "version", false,
       [](CliOptions& o, const std::string&) -> Result {
         if (o.action != CliOptions::Action::kHelp) o.action = CliOptions::Action::kVersion;
         return std::nullopt;
       }},
  };
  return definitions;
}

const OptionDefinition* FindLong(const std::string& name) {
  for (const OptionDefinition& definition : Definitions()) {
    if (name == definition.longName) return &definition;
  }
  return nullptr;
}

const OptionDefinition* FindShort(char name) {
  for (const OptionDefinition& definition : Definitions()) {
    if (definition.shortName != 0 && name == definition.shortName) return &definition;
  }
  return nullptr;
}

// Walks the arguments, keeping the index of the next unread one.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  std::variant<CliOptions, OptionError> Run() {
    bool optionsEnded = false;
    std::optional<std::string> input;
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      std::optional<std::string> error;
      if (!optionsEnded && arg == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && arg.starts_with("--")) {
        error = Long(arg);
      } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
        error = ShortCluster(arg);
      } else if (input) {
        error = "unexpected argument " + Quoted(arg) + ": one DOMAINS_FILE at most";
      } else if (arg.empty()) {
        // As -o "": an empty name names no file; "-" is standard input.
        error = "DOMAINS_FILE: an empty argument names no file (\"-\" reads standard input)";
      } else {
        input = arg;
      }
      if (error) return OptionError{*error};
    }
    if (input) options_.input = *input;
    return options_;
  }

 private:
  // "--name" or "--name=value".
  std::optional<std::string> Long(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionDefinition* definition = FindLong(name);
    if (!definition) return "unknown option " + Quoted("--" + name);
    const std::string shown = "option --" + name;
    if (!definition->takesValue) {
      if (equals != std::string::npos) return shown + " takes no value";
      return Apply(*definition, shown, "");
    }
    if (equals != std::string::npos) return Apply(*definition, shown, arg.substr(equals + 1));
    return ApplyNext(*definition, shown);
  }

  // "-q", "-j8", "-qj 8": flags until one that takes a value, which takes the
  // rest of the argument or, when nothing is left, the next argument.
  std::optional<std::string> ShortCluster(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const OptionDefinition* definition = FindShort(arg[i]);
      if (!definition) return "unknown option " + Quoted(std::string("-") + arg[i]);
      const std::string shown = std::string("option -") + arg[i];
      if (!definition->takesValue) {
        if (auto error = Apply(*definition, shown, "")) return error;
        continue;
      }
      if (i + 1 < arg.size()) return Apply(*definition, shown, arg.substr(i + 1));
      return ApplyNext(*definition, shown);
    }
    return std::nullopt;
  }

  std::optional<std::string> ApplyNext(const OptionDefinition& definition,
                                       const std::string& shown) {
    if (next_ >= args_.size()) return shown + " needs a value";
    return Apply(definition, shown, args_[next_++]);
  }

  std::optional<std::string> Apply(const OptionDefinition& definition, const std::string& shown,
                                   const std::string& value) {
    if (auto error = definition.apply(options_, value)) return shown + ": " + *error;
    return std::nullopt;
  }

  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  CliOptions options_;
};

}  // namespace

std::variant<CliOptions, OptionError> ParseOptions(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

std::string HelpText() {
  return R"(Usage: ruziduz-cli [OPTIONS] [DOMAINS_FILE]

Harvests the keywords of each domain's ranking pages, many requests at a time.
DOMAINS_FILE holds one domain a line (UTF-8); "-" or none reads standard input.

Output:
  -o, --output FILE   write FILE when the run ends (a temporary file beside it
                      is renamed over it); otherwise keywords stream to
                      standard output as each domain completes
      --utf8          UTF-8, each keyword followed by LF
                      (default: GBK, each keyword followed by CR LF)
      --tsv           UTF-8 rows: domain TAB page TAB keyword, under a header
      --unique        keep only the first of repeated keywords
Network:
  -j, --jobs N        at most N requests at a time, 1 to 64 (default 4)
      --timeout S     each request time-out in seconds (default 20)
      --rank-host HOST, --keyword-host HOST
                      the ranking service's hosts (default: the settings file
                      ~/.config/ruziduz/ruziduz.conf, else the built-in names)
Other:
  -q, --quiet         no progress line on standard error
  -h, --help          this text
      --version       the version

Exit status: 0 every page was read; 1 some page failed (each is named on
standard error); 2 a usage error, unreadable input or unwritable output;
130 interrupted.
)";
}
