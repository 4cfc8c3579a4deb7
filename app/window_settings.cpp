#include "app/window_settings.h"

#include <cstdio>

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

void LoadWindowSettings() {
  Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  gSettingsTrouble.clear();
  if (!settings) {
    std::fprintf(stderr, "ruziduz: settings not used, keeping %s and %s: %s\n", RankHost,
                 KeywordHost, settings.reason().c_str());
    gSettingsTrouble = Trouble("设置文件有误，已用内置设置：", settings.reason());
    settings = ServiceSettings{};
  }
  gWindowHosts = settings->hosts;
  Result<FetchSettings> fetch = LoadFetchSettings(*settings);
  if (!fetch) {
    std::fprintf(stderr, "ruziduz: %s; no proxy used\n", fetch.reason().c_str());
    gSettingsTrouble = Trouble("代理列表有误，不用代理：", fetch.reason());
    fetch = settings->fetch;
  }
  gWindowFetchSettings = std::move(*fetch);
}

const ServiceHosts& WindowHosts() { return gWindowHosts; }

const std::optional<FetchSettings>& WindowFetchSettings() { return gWindowFetchSettings; }

const Text& SettingsTrouble() { return gSettingsTrouble; }
