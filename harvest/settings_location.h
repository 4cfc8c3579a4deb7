// Where the settings file and the harvest store live by default: under a
// folder an environment variable names, the first variable that names an
// absolute folder winning. settings_location_posix.cpp and _win.cpp give
// each system's variables; settings_location.cpp resolves them, both for the
// programs and for the help that tells a user where to look.
#ifndef RUZIDUZ_HARVEST_SETTINGS_LOCATION_H_
#define RUZIDUZ_HARVEST_SETTINGS_LOCATION_H_

#include <span>

// A place under the folder variable names: "below" is the rest of the path,
// with its leading separator; "written" is the variable as this system's
// shell and documentation write it ("~", "%APPDATA%").
struct FolderPlace {
  const char* variable;
  const char* written;
  const char* below;
};

// Each system's places, first choice first; the last is the common default.
std::span<const FolderPlace> SettingsPlaces();
std::span<const FolderPlace> StorePlaces();

// Whether a variable's value (not null) names an absolute folder here.
bool IsAbsoluteFolder(const char* value);

#endif  // RUZIDUZ_HARVEST_SETTINGS_LOCATION_H_
