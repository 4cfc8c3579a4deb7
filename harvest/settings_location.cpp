/*
 * Turns each system's folder places into paths. FirstPlace takes places in order and returns the
 * first variable's folder, when it is absolute, with the rest of that place's path added. Written
 * spells the last place with its variable, for the help.
 */
#include "harvest/settings_location.h"

#include "harvest/service_settings.h"

namespace {

// The first place whose variable names an absolute folder; "" for none.
std::string FirstPlace(std::span<const FolderPlace> places,
                       const std::function<const char*(const char*)>& getenv) {
  for (const FolderPlace& place : places) {
    const char* folder = getenv(place.variable);
    if (folder && IsAbsoluteFolder(folder)) return std::string(folder) + place.below;
  }
  return "";
}

// Uses the last place, the common default, so places must hold at least one entry.
std::string Written(std::span<const FolderPlace> places) {
  return std::string(places.back().written) + places.back().below;
}

}  // namespace

std::string ServiceSettingsPath(const std::function<const char*(const char*)>& getenv) {
  return FirstPlace(SettingsPlaces(), getenv);
}

std::string DefaultStorePath(const std::function<const char*(const char*)>& getenv) {
  return FirstPlace(StorePlaces(), getenv);
}

std::string WrittenSettingsPath() { return Written(SettingsPlaces()); }

std::string WrittenStorePath() { return Written(StorePlaces()); }
