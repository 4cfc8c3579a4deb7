// The window's settings: the ranking service's hosts, the fetch policy's
// settings with its proxies, and the harvest store, from the user's settings
// file (harvest/service_settings.h). Read at start-up and again before each
// run, so that an edited file counts from the next run; until they are first
// read, the built-in names, no fetch policy and the default store.
#ifndef RUZIDUZ_APP_WINDOW_SETTINGS_H_
#define RUZIDUZ_APP_WINDOW_SETTINGS_H_

#include <optional>
#include <string>

#include "harvest/fetch_policy.h"
#include "harvest/service_hosts.h"
#include "text/text.h"

// Reads the settings file. A bad or unreadable file is reported on stderr
// and kept for ShowSettingsTrouble, with why, and the built-in names, the
// policy's defaults (no proxies) and the default store are used. A proxy
// list that cannot be used is reported the same way, and no run starts
// until it is mended: fetching without the proxies would send the user's
// own address where the user meant to send theirs. The window opens either
// way.
void LoadWindowSettings();

// Before a run: reads the settings file again as LoadWindowSettings does,
// once that has run, and shows a bad file that was not bad at the last
// reading as ShowSettingsTrouble does (an unusable proxy list is the run's
// to show). Nothing for a window whose settings were never read (one loaded
// without ProgramStart, as in a test).
void RereadWindowSettings();

// Shows what the last reading put aside, as a desktop user sees no stderr:
// a short word of it in the status line, and in a message box the whole
// reason and what to do. Nothing when the settings were used.
void ShowSettingsTrouble();

// Whether the settings name a proxy list that could not be used.
bool ProxyListUnusable();

// The hosts of the last reading; the built-in names before the first.
const ServiceHosts& WindowHosts();

// The fetch settings of the last reading. Before the first there are none,
// and a run asks for each page once, as the window always did, and reports
// no failures.
const std::optional<FetchSettings>& WindowFetchSettings();

// The harvest store of the last reading (StoreToOpen); before the first,
// the default store as the environment names it now. Empty: no store.
std::string WindowStorePath();

// The store the settings file names as it is now, for the window's menu: an
// edit counts at once, not from the next run. The default store when the
// file is bad (said at start or at the next run); empty when it turns the
// store off.
std::string StoreNamedNow();

#endif  // RUZIDUZ_APP_WINDOW_SETTINGS_H_
