#include "app/extraction_run.h"

#include <chrono>
#include <optional>
#include <random>
#include <utility>

#include "app/globals.h"
#include "app/keyword_display.h"
#include "app/window_settings.h"
#include "app/window_store.h"
#include "harvest/domain_walk.h"
#include "harvest/fetch_policy.h"
#include "harvest/request_policy.h"
#include "host/host.h"
#include "text/gbk_literal.h"
#include "web/web_access.h"

namespace {

// "当前域名:DOMAIN     当前提取的关键词页面:N", shown before page N is requested.
Text PageStatus(const Text& domain, int page) {
  static const Text kDomainLabel = Gbk("当前域名:");
  static const Text kPageLabel = Gbk("     当前提取的关键词页面:");
  return ConcatText(kDomainLabel, domain, kPageLabel, NumberToText(page));
}

// The window's fetch: names the page on the status line, then requests it
// as every page is requested (harvest/request_policy.h). Without a fetch
// policy, once: WebAccess tells no reason for a failure, and its empty body
// reads as an empty page. With one, through the policy, whose waits are
// spent handling window events, so Esc ends the program even in a long
// Retry-After pause.
WebResponse FetchShowingStatus(const PageRequest& page, FetchPolicy* policy) {
  WriteText(Control::StatusLine, PageStatus(page.domain, page.page));
  WebRequest request = PageWebRequest(page.address, kDefaultTimeoutSeconds);
  if (!policy) return WebResponse{WebAccess(request), 0, {}};
  return FetchWithPolicy(
      *policy, request, [](WebRequest& attempt) { return WebAccessResponse(attempt); },
      [](std::chrono::milliseconds wait) {
        // DelayWithEvents takes an int of milliseconds; a policy wait is at
        // most a day, which fits.
        DelayWithEvents(static_cast<int>(wait.count()));
      },
      [] { return FetchClock::now(); });
}

}  // namespace

void RunExtraction() {
  static const Text kNoDomains = Gbk("请输入要查询的域名！");
  static const Text kNoDomainsTitle = Gbk("提示：");
  static const Text kStarting = Gbk("软件初始化。。。。");
  static const Text kTotalBefore = Gbk("本次提取,共得关键字");
  static const Text kTotalAfter = Gbk("条！");
  static const Text kFailedAfter = Gbk("个页面失败");
  static const Text kFinished = Gbk("提取完毕！");
  static const Text kFinishedTitle = Gbk("提示");

  if (CompareText(ReadText(Control::DomainBox), "") == 0) {
    ShowMessage(kNoDomains, MessageFlags::Ok, kNoDomainsTitle);
    return;
  }
  SetDisabled(Control::ExtractButton, true);
  WriteText(Control::StatusLine, kStarting);
  // Read once: what the user types into 编辑框1 during the run's pauses does
  // not change the run. Empty lines (also between two line breaks) are
  // skipped; a line of blanks is a domain like any other.
  TextArray domains;
  for (Text& line : SplitText(ReadText(Control::DomainBox), "\r\n")) {
    if (!line.empty()) domains.push_back(std::move(line));
  }
  int runTotal = 0;
  int failedPages = 0;
  const ServiceHosts& hosts = WindowHosts();
  // Seeded once per run, so that two windows do not wait in step.
  std::optional<FetchPolicy> policy;
  if (WindowFetchSettings()) policy.emplace(*WindowFetchSettings(), std::random_device{}());
  const PageFetch fetch = [&policy](const PageRequest& page) {
    return FetchShowingStatus(page, policy ? &*policy : nullptr);
  };
  BeginWindowRun(domains, hosts);
  RankingPageReader reader(hosts.keywordHost);
  std::size_t position = 0;
  bool everyPageRead = true;
  // Each page is kept in the store as it arrives, and its keywords are shown
  // at the paced rate before the next page is requested.
  const PageSink showKeywords = [&](PageResult&& page) {
    RecordWindowPage(position, page);
    everyPageRead = everyPageRead && page.failure.empty();
    // Only a run under the policy knows why a page failed.
    if (policy && !page.failure.empty()) ++failedPages;
    PendingKeywords = std::move(page.keywords);
    runTotal += static_cast<int>(PendingKeywords.size());
    FlushKeywords();
  };
  for (; position < domains.size(); ++position) {
    WalkDomain(domains[position], hosts, reader, fetch, showKeywords);
  }
  EndWindowRun(everyPageRead);
  SetDisabled(Control::ExtractButton, false);
  // A run that lost pages says so after the total; one that lost none shows
  // the total alone.
  Text total = ConcatText(kTotalBefore, NumberToText(runTotal), kTotalAfter);
  if (failedPages > 0) total = ConcatText(total, " ", NumberToText(failedPages), kFailedAfter);
  WriteText(Control::StatusLine, total);
  ExtractionFinished = true;
  ShowMessage(kFinished, MessageFlags::Information, kFinishedTitle);
}

void OnExtractClicked() { RunExtraction(); }
