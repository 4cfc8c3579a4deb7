/*
 * Reads the service settings file and keeps the result in three file-local values: the hosts, the
 * fetch settings and a GBK trouble text for the status line. The accessors return references to
 * these values. Before LoadWindowHosts runs, WindowFetchSettings is empty. Once it has run, it
 * always holds settings, which are the defaults when the file cannot be used.
 */
#include "app/window_hosts.h"

#include <cstdio>

#include "harvest/proxy_list.h"
#include "harvest/service_settings.h"
#include "text/gbk_literal.h"
#include "text/unicode_text.h"

namespace {

ServiceHosts gWindowHosts;
std::optional<FetchSettings> gWindowFetchSettings;
Text gSettingsTrouble;

// What the status line says: what was put aside, then the reason, whose
// path may hold any character (one that is not UTF-8 drops the reason).
Text Trouble(const char* putAside, const std::string& reason) {
  return ConcatText(Gbk(putAside), TextFromUtf8(reason).value_or(Text()));
}

}  // namespace

void LoadWindowHosts() {
  const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  // This is set before the early return below, so an unusable file still leaves default fetch
  // settings rather than none.
  gWindowFetchSettings = FetchSettings{};
  // Cleared so that a second load keeps no trouble text from an earlier one.
  gSettingsTrouble.clear();
  if (!settings) {
    std::fprintf(stderr, "ruziduz: settings not used, keeping %s and %s: %s\n", RankHost,
                 KeywordHost, settings.reason().c_str());
    gSettingsTrouble = Trouble("设置文件有误，已用内置设置：", settings.reason());
    gWindowHosts = ServiceHosts{};
    return;
  }
  gWindowHosts = settings->ApplyTo(ServiceHosts{});
  FetchSettings& fetch = *gWindowFetchSettings;
  // A setting the file leaves out keeps its FetchSettings default.
  fetch.retries = settings->retries.value_or(fetch.retries);
  fetch.retryMaxTimeSeconds = settings->retryMaxTimeSeconds.value_or(fetch.retryMaxTimeSeconds);
  fetch.rate = settings->rate.value_or(fetch.rate);
  // A bad proxy list changes only the trouble text and leaves the proxies at their default. The
  // hosts and the other fetch settings stay as the file gave them.
  if (settings->proxyList) {
    Result<std::vector<ProxyAddress>> proxies = ReadProxyList(*settings->proxyList);
    if (proxies) {
      fetch.proxies = std::move(*proxies);
    } else {
      std::fprintf(stderr, "ruziduz: proxy list not used: %s\n", proxies.reason().c_str());
      gSettingsTrouble = Trouble("代理列表有误，不用代理：", proxies.reason());
    }
  }
}

const ServiceHosts& WindowHosts() { return gWindowHosts; }

const std::optional<FetchSettings>& WindowFetchSettings() { return gWindowFetchSettings; }

const Text& SettingsTrouble() { return gSettingsTrouble; }
