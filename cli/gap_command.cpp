// ruziduz-cli gap DOMAIN COMPETITOR...: from each domain's newest whole
// harvest in the store, the keywords one competitor or more has and DOMAIN
// lacks, most competitors first, then in order of first appearance, as rows
// "keyword count competitors" (the competitors comma-separated, in argument
// order). A domain never harvested whole is refused, naming it. When
// standard error is a terminal it says what was compared; standard output is
// the same either way.
#include "cli/commands.h"
#include "cli/domain_list.h"
#include "cli/platform.h"
#include "cli/query_command.h"
#include "cli/terminal_output.h"
#include "store/store_queries.h"
#include "text/decimal.h"
#include "text/message_text.h"

namespace {

// "gap: a.com (run 2) against 2 competitors (b.com run 2, c.com run 1): 5
// keywords a.com lacks", the domains as typed, as MessageValue writes them.
std::string ComparedNote(const std::vector<std::string>& typed, const DomainHarvest& own,
                         const std::vector<DomainHarvest>& competitors, std::size_t lacked) {
  const std::string domain = MessageValue(typed[0]);
  std::string note = "gap: " + domain + " (run " + std::to_string(own.run) + ") against " +
                     Grouped(competitors.size()) +
                     (competitors.size() == 1 ? " competitor (" : " competitors (");
  for (std::size_t c = 0; c < competitors.size(); ++c) {
    if (c > 0) note += ", ";
    note += MessageValue(typed[c + 1]) + " run " + std::to_string(competitors[c].run);
  }
  return note + "): " + Grouped(lacked) + (lacked == 1 ? " keyword " : " keywords ") + domain +
         " lacks\n";
}

Result<std::string> Gap(HarvestStore& store, const CliOptions& options) {
  if (options.arguments.size() < 2) return Fail("gap takes DOMAIN and one COMPETITOR or more");
  std::vector<DomainHarvest> harvests;
  for (const std::string& arg : options.arguments) {
    Result<Text> domain = DomainArgument(arg);
    if (!domain) return domain.failure();
    Result<std::optional<DomainHarvest>> harvest = NewestHarvest(store, *domain);
    if (!harvest) return harvest.failure();
    if (!*harvest) {
      return Fail(DomainForMessage(*domain) + ": never harvested whole in " + store.shownName());
    }
    harvests.push_back(std::move(**harvest));
  }
  const DomainHarvest own = std::move(harvests.front());
  harvests.erase(harvests.begin());
  std::vector<const std::vector<std::string>*> competitors;
  for (const DomainHarvest& harvest : harvests) competitors.push_back(&harvest.keywords);
  const std::vector<GapKeyword> gap = KeywordGap(own.keywords, competitors);
  if (IsTerminal(StandardStream::kError)) {
    WriteMessage(ComparedNote(options.arguments, own, harvests, gap.size()));
  }
  Table table{{"keyword", "count", "competitors"}, {}};
  for (const GapKeyword& keyword : gap) {
    std::string holders;
    for (const std::size_t c : keyword.competitors) {
      if (!holders.empty()) holders += ',';
      holders += options.arguments[c + 1];  // as typed
    }
    table.rows.push_back(
        {keyword.keyword, static_cast<long long>(keyword.competitors.size()), holders});
  }
  return TableAnswer(options, table, "gap");
}

}  // namespace

int RunGapCommand(const std::vector<std::string>& args) { return RunQueryCommand(args, {}, Gap); }
