// The window's runs in the harvest store (store/harvest_store.h), when the
// settings leave it on: each run's domain list, then each page and its
// keywords as they arrive, each page committed at once (a window run is
// paced, so a commit a page costs nothing).
//
// The store never stops the window: when it cannot be opened or a write
// fails, one line on standard error says why, and the window goes on
// without recording while the settings name that store. A PostgreSQL
// server that does not answer, at the open or when lost mid-run, is waited
// for 2 s at most. Each run names its store (app/window_settings.h), so a
// change of settings counts from the next run. Everything runs on the
// user-interface thread.
#ifndef RUZIDUZ_APP_WINDOW_STORE_H_
#define RUZIDUZ_APP_WINDOW_STORE_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "harvest/page_reader.h"
#include "harvest/service_hosts.h"

// How long the window waits for a store's server, when it opens the store
// (libpq waits 2 s at least) and when the server is lost mid-run: the wait
// holds the window still, so it is never the batch command's 10 s and 60 s.
inline constexpr std::chrono::seconds kWindowServerWait(2);

// Opens the store at path when needed (closing another that is open) and
// records a new run of domains; an empty path records nothing.
void BeginWindowRun(const std::string& path, const std::vector<Text>& domains,
                    const ServiceHosts& hosts);
// Records a page of the domain at position in the run's list.
void RecordWindowPage(std::size_t position, const PageResult& page);
// Marks the run ended; finished when every page was read.
void EndWindowRun(bool finished);

// Closes the store, so that it leaves no -wal or -shm file beside it; a run
// still going stays unfinished. The exit routine of the window's store: the
// process ends without destructors.
void CloseWindowStore();

#endif  // RUZIDUZ_APP_WINDOW_STORE_H_
