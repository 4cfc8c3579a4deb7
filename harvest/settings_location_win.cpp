// Where the settings file and the store live on Windows: the settings roam
// with the user (APPDATA), the store stays on the machine (LOCALAPPDATA).
#include "harvest/settings_location.h"
#include "harvest/store_name.h"
#include "text/utf8_path.h"

namespace {

constexpr FolderPlace kSettingsPlaces[] = {
    {"APPDATA", "%APPDATA%", "\\ruziduz\\ruziduz.conf"},
};

constexpr FolderPlace kStorePlaces[] = {
    {"LOCALAPPDATA", "%LOCALAPPDATA%", "\\ruziduz\\harvest.db"},
};

}  // namespace

std::span<const FolderPlace> SettingsPlaces() { return kSettingsPlaces; }

std::span<const FolderPlace> StorePlaces() { return kStorePlaces; }

// "C:\Users\u\..." or "\\server\share\..."; a relative value would make the
// place depend on the current folder.
bool IsAbsoluteFolder(const char* value) {
  return value[0] != '\0' && Utf8Path(value).is_absolute();
}

const char* PostgresPasswordFile() { return "%APPDATA%\\postgresql\\pgpass.conf"; }

const char* PostgresAuthorityFile() { return "%APPDATA%\\postgresql\\root.crt"; }
