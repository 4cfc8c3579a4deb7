// The ranking service's hosts for the window's runs: those of the user's
// settings file (harvest/service_settings.h), read once at start-up, else the
// built-in names.
#ifndef RUZIDUZ_APP_WINDOW_HOSTS_H_
#define RUZIDUZ_APP_WINDOW_HOSTS_H_

#include "harvest/service_hosts.h"

// Reads the settings file. A bad or unreadable file is reported on stderr,
// with why, and the built-in names stay; the window opens either way.
void LoadWindowHosts();

// The hosts LoadWindowHosts chose; the built-in names before it has run.
const ServiceHosts& WindowHosts();

#endif  // RUZIDUZ_APP_WINDOW_HOSTS_H_
