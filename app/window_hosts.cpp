#include "app/window_hosts.h"

#include <cstdio>

#include "harvest/service_settings.h"

namespace {

ServiceHosts gWindowHosts;

}  // namespace

void LoadWindowHosts() {
  const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  if (!settings) {
    std::fprintf(stderr, "ruziduz: settings not used, keeping %s and %s: %s\n", RankHost,
                 KeywordHost, settings.reason().c_str());
    gWindowHosts = ServiceHosts{};
    return;
  }
  gWindowHosts = settings->ApplyTo(ServiceHosts{});
}

const ServiceHosts& WindowHosts() { return gWindowHosts; }
