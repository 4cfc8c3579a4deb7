#include "app/window_settings.h"

#include <cstdio>

#include "harvest/service_settings.h"

namespace {

ServiceHosts gWindowHosts;
std::optional<FetchSettings> gWindowFetchSettings;

}  // namespace

void LoadWindowSettings() {
  Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings) {
    std::fprintf(stderr, "ruziduz: settings not used, keeping %s and %s: %s\n", RankHost,
                 KeywordHost, settings.reason().c_str());
    settings = ServiceSettings{};
  }
  gWindowHosts = settings->hosts;
  Result<FetchSettings> fetch = LoadFetchSettings(*settings);
  if (!fetch) {
    std::fprintf(stderr, "ruziduz: %s; no proxy used\n", fetch.reason().c_str());
    fetch = settings->fetch;
  }
  gWindowFetchSettings = std::move(*fetch);
}

const ServiceHosts& WindowHosts() { return gWindowHosts; }

const std::optional<FetchSettings>& WindowFetchSettings() { return gWindowFetchSettings; }
