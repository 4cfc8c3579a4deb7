// ruziduz-cli changes [--from RUN] [--to RUN] [DOMAIN...]: for each domain
// harvested whole in both runs, the keywords new in --to and then those lost
// since --from, each in page order, as rows "domain change keyword" (change
// "new" or "lost"). --to defaults to the newest finished or partial run;
// --from to each domain's newest such run before --to that covered it. A named domain
// that cannot be compared so is refused, naming it. When standard error is a
// terminal it says what was compared, so that "no changes" and "nothing
// compared" read differently; standard output is the same either way.
#include <unordered_set>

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
// keywords; left out: 1 not harvested whole in run 5", from the run's list;
// a failure to read it is the answer's.
Result<std::string> ComparedNote(HarvestStore& store, std::optional<std::int64_t> from,
                                 std::int64_t to, const std::vector<Text>& named,
                                 const std::vector<DomainChanges>& changes) {
  Result<std::vector<Text>> list = store.RunDomains(to);
  if (!list) return list.failure();
  Result<std::vector<DomainHarvest>> harvests = RunHarvests(store, to);
  if (!harvests) return harvests.failure();
  std::size_t domains = named.size();
  std::size_t unfinished = 0;  // left out for their harvest in `to`
  if (named.empty()) {
    std::unordered_set<Text> seen;
    for (std::size_t i = 0; i < list->size() && i < harvests->size(); ++i) {
      if (!seen.insert((*list)[i]).second) continue;
      ++domains;
      if (!(*harvests)[i].complete) ++unfinished;
    }
  }
  std::size_t added = 0;
  std::size_t lost = 0;
  for (const DomainChanges& domain : changes) {
    added += domain.changes.added.size();
    lost += domain.changes.lost.size();
  }
  const std::string toRun = "run " + std::to_string(to);
  std::string note =
      "changes: " + toRun + " against " + (from ? "run " + std::to_string(*from) : "earlier runs") +
      ": " + Grouped(changes.size()) + " of " + Counted(domains, "domain", "domains") +
      " compared, " + Grouped(added) + " new and " + Counted(lost, "lost keyword", "lost keywords");
  const std::size_t leftOut = domains - changes.size();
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
  Result<std::vector<DomainChanges>> changes =
      ChangesBetween(store, options.from, to, domains, [&missing](const Text& domain) {
        if (!missing) missing = DomainForMessage(domain);
      });
  if (!changes) return changes.failure();
  if (missing) {
    return Fail(*missing + ": no whole harvest in run " + std::to_string(to) +
                (options.from ? " and run " + std::to_string(*options.from)
                              : " and a run before it that ran to its end"));
  }
  if (IsTerminal(StandardStream::kError)) {
    Result<std::string> note = ComparedNote(store, options.from, to, domains, *changes);
    if (!note) return note.failure();
    WriteMessage(*note);
  }
  Table table{{"domain", "change", "keyword"}, {}};
  for (const DomainChanges& domain : *changes) {
    const std::string name = DomainUtf8(domain.domain);
    for (const std::string& keyword : domain.changes.added) {
      table.rows.push_back({name, "new", keyword});
    }
    for (const std::string& keyword : domain.changes.lost) {
      table.rows.push_back({name, "lost", keyword});
    }
  }
  return TableAnswer(options, table, "changes");
}

}  // namespace

int RunChangesCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, {"from", "to"}, Changes);
}
