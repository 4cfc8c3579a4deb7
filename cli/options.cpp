#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "harvest/fetch_policy.h"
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
// (a flag's handler gets an empty value). A handler's failure gives the
// reason without the option's name.
struct OptionDefinition {
  char shortName;  // 0: none
  const char* longName;
  bool takesValue;
  std::function<Status(CliOptions&, const std::string&)> apply;
};

// The handler of an option whose value one of the engine's parsers reads
// into one field: the parser's failure is the option's.
template <typename T>
std::function<Status(CliOptions&, const std::string&)> ParsedInto(
    std::optional<T> CliOptions::*field, Result<T> (*parse)(std::string_view)) {
  return [field, parse](CliOptions& o, const std::string& v) -> Status {
    Result<T> value = parse(v);
    if (!value) return value.failure();
    o.*field = *value;
    return {};
  };
}

const std::vector<OptionDefinition>& Definitions() {
  static const std::vector<OptionDefinition> definitions = {
      {'o', "output", true,
       [](CliOptions& o, const std::string& v) -> Status {
         if (v.empty()) return Fail("needs a file name");
         o.output = v;
         if (v == "-") o.output.reset();
         return {};
       }},
      {0, "utf8", false,
       [](CliOptions& o, const std::string&) -> Status {
         // --tsv and --xlsx are UTF-8 already, so --utf8 beside them changes
         // nothing.
         if (o.format == OutputFormat::kGbk) o.format = OutputFormat::kUtf8;
         return {};
       }},
      {0, "tsv", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.format = OutputFormat::kTsv;
         return {};
       }},
      {0, "xlsx", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.format = OutputFormat::kXlsx;
         return {};
       }},
      {0, "unique", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.unique = true;
         return {};
       }},
      {'j', "jobs", true,
       [](CliOptions& o, const std::string& v) -> Status {
         const std::optional<int> jobs = NumberIn(v, 1, kMaxJobs);
         if (!jobs)
           return Fail(Quoted(v) + " is not a number from 1 to " + std::to_string(kMaxJobs));
         o.jobs = *jobs;
         return {};
       }},
      {0, "timeout", true,
       [](CliOptions& o, const std::string& v) -> Status {
         const std::optional<int> seconds = NumberIn(v, 1, kMaxTimeoutSeconds);
         if (!seconds) {
           return Fail(Quoted(v) + " is not a number of seconds from 1 to " +
                       std::to_string(kMaxTimeoutSeconds));
         }
         o.timeoutSeconds = *seconds;
         return {};
       }},
      {0, "rank-host", true,
       [](CliOptions& o, const std::string& v) -> Status {
         if (Status host = CheckRankHost(v); !host) return host;
         o.rankHost = v;
         return {};
       }},
      {0, "keyword-host", true,
       [](CliOptions& o, const std::string& v) -> Status {
         if (Status host = CheckKeywordHost(v); !host) return host;
         o.keywordHost = v;
         return {};
       }},
      {0, "retries", true, ParsedInto(&CliOptions::retries, ParseRetries)},
      {0, "retry-max-time", true, ParsedInto(&CliOptions::retryMaxTimeSeconds, ParseRetryMaxTime)},
      {0, "rate", true, ParsedInto(&CliOptions::rate, ParseRate)},
      {0, "proxy-list", true,
       [](CliOptions& o, const std::string& v) -> Status {
         if (v.empty()) return Fail("needs a file name");
         o.proxyList = v;
         return {};
       }},
      {0, "db", true,
       [](CliOptions& o, const std::string& v) -> Status {
         if (v.empty()) return Fail("needs a file name");
         o.db = v;
         o.noDb = false;
         return {};
       }},
      {0, "no-db", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.noDb = true;
         o.db.reset();
         return {};
       }},
      {0, "resume", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.resume = true;
         return {};
       }},
      {0, "share", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.share = true;
         return {};
       }},
      {'q', "quiet", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.quiet = true;
         return {};
       }},
      {'h', "help", false,
       [](CliOptions& o, const std::string&) -> Status {
         o.action = CliOptions::Action::kHelp;
         return {};
       }},
      {0, "version", false,
       [](CliOptions& o, const std::string&) -> Status {
         if (o.action != CliOptions::Action::kHelp) o.action = CliOptions::Action::kVersion;
         return {};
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

  Result<CliOptions> Run() {
    bool optionsEnded = false;
    std::optional<std::string> input;
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      Status step;
      if (!optionsEnded && arg == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && arg.starts_with("--")) {
        step = Long(arg);
      } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
        step = ShortCluster(arg);
      } else if (input) {
        step = Fail("unexpected argument " + Quoted(arg) + ": one DOMAINS_FILE at most");
      } else if (arg.empty()) {
        // As -o "": an empty name names no file; "-" is standard input.
        step = Fail("DOMAINS_FILE: an empty argument names no file (\"-\" reads standard input)");
      } else {
        input = arg;
      }
      if (!step) return step.failure();
    }
    if (input) options_.input = *input;
    // A workbook is binary and written whole at the end: to a terminal it is
    // noise, and through a pipe it would lose the atomic replacement.
    if (options_.format == OutputFormat::kXlsx && !options_.output &&
        options_.action == CliOptions::Action::kRun) {
      return Fail("option --xlsx needs -o FILE: a workbook is not written to standard output");
    }
    return options_;
  }

 private:
  // "--name" or "--name=value".
  Status Long(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionDefinition* definition = FindLong(name);
    if (!definition) return Fail("unknown option " + Quoted("--" + name));
    const std::string shown = "option --" + name;
    if (!definition->takesValue) {
      if (equals != std::string::npos) return Fail(shown + " takes no value");
      return Apply(*definition, shown, "");
    }
    if (equals != std::string::npos) return Apply(*definition, shown, arg.substr(equals + 1));
    return ApplyNext(*definition, shown);
  }

  // "-q", "-j8", "-qj 8": flags until one that takes a value, which takes the
  // rest of the argument or, when nothing is left, the next argument.
  Status ShortCluster(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const OptionDefinition* definition = FindShort(arg[i]);
      if (!definition) return Fail("unknown option " + Quoted(std::string("-") + arg[i]));
      const std::string shown = std::string("option -") + arg[i];
      if (!definition->takesValue) {
        if (Status applied = Apply(*definition, shown, ""); !applied) return applied;
        continue;
      }
      if (i + 1 < arg.size()) return Apply(*definition, shown, arg.substr(i + 1));
      return ApplyNext(*definition, shown);
    }
    return {};
  }

  Status ApplyNext(const OptionDefinition& definition, const std::string& shown) {
    if (next_ >= args_.size()) return Fail(shown + " needs a value");
    return Apply(definition, shown, args_[next_++]);
  }

  Status Apply(const OptionDefinition& definition, const std::string& shown,
               const std::string& value) {
    if (Status applied = definition.apply(options_, value); !applied) {
      return Fail(shown + ": " + applied.reason());
    }
    return {};
  }

  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  CliOptions options_;
};

}  // namespace

Result<CliOptions> ParseOptions(const std::vector<std::string>& args) {
  Result<CliOptions> parsed = Parser(args).Run();
  if (parsed && parsed->resume && parsed->noDb && parsed->action == CliOptions::Action::kRun) {
    return Fail("option --resume needs the store, which --no-db turns off");
  }
  if (parsed && parsed->share && (parsed->noDb || parsed->resume) &&
      parsed->action == CliOptions::Action::kRun) {
    return Fail(std::string("option --share starts a new run in a PostgreSQL store: not with ") +
                (parsed->noDb ? "--no-db" : "--resume"));
  }
  return parsed;
}

std::string OutputOptionsText(OutputFormat format, bool unique) {
  std::string text = format == OutputFormat::kTsv    ? "--tsv"
                     : format == OutputFormat::kUtf8 ? "--utf8"
                     : format == OutputFormat::kXlsx ? "--xlsx"
                                                     : "";
  if (unique) text += text.empty() ? "--unique" : " --unique";
  return text;
}

std::string HelpText() {
  return R"(Usage: ruziduz-cli [OPTIONS] [DOMAINS_FILE]
       ruziduz-cli harvest [OPTIONS] [DOMAINS_FILE]
       ruziduz-cli runs [--db FILE] [-o FILE] [--utf8 | --tsv | --xlsx]
       ruziduz-cli show RUN [--db FILE] [-o FILE] [--utf8 | --tsv | --xlsx]
       ruziduz-cli changes [--from RUN] [--to RUN] [DOMAIN...] [--db FILE] [...]
       ruziduz-cli gap DOMAIN COMPETITOR... [--db FILE] [-o FILE] [--utf8 | --tsv | --xlsx]
       ruziduz-cli report [--run RUN] [DOMAIN...] [--db FILE] -o FILE.html
       ruziduz-cli join RUN --db postgresql://... [NETWORK OPTIONS]

Harvests the keywords of each domain's ranking pages, many requests at a time.
DOMAINS_FILE holds one domain a line (UTF-8); "-" or none reads standard input.
Every page is kept in the harvest store as it is read (by default
~/.local/share/ruziduz/harvest.db). runs lists the stored runs, show writes a
run out again, changes gives the keywords new and lost between two runs, gap
the keywords competitors have and DOMAIN lacks, and report writes a run (by
default the newest finished one) as an HTML page of charts and tables that
opens offline. --xlsx writes any of them but report as an Excel workbook.

Output:
  -o, --output FILE   write FILE when the run ends (a temporary file beside it
                      is renamed over it); otherwise keywords stream to
                      standard output as each domain completes
      --utf8          UTF-8, each keyword followed by LF
                      (default: GBK, each keyword followed by CR LF)
      --tsv           UTF-8 rows: domain TAB page TAB keyword, under a header
      --xlsx          an Excel workbook (needs -o): sheets "keywords" (domain,
                      page, keyword) and "summary" (domain, pages read, pages
                      failed, keywords)
      --unique        keep only the first of repeated keywords
Network:
  -j, --jobs N        at most N requests at a time, 1 to 64 (default 4)
      --timeout S     each request time-out in seconds (default 20)
      --rank-host HOST, --keyword-host HOST
                      the ranking service's hosts (default: the settings file
                      ~/.config/ruziduz/ruziduz.conf, else the built-in names)
Retries, pace and proxies:
      --retries N     tries made again after a passing failure (time-out,
                      refused or reset connection, HTTP 408, 429, 500, 502,
                      503, 504), 0 to 20 (default 2)
      --retry-max-time S
                      seconds one page's tries and waits may take (default 300)
      --rate R        requests started a second at most, over all jobs; lowered
                      on 429 and 503 and raised again on success (default 0:
                      no cap)
      --proxy-list FILE
                      spread requests over the proxies in FILE, one
                      http://[USER:PASSWORD@]HOST:PORT a line, each at its own
                      pace (default: the settings file's [fetch] section)
Store:
      --db FILE       the harvest store (default: the settings file's [store]
                      path, else ~/.local/share/ruziduz/harvest.db)
      --no-db         keep nothing in the store for this run
      --resume        continue the newest unfinished run of the same list,
                      hosts and output options: stored pages are not fetched
                      again, failed ones are
      --share         start a run that other programs may join (with a
                      PostgreSQL store: --db postgresql://USER@HOST/DB); it
                      names the join command and writes the whole output
Other:
  -q, --quiet         no progress line on standard error
  -h, --help          this text
      --version       the version

Exit status: 0 every page was read; 1 some page failed after its tries (each
is named on standard error); 2 a usage error, bad settings, unreadable input,
unwritable output or a store that cannot be used; 130 interrupted.
)";
}
