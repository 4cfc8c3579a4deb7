// ruziduz-cli gap DOMAIN COMPETITOR...: from each domain's newest whole
// harvest in the store, the keywords one competitor or more has and DOMAIN
// lacks, most competitors first, then in order of first appearance, as rows
// "keyword count competitors" (the competitors comma-separated, in argument
// order). A domain never harvested whole is refused, naming it.
#include "cli/commands.h"
#include "cli/domain_list.h"
#include "cli/query_command.h"
#include "store/store_queries.h"

namespace {

Result<std::string> Gap(HarvestStore& store, const QueryOptions& options) {
  if (options.arguments.size() < 2) return Fail("gap takes DOMAIN and one COMPETITOR or more");
  std::vector<DomainHarvest> harvests;
  for (const std::string& arg : options.arguments) {
    Result<Text> domain = DomainArgument(arg);
    if (!domain) return domain.failure();
    Result<std::optional<DomainHarvest>> harvest = NewestHarvest(store, *domain);
    if (!harvest) return harvest.failure();
    if (!*harvest) return Fail(DomainUtf8(*domain) + ": never harvested whole in " + store.path());
    harvests.push_back(std::move(**harvest));
  }
  const DomainHarvest own = std::move(harvests.front());
  harvests.erase(harvests.begin());
  Table table{{"keyword", "count", "competitors"}, {}};
  std::vector<const std::vector<std::string>*> competitors;
  for (const DomainHarvest& harvest : harvests) competitors.push_back(&harvest.keywords);
  for (const GapKeyword& keyword : KeywordGap(own.keywords, competitors)) {
    std::string holders;
    for (const std::size_t c : keyword.competitors) {
      if (!holders.empty()) holders += ',';
      holders += options.arguments[c + 1];  // as typed
    }
    table.rows.push_back({keyword.keyword, std::to_string(keyword.competitors.size()), holders});
  }
  return TableAnswer(options, table, "gap", {1});
}

}  // namespace

int RunGapCommand(const std::vector<std::string>& args) {
  return RunQueryCommand(args, false, Gap);
}
