// ruziduz-cli changes [--from RUN] [--to RUN] [DOMAIN...]: for each domain
// harvested whole in both runs, the keywords new in --to and then those lost
// since --from, each in page order, as rows "domain change keyword" (change
// "new" or "lost"). --to defaults to the newest finished or partial run;
// --from to each domain's newest such run before --to that covered it. A named domain
// that cannot be compared so is refused, naming it. When standard error is a
// terminal it says what was compared, so that "no changes" and "nothing
// compared" read differently; standard output is the same either way.
#include "cli/commands.h"
#include "cli/domain_list.h"
#include "cli/platform.h"
#include "cli/query_command.h"
#include "cli/terminal_output.h"
#include "store/store_queries.h"
#include "text/decimal.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return Grouped(n) + " " + (n == 1 ? one : many);
}

// "changes: run 5 against run 4: 3 of 4 domains compared, 12 new and 7 lost
// keywords; left out: 1 not harvested whole in run 5", from what the walk
// met.
std::string ComparedNote(std::optional<std::int64_t> from, std::int64_t to,
                         const ChangesTally& tally) {
  const std::string toRun = "run " + std::to_string(to);
  std::string note =
      "changes: " + toRun + " against " + (from ? "run " + std::to_string(*from) : "earlier runs") +
      ": " + Grouped(tally.compared) + " of " + Counted(tally.domains, "domain", "domains") +
      " compared, " + Grouped(tally.added) + " new and " +
      Counted(tally.lost, "lost keyword", "lost keywords");
  const std::size_t leftOut = tally.domains - tally.compared;
  const std::size_t unfinished = tally.unfinished;
  if (leftOut > 0) {
    note += "; left out:";
    if (unfinished > 0) note += " " + Grouped(unfinished) + " not harvested whole in " + toRun;
    if (unfinished > 0 && leftOut > unfinished) note += ",";
    if (leftOut > unfinished) {
      note += " " + Grouped(leftOut - unfinished) + " with no whole harvest in " +
              (from ? "run " + std::to_string(*from) : std::string("an earlier run"));
    }
  }
  return note + "\n";
}

Result<std::string> Changes(HarvestStore& store, const CliOptions& options) {
  std::vector<Text> domains;
  for (const std::string& arg : options.arguments) {
    Result<Text> domain = DomainArgument(arg);
    if (!domain) return domain.failure();
    domains.push_back(*domain);
  }
  if (options.from) {
    if (Result<RunSummary> from = ChosenRun(store, options.from, "--from"); !from) {
      return from.failure();
    }
  }
  const Result<RunSummary> toRun = ChosenRun(store, options.to, "--to");
  if (!toRun) return toRun.failure();
  const std::int64_t to = toRun->id;
  std::optional<std::string> missing;
  Table table{{"domain", "change", "keyword"}, {}};
  const Result<ChangesTally> tally = ForEachChange(
      store, options.from, to, domains,
      [&table](DomainChanges&& domain) -> Status {
        const std::string name = DomainUtf8(domain.domain);
        for (std::string& keyword : domain.changes.added) {
          table.rows.push_back({name, "new", std::move(keyword)});
        }
        for (std::string& keyword : domain.changes.lost) {
          table.rows.push_back({name, "lost", std::move(keyword)});
        }
        return {};
      },
      [&missing](const Text& domain) {
        if (!missing) missing = DomainForMessage(domain);
      });
  if (!tally) return tally.failure();
  if (missing) {
    return Fail(*missing + ": no whole harvest in run " + std::to_string(to) +
                (options.from ? " and run " + std::to_string(*options.from)
                              : " and a run before it that ran to its end"));
  }
  if (IsTerminal(StandardStream::kError)) WriteMessage(ComparedNote(options.from, to, *tally));
  return TableAnswer(options, table, "changes");
}

}  // namespace

int RunChangesCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, {"from", "to"}, Changes);
}
