// The settings file a user starts from: every setting the file may hold
// (harvest/service_settings.h), each under its section and a line or two
// that say what it does, commented out with its built-in value, so that the
// file changes nothing until the user removes a "#". In Chinese or in
// English. Pure functions.
#ifndef RUZIDUZ_HARVEST_SETTINGS_TEMPLATE_H_
#define RUZIDUZ_HARVEST_SETTINGS_TEMPLATE_H_

#include <string>

// The template's UTF-8 bytes, starting with a byte-order mark and with
// CR LF line ends; storePath is the store the programs use now, shown as
// the store's value.
std::string SettingsTemplate(bool chinese, const std::string& storePath);

#endif  // RUZIDUZ_HARVEST_SETTINGS_TEMPLATE_H_
