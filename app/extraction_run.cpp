#include "app/extraction_run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <utility>

#include "app/globals.h"
#include "app/keyword_display.h"
#include "app/run_status.h"
#include "app/window_settings.h"
#include "app/window_store.h"
#include "harvest/domain_walk.h"
#include "harvest/fetch_policy.h"
#include "harvest/request_policy.h"
#include "host/host.h"
#include "text/gbk_literal.h"
#include "web/web_access.h"

namespace {

using std::chrono::milliseconds;

// Waits shorter than this pass without a word: the status would only flicker.
constexpr milliseconds kShownWait(500);
constexpr milliseconds kCountdownStep(1000);

// Spends a policy wait handling window events, with the wait on the status
// line counting down; the page's own status comes back when it ends.
void WaitShowingStatus(const PageRequest& page, milliseconds wait, const FetchPolicy::Page& tries) {
  if (wait < kShownWait) {
    DelayWithEvents(static_cast<int>(wait.count()));
    return;
  }
  const FetchClock::time_point end = FetchClock::now() + wait;
  for (milliseconds left = wait; left > milliseconds(0);
       left = std::chrono::ceil<milliseconds>(end - FetchClock::now())) {
    WriteText(Control::kStatusLine, WaitStatus(page.domain, page.page, tries, left));
    // A policy wait is at most a day, whose milliseconds fit an int.
    DelayWithEvents(static_cast<int>(std::min(left, kCountdownStep).count()));
  }
  WriteText(Control::kStatusLine, PageStatus(page.domain, page.page));
}

// The window's fetch: names the page on the status line, then requests it
// as every page is requested (harvest/request_policy.h). Without a fetch
// policy, once: WebAccess tells no reason for a failure, and its empty body
// reads as an empty page. With one, through the policy, whose waits are
// spent handling window events, so Esc ends the program even in a long
// Retry-After pause, and the status line says what the run waits for.
WebResponse FetchShowingStatus(const PageRequest& page, FetchPolicy* policy) {
  WriteText(Control::kStatusLine, PageStatus(page.domain, page.page));
  WebRequest request = PageWebRequest(page.address, kDefaultTimeoutSeconds);
  if (!policy) return WebResponse{WebAccess(request), 0, {}};
  return FetchWithPolicy(
      *policy, request, [](WebRequest& attempt) { return WebAccessResponse(attempt); },
      [&page](milliseconds wait, const FetchPolicy::Page& tries) {
        WaitShowingStatus(page, wait, tries);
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
  static const Text kFinishedTitle = Gbk("提示");

  if (CompareText(ReadText(Control::kDomainBox), "") == 0) {
    ShowMessage(kNoDomains, MessageFlags::kOk, kNoDomainsTitle);
    return;
  }
  RereadWindowSettings();
  if (ProxyListUnusable()) {
    ShowSettingsTrouble();
    return;
  }
  SetDisabled(Control::kExtractButton, true);
  WriteText(Control::kStatusLine, kStarting);
  // Read once: what the user types into 编辑框1 during the run's pauses does
  // not change the run. Empty lines (also between two line breaks) are
  // skipped; a line of blanks is a domain like any other.
  TextArray domains;
  for (Text& line : SplitText(ReadText(Control::kDomainBox), "\r\n")) {
    if (!line.empty()) domains.push_back(std::move(line));
  }
  int runTotal = 0;
  std::vector<PageResult> failedPages;
  const ServiceHosts hosts = WindowHosts();
  // Seeded once per run, so that two windows do not wait in step.
  std::optional<FetchPolicy> policy;
  if (WindowFetchSettings()) policy.emplace(*WindowFetchSettings(), std::random_device{}());
  const PageFetch fetch = [&policy](const PageRequest& page) {
    return FetchShowingStatus(page, policy ? &*policy : nullptr);
  };
  BeginWindowRun(WindowStorePath(), domains, hosts);
  RankingPageReader reader(hosts.keywordHost);
  std::size_t position = 0;
  bool everyPageRead = true;
  // Each page is kept in the store as it arrives, and its keywords are shown
  // at the paced rate before the next page is requested.
  const PageSink showKeywords = [&](PageResult&& page) {
    RecordWindowPage(position, page);
    everyPageRead = everyPageRead && page.failure.empty();
    // Only a run under the policy knows why a page failed.
    if (policy && !page.failure.empty()) {
      failedPages.push_back(PageResult{page.request, {}, page.furtherPages, page.failure});
    }
    PendingKeywords = std::move(page.keywords);
    runTotal += static_cast<int>(PendingKeywords.size());
    FlushKeywords();
  };
  for (; position < domains.size(); ++position) {
    WalkDomain(domains[position], hosts, reader, fetch, showKeywords);
  }
  EndWindowRun(everyPageRead);
  SetDisabled(Control::kExtractButton, false);
  // A run that lost pages says so after the total; one that lost none shows
  // the total alone.
  Text total = ConcatText(kTotalBefore, NumberToText(runTotal), kTotalAfter);
  if (!failedPages.empty()) {
    total =
        ConcatText(total, " ", NumberToText(static_cast<int>(failedPages.size())), kFailedAfter);
  }
  WriteText(Control::kStatusLine, total);
  ExtractionFinished = true;
  // Which pages failed, and why, is too long for the status line: the
  // completion message lists them under its own text.
  ShowMessage(FinishedMessage(failedPages), MessageFlags::kInformation, kFinishedTitle);
}

void OnExtractClicked() { RunExtraction(); }
