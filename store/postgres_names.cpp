// The part of the PostgreSQL store that needs no libpq: the parameter form
// of its SQL. Every build has it, the Windows one too, which has no libpq.
// Its names are told from file paths in harvest/store_name.h.
#include "store/postgres_db.h"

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
