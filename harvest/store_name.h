// The harvest store's name, as a command line or the settings file gives
// it: what it names, and the form of it that messages show. Every build has
// these rules, the Windows one too, which has no libpq: a name that looks
// like a database address is never taken for a file path there either.
//
// A name is a database address when it holds "://" or begins as libpq's
// key=value pairs do (a keyword of ASCII letters and underscores, blanks
// allowed, then "="). Of those, PostgreSQL's URIs (postgresql:// and
// postgres://, the scheme in any case) and key=value pairs that parse
// (blank-separated KEYWORD=VALUE, a value in single quotes where it is
// empty or holds blanks, \' and \\ escaped inside) name a PostgreSQL
// database; every other address is refused. Anything else is a file path.
// A file whose name looks like an address is named "./NAME".
//
// A name may hold a password (the URI's "USER:PASSWORD@", a password
// parameter); no message shows it. Pure functions over their arguments.
#ifndef RUZIDUZ_HARVEST_STORE_NAME_H_
#define RUZIDUZ_HARVEST_STORE_NAME_H_

#include <string>
#include <string_view>

#include "base/result.h"

enum class StoreEngine { kFile, kPostgres };

// What name names. A database address this program cannot use fails with
// why, naming the forms it takes, never the name itself (callers put the
// shown name before it).
Result<StoreEngine> ClassifyStoreName(std::string_view name);

// Whether name is a PostgreSQL store's name that ClassifyStoreName takes.
bool IsPostgresName(std::string_view name);

// The name as libpq takes it: a PostgreSQL URI with its scheme in lower
// case (libpq knows it only so), key=value pairs as given. Only for a name
// ClassifyStoreName gives kPostgres.
std::string PostgresConnectionName(std::string_view name);

// Whether name is a PostgreSQL store's name that holds a password.
bool StoreNameHoldsPassword(std::string_view name);

// name with every password taken out: the user part's ":secret", a
// password or sslpassword parameter or pair; the value of a keyword libpq
// does not know (a misspelt "passwd") written "..."; and where key=value
// pairs stop parsing, the rest of the name as "...". Anything else, a file
// path among them, is kept as given.
std::string ShownStoreName(std::string_view name);

// The file libpq reads passwords from when none is given: "~/.pgpass";
// "%APPDATA%\postgresql\pgpass.conf" on Windows. Defined with the other
// places of files, in settings_location_posix.cpp and _win.cpp.
const char* PostgresPasswordFile();
// The certificate authority libpq verifies a server with when the name and
// PGSSLROOTCERT give none: "~/.postgresql/root.crt";
// "%APPDATA%\postgresql\root.crt" on Windows. Defined beside the above.
const char* PostgresAuthorityFile();

#endif  // RUZIDUZ_HARVEST_STORE_NAME_H_
