// Host names of the SEO statistics service: ranking pages live on the rank
// host, the keyword-detail pages that ranking pages link to on the keyword
// host. The built-in names are those the sample ranking service in tools/
// serves; a settings file may name others (harvest/service_settings.h).
#ifndef RUZIDUZ_HARVEST_SERVICE_HOSTS_H_
#define RUZIDUZ_HARVEST_SERVICE_HOSTS_H_

#include "text/text.h"

inline constexpr char RankHost[] = "rank.example.com";
inline constexpr char KeywordHost[] = "keyword.example.com";

struct ServiceHosts {
  Text rankHost = RankHost;        // may end in ":port"
  Text keywordHost = KeywordHost;  // goes into the link pattern, dots as wildcards
};

#endif  // RUZIDUZ_HARVEST_SERVICE_HOSTS_H_
