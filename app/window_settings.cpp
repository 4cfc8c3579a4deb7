/*
 * Keeps the last reading of the settings file in file-scope state that the accessors below hand
 * out. LoadWindowSettings fills the hosts, store path and fetch settings, falls back to built-in
 * settings when the file or its proxy list fails, and keeps the trouble text that
 * ShowSettingsTrouble shows later. StoreNamedNow reads the file afresh without touching that
 * state.
 */
#include "app/window_settings.h"

#include <cstdio>

#include "harvest/service_settings.h"
#include "host/host.h"
#include "text/gbk_literal.h"
#include "text/message_text.h"
#include "text/unicode_text.h"

namespace {

// Set by the first load; RereadWindowSettings and WindowStorePath act differently until then.
bool gSettingsRead = false;
ServiceHosts gWindowHosts;
std::optional<FetchSettings> gWindowFetchSettings;
std::string gWindowStorePath;
Text gSettingsTrouble;
Text gSettingsTroubleDetail;
bool gProxyListUnusable = false;

// What was put aside, for the status line, and with the reason under it
// and what the user can do, for the message box. The reason's path may hold
// any character: bytes that are not UTF-8 are shown escaped.
void NoteTrouble(const char* putAside, const std::string& reason, const char* remedy) {
  gSettingsTrouble = Gbk(putAside);
  const Text shownReason = TextFromUtf8(TerminalText(reason)).value_or(Text());
  gSettingsTroubleDetail =
      ConcatText(gSettingsTrouble, Gbk("：\n"), shownReason, Text("\n"), Gbk(remedy));
}

}  // namespace

void LoadWindowSettings() {
  gSettingsRead = true;
  Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  // Cleared at every reading, so trouble from an earlier reading goes once the file is mended.
  gSettingsTrouble.clear();
  gSettingsTroubleDetail.clear();
  gProxyListUnusable = false;
  if (!settings) {
    std::fprintf(stderr, "ruziduz: settings not used, keeping %s and %s: %s\n", RankHost,
                 KeywordHost, settings.reason().c_str());
    NoteTrouble("设置文件有误，已用内置设置", settings.reason(),
                "改正设置文件后，下次提取即可使用。");
    // Built-in settings stand in, so the steps below still fill hosts, store and fetch.
    settings = ServiceSettings{};
  }
  gWindowHosts = settings->hosts;
  gWindowStorePath = StoreToOpen({}, *settings);
  Result<FetchSettings> fetch = LoadFetchSettings(*settings);
  if (!fetch) {
    std::fprintf(stderr, "ruziduz: %s; no run starts\n", fetch.reason().c_str());
    NoteTrouble("代理列表有误，不能提取", fetch.reason(), "改正代理列表后再提取。");
    gProxyListUnusable = true;
    // Falls back to the settings' own fetch part, but the flag above makes ProxyListUnusable
    // report true.
    fetch = settings->fetch;
  }
  gWindowFetchSettings = std::move(*fetch);
}

void RereadWindowSettings() {
  if (!gSettingsRead) return;
  const Text before = gSettingsTroubleDetail;
  LoadWindowSettings();
  // Shows only trouble that differs from the last reading's, so the same box does not come back
  // before every run.
  if (!gProxyListUnusable && gSettingsTroubleDetail != before) ShowSettingsTrouble();
}

bool ProxyListUnusable() { return gProxyListUnusable; }

void ShowSettingsTrouble() {
  if (gSettingsTrouble.empty()) return;
  WriteText(Control::kStatusLine, gSettingsTrouble);
  ShowMessage(gSettingsTroubleDetail, MessageFlags::kError, Gbk("设置有误"));
}

const ServiceHosts& WindowHosts() { return gWindowHosts; }

const std::optional<FetchSettings>& WindowFetchSettings() { return gWindowFetchSettings; }

std::string WindowStorePath() {
  return gSettingsRead ? gWindowStorePath : StoreToOpen({}, ServiceSettings{});
}

std::string StoreNamedNow() {
  const Result<ServiceSettings> settings = ReadServiceSettings(ServiceSettingsPath());
  return StoreToOpen({}, settings ? *settings : ServiceSettings{});
}
