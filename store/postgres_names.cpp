// The parts of the PostgreSQL store that need no libpq: telling its names
// from file paths, hiding their passwords, and the parameter form of its SQL.
// Every build has them, the Windows one too, which has no libpq.
#include "store/postgres_db.h"

bool IsPostgresName(std::string_view name) {
  return name.starts_with("postgresql://") || name.starts_with("postgres://");
}

std::string ShownStoreName(const std::string& name) {
  if (!IsPostgresName(name)) return name;
  std::string shown = name;
  const std::size_t scheme = shown.find("://") + 3;
  const std::size_t hostEnd = shown.find_first_of("/?", scheme);
  const std::size_t at = shown.rfind('@', hostEnd == std::string::npos ? shown.size() : hostEnd);
  if (at != std::string::npos && at >= scheme) {
    const std::size_t colon = shown.find(':', scheme);
    if (colon != std::string::npos && colon < at) shown.erase(colon, at - colon);
  }
  // password=... among the parameters, wherever it stands.
  const std::size_t query = shown.find('?');
  if (query != std::string::npos) {
    std::string kept;
    std::size_t start = query + 1;
    while (start <= shown.size()) {
      std::size_t end = shown.find('&', start);
      if (end == std::string::npos) end = shown.size();
      const std::string parameter = shown.substr(start, end - start);
      if (!parameter.starts_with("password=") && !parameter.empty()) {
        kept += (kept.empty() ? "" : "&") + parameter;
      }
      start = end + 1;
    }
    shown.erase(query);
    if (!kept.empty()) shown += "?" + kept;
  }
  return shown;
}

std::string PostgresParameters(std::string_view sql, int* highest) {
  std::string out;
  *highest = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] != '?') {
      out += sql[i];
      continue;
    }
    out += '$';
    int number = 0;
    while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      number = number * 10 + (sql[++i] - '0');
      out += sql[i];
    }
    if (number > *highest) *highest = number;
  }
  return out;
}
