/*
 * Builds the settings file a user starts from. SettingsTemplate walks SettingNames in order and
 * writes a section header whenever the section changes. For each setting it writes its help line
 * from kHelp when HelpOf finds one, then a commented-out "key = value" line whose value comes from
 * ShownValue. Every line ends in CR LF, and the text opens with a UTF-8 byte-order mark.
 */
#include "harvest/settings_template.h"

#include <string_view>

#include "harvest/service_settings.h"

namespace {

// What a setting does, in each language, and the value its commented line
// shows: the built-in one, where there is one.
struct SettingHelp {
  std::string_view section;
  std::string_view key;
  const char* chinese;
  const char* english;
};

constexpr SettingHelp kHelp[] = {
    {"service", "rank_host", "排名页面所在的主机，可带 :端口。",
     "The host of the ranking pages, with an optional :port."},
    {"service", "keyword_host", "排名页面上关键词链接指向的主机。",
     "The host the ranking pages' keyword links point to."},
    {"fetch", "retries", "一个页面失败后再试的次数，0 到 20。",
     "Tries made again after a page failed, 0 to 20."},
    {"fetch", "retry_max_time", "一个页面的所有尝试和等待最多用的秒数。",
     "Seconds one page's tries and waits may take at most."},
    {"fetch", "rate", "每秒最多的请求数；0 为不限。", "Requests a second at most; 0: no cap."},
    {"fetch", "proxy_list", "代理列表文件，一行一个代理；相对路径从本文件所在的文件夹算起。",
     "A proxy list file, one proxy a line; a relative path is taken from this file's folder."},
    {"store", "path",
     "保存每次提取的数据库文件；留空则不保存；postgresql://... 为团队共用的 PostgreSQL "
     "数据库。",
     "The database file every run is recorded in; empty records nothing; postgresql://... "
     "names a team's PostgreSQL database."},
};

// Searches by both section and key. A setting with no entry gets no help line rather than a
// failure, so kHelp may lack a setting that SettingNames lists.
const SettingHelp* HelpOf(const SettingName& name) {
  for (const SettingHelp& help : kHelp) {
    if (help.section == name.section && help.key == name.key) return &help;
  }
  return nullptr;
}

// A whole number as the file writes it; the rate may have a fraction.
std::string NumberValue(double number) {
  const auto whole = static_cast<long long>(number);
  // A whole value such as 2.0 comes out as "2". For 2.5, std::to_string gives "2.500000", and the
  // trailing zeros are then cut to give "2.5".
  if (whole == number) return std::to_string(whole);
  std::string text = std::to_string(number);
  text.erase(text.find_last_not_of('0') + 1);
  return text;
}

std::string ShownValue(const SettingName& name, const std::string& storePath) {
  // Built-in values are read from a default-constructed ServiceSettings, so the template follows
  // any change to those defaults.
  const ServiceSettings defaults;
  if (name.key == "rank_host") return defaults.hosts.rankHost;
  if (name.key == "keyword_host") return defaults.hosts.keywordHost;
  if (name.key == "retries") return NumberValue(defaults.fetch.retries);
  if (name.key == "retry_max_time") return NumberValue(defaults.fetch.retryMaxTimeSeconds);
  if (name.key == "rate") return NumberValue(defaults.fetch.rate);
  if (name.key == "proxy_list") return "proxies.txt";
  // Only this key is checked with its section too. Its value is the caller's current store, which
  // may be empty.
  if (name.section == "store" && name.key == "path") return storePath;
  return "";
}

}  // namespace

std::string SettingsTemplate(bool chinese, const std::string& storePath) {
  // Notepad before Windows 10's 1903 reads a file without a byte-order mark
  // in the ANSI code page; the settings' reader skips the mark.
  std::string out = "\xEF\xBB\xBF";
  const auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  if (chinese) {
    line("# Ruziduz 设置文件。去掉一行前面的 \"#\" 即可启用该设置；");
    line("# 保存后，下次提取时生效。");
  } else {
    line("# Ruziduz settings. Remove the \"#\" before a line to use its setting;");
    line("# the next run reads the file again.");
  }
  // Starts empty so that the first setting always opens its section. A section's settings must be
  // adjacent in SettingNames, or its header is written again.
  std::string_view section;
  for (const SettingName& name : SettingNames()) {
    if (name.section != section) {
      section = name.section;
      line("");
      line(std::string("[").append(section).append("]"));
    }
    if (const SettingHelp* help = HelpOf(name)) {
      line(std::string("# ") + (chinese ? help->chinese : help->english));
    }
    line("# " + std::string(name.key) + " = " + ShownValue(name, storePath));
  }
  return out;
}
