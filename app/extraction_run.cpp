#include "app/extraction_run.h"

#include <utility>

#include "app/globals.h"
#include "app/keyword_display.h"
#include "app/window_hosts.h"
#include "harvest/domain_walk.h"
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
// as every page is requested (harvest/request_policy.h). WebAccess tells no
// reason for a failure; its empty body reads as an empty page.
WebResponse FetchShowingStatus(const PageRequest& page) {
  WriteText(Control::StatusLine, PageStatus(page.domain, page.page));
  WebRequest request = PageWebRequest(page.address, kDefaultTimeoutSeconds);
  return WebResponse{WebAccess(request), 0, {}};
}

}  // namespace

void RunExtraction() {
  static const Text kNoDomains = Gbk("请输入要查询的域名！");
  static const Text kNoDomainsTitle = Gbk("提示：");
  static const Text kStarting = Gbk("软件初始化。。。。");
  static const Text kTotalBefore = Gbk("本次提取,共得关键字");
  static const Text kTotalAfter = Gbk("条！");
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
  const TextArray lines = SplitText(ReadText(Control::DomainBox), "\r\n");
  int runTotal = 0;
  const ServiceHosts& hosts = WindowHosts();
  RankingPageReader reader(hosts.keywordHost);
  // Each page's keywords are shown at the paced rate before the next page is
  // requested.
  const PageSink showKeywords = [&runTotal](PageResult&& page) {
    PendingKeywords = std::move(page.keywords);
    runTotal += static_cast<int>(PendingKeywords.size());
    FlushKeywords();
  };
  for (const Text& line : lines) {
    if (line.empty()) continue;
    WalkDomain(line, hosts, reader, FetchShowingStatus, showKeywords);
  }
  SetDisabled(Control::ExtractButton, false);
  WriteText(Control::StatusLine, ConcatText(kTotalBefore, NumberToText(runTotal), kTotalAfter));
  ExtractionFinished = true;
  ShowMessage(kFinished, MessageFlags::Information, kFinishedTitle);
}

void OnExtractClicked() { RunExtraction(); }
