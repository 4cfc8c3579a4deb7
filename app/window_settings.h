// The window's settings: the ranking service's hosts and the fetch policy's
// settings of the user's settings file (harvest/service_settings.h), read
// once at start-up, else the built-in names and the policy's defaults
// (2 retries, no cap, no proxies).
#ifndef RUZIDUZ_APP_WINDOW_SETTINGS_H_
#define RUZIDUZ_APP_WINDOW_SETTINGS_H_

#include <optional>

#include "harvest/fetch_policy.h"
#include "harvest/service_hosts.h"
#include "text/text.h"

// Reads the settings file. A bad or unreadable file is reported on stderr
// and in SettingsTrouble, with why, and the built-in names and policy
// defaults stay. A proxy list that cannot be used is reported the same way,
// and no run starts until it is mended: fetching without the proxies would
// send the user's own address where the user meant to send theirs. The
// window opens either way.
void LoadWindowSettings();

// Shows what LoadWindowSettings put aside, as a desktop user sees no
// stderr: a short word of it in the status line, and in a message box the
// whole reason and what to do. Nothing when the settings were used.
void ShowSettingsTrouble();

// Whether the settings name a proxy list that could not be used.
bool ProxyListUnusable();

// The hosts LoadWindowSettings chose; the built-in names before it has run.
const ServiceHosts& WindowHosts();

// The fetch settings LoadWindowSettings chose. Before it has run there are
// none, and a run asks for each page once, as the window always did, and
// reports no failures (a window loaded without ProgramStart, as in a test).
const std::optional<FetchSettings>& WindowFetchSettings();

#endif  // RUZIDUZ_APP_WINDOW_SETTINGS_H_
