#include "app/run_status.h"

#include "harvest/fetch_failure.h"
#include "text/gbk_literal.h"

namespace {

// Between the page's status and the wait: the two stay apart at a glance.
constexpr char kGap[] = "  ";

}  // namespace

Text PageStatus(const Text& domain, int page) {
  static const Text kDomainLabel = Gbk("当前域名:");
  static const Text kPageLabel = Gbk("     当前提取的关键词页面:");
  return ConcatText(kDomainLabel, domain, kPageLabel, NumberToText(page));
}

Text WaitStatus(const Text& domain, int page, const FetchPolicy::Page& tries,
                std::chrono::milliseconds left) {
  static const Text kServiceBefore = Gbk("等待服务 ");
  static const Text kSeconds = Gbk(" 秒");
  static const Text kTryBefore = Gbk(" 秒后第");
  static const Text kTryAfter = Gbk("次尝试");
  const Text seconds =
      NumberToText(static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count()));
  const Text status = PageStatus(domain, page);
  // A page not yet tried waits for the pace a refusal of an earlier page set.
  if (tries.tries == 0 || IsRefusal(tries.last)) {
    return ConcatText(status, kGap, kServiceBefore, seconds, kSeconds);
  }
  return ConcatText(status, kGap, seconds, kTryBefore, NumberToText(tries.tries + 1), kTryAfter);
}

Text FinishedMessage(const std::vector<PageResult>& failedPages) {
  static const Text kFinished = Gbk("提取完毕！");
  static const Text kPageBefore = Gbk(" 第");
  static const Text kPageAfter = Gbk("页: ");
  static const Text kMoreBefore = Gbk("……另有");
  static const Text kMoreAfter = Gbk("个页面失败");
  if (failedPages.empty()) return kFinished;
  Text message = ConcatText(kFinished, "\n");
  for (std::size_t i = 0; i < failedPages.size() && i < kListedFailures; ++i) {
    const PageResult& page = failedPages[i];
    // The reasons are libcurl's and the reader's, in ASCII, which GBK keeps.
    message = ConcatText(message, "\n", page.request.domain, kPageBefore,
                         NumberToText(page.request.page), kPageAfter, page.failure);
  }
  if (failedPages.size() > kListedFailures) {
    message = ConcatText(message, "\n", kMoreBefore,
                         NumberToText(static_cast<int>(failedPages.size() - kListedFailures)),
                         kMoreAfter);
  }
  return message;
}
