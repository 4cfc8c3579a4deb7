// Where the settings file and the store live on Linux: the XDG base
// directories, else the folders under HOME they default to.
#include "harvest/settings_location.h"
#include "harvest/store_name.h"

namespace {

constexpr FolderPlace kSettingsPlaces[] = {
    {"XDG_CONFIG_HOME", "$XDG_CONFIG_HOME", "/ruziduz/ruziduz.conf"},
    {"HOME", "~", "/.config/ruziduz/ruziduz.conf"},
};

constexpr FolderPlace kStorePlaces[] = {
    {"XDG_DATA_HOME", "$XDG_DATA_HOME", "/ruziduz/harvest.db"},
    {"HOME", "~", "/.local/share/ruziduz/harvest.db"},
};

}  // namespace

std::span<const FolderPlace> SettingsPlaces() { return kSettingsPlaces; }

std::span<const FolderPlace> StorePlaces() { return kStorePlaces; }

// A relative value would make the place depend on the current folder.
bool IsAbsoluteFolder(const char* value) { return value[0] == '/'; }

const char* PostgresPasswordFile() { return "~/.pgpass"; }

const char* PostgresAuthorityFile() { return "~/.postgresql/root.crt"; }
