// The texts of the extraction run's status line and completion message:
// the page being requested, what a wait is for, and the pages that failed.
// All texts are GBK.
#ifndef RUZIDUZ_APP_RUN_STATUS_H_
#define RUZIDUZ_APP_RUN_STATUS_H_

#include <chrono>
#include <vector>

#include "harvest/fetch_policy.h"
#include "harvest/page_reader.h"
#include "text/text.h"

// "当前域名:DOMAIN     当前提取的关键词页面:N", shown before page N is requested.
Text PageStatus(const Text& domain, int page);

// The page's status with what the run waits for after it, `left` still to
// go (shown in whole seconds, rounded up): "  等待服务 N 秒" while the
// service's refusal or pace holds the page back, "  N 秒后第K次尝试" before
// try K after a failure.
Text WaitStatus(const Text& domain, int page, const FetchPolicy::Page& tries,
                std::chrono::milliseconds left);

// The completion message: "提取完毕！" alone when no page failed; otherwise
// followed by a blank line and one line a failed page, "DOMAIN 第N页: WHY",
// at most kListedFailures of them and then how many more failed.
inline constexpr std::size_t kListedFailures = 20;
Text FinishedMessage(const std::vector<PageResult>& failedPages);

#endif  // RUZIDUZ_APP_RUN_STATUS_H_
