#include "app/window_hosts.h"

#include <cstdio>

#include "harvest/proxy_list.h"
#include "harvest/service_settings.h"

namespace {

ServiceHosts gWindowHosts;
std::optional<FetchSettings> gWindowFetchSettings;

}  // namespace

void LoadWindowHosts() {
  const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  gWindowFetchSettings = FetchSettings{};
  if (!settings) {
    std::fprintf(stderr, "ruziduz: settings not used, keeping %s and %s: %s\n", RankHost,
                 KeywordHost, settings.reason().c_str());
    gWindowHosts = ServiceHosts{};
    return;
  }
  gWindowHosts = settings->ApplyTo(ServiceHosts{});
  FetchSettings& fetch = *gWindowFetchSettings;
  fetch.retries = settings->retries.value_or(fetch.retries);
  fetch.retryMaxTimeSeconds = settings->retryMaxTimeSeconds.value_or(fetch.retryMaxTimeSeconds);
  fetch.rate = settings->rate.value_or(fetch.rate);
  if (settings->proxyList) {
    Result<std::vector<ProxyAddress>> proxies = ReadProxyList(*settings->proxyList);
    if (proxies) {
      fetch.proxies = std::move(*proxies);
    } else {
      std::fprintf(stderr, "ruziduz: proxy list not used: %s\n", proxies.reason().c_str());
    }
  }
}

const ServiceHosts& WindowHosts() { return gWindowHosts; }

const std::optional<FetchSettings>& WindowFetchSettings() { return gWindowFetchSettings; }
