// ruziduz-cli changes [--from RUN] [--to RUN] [DOMAIN...]: for each domain
// harvested whole in both runs, the keywords new in --to and then those lost
// since --from, each in page order, as rows "domain change keyword" (change
// "new" or "lost"). --to defaults to the newest finished run; --from to each
// domain's newest finished run before --to that covered it. A named domain
// that cannot be compared so is refused, naming it.
#include "cli/commands.h"
#include "cli/domain_list.h"
#include "cli/query_command.h"
#include "store/store_queries.h"

namespace {

Result<std::string> Changes(HarvestStore& store, const QueryOptions& options) {
  std::vector<Text> domains;
  for (const std::string& arg : options.arguments) {
    Result<Text> domain = DomainArgument(arg);
    if (!domain) return domain.failure();
    domains.push_back(*domain);
  }
  for (const std::optional<std::int64_t>& id : {options.from, options.to}) {
    if (!id) continue;
    Result<std::optional<RunSummary>> run = FindRun(store, *id);
    if (!run) return run.failure();
    if (!*run) return Fail("no run " + std::to_string(*id) + " in " + store.path());
  }
  std::optional<std::int64_t> to = options.to;
  if (!to) {
    Result<std::optional<std::int64_t>> newest = NewestWalkedRun(store, std::nullopt);
    if (!newest) return newest.failure();
    if (!*newest)
      return Fail("no run that ran to its end in " + store.path() + " (name one with --to)");
    to = *newest;
  }
  std::optional<std::string> missing;
  Result<std::vector<DomainChanges>> changes =
      ChangesBetween(store, options.from, *to, domains, [&missing](const Text& domain) {
        if (!missing) missing = DomainUtf8(domain);
      });
  if (!changes) return changes.failure();
  if (missing) {
    return Fail(*missing + ": no whole harvest in run " + std::to_string(*to) +
                (options.from ? " and run " + std::to_string(*options.from)
                              : " and a run before it that ran to its end"));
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
  return RunQueryCommand(args, true, Changes);
}
