#include "harvest/store_name.h"

#include <algorithm>
#include <vector>

#include "text/ascii_case.h"

namespace {

constexpr char kForms[] =
    "a PostgreSQL store is named postgresql://USER@HOST/DBNAME or by libpq's KEYWORD=VALUE "
    "pairs, a store file by its path";

// libpq splits its pairs at the blanks isspace() knows in the C locale;
// written out, as the locale may be another.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsKeywordByte(char c) { return IsAsciiLetterOrDigit(c) || c == '_'; }

// What a parameter's value is to a message: a secret, which goes with its
// key; a value of a keyword libpq knows, which stays; or a value of a
// keyword it does not know, which may be a password under a misspelt key
// ("passwd") and is hidden.
enum class ValueShown { kDropped, kKept, kHidden };

ValueShown ShownValue(std::string_view key) {
  if (EqualIgnoringAsciiCase(key, "password") || EqualIgnoringAsciiCase(key, "sslpassword")) {
    return ValueShown::kDropped;
  }
  // libpq's connection keywords that hold no secret, as its manual lists
  // them.
  static constexpr std::string_view kKnown[] = {"host",
                                                "hostaddr",
                                                "port",
                                                "dbname",
                                                "user",
                                                "passfile",
                                                "require_auth",
                                                "channel_binding",
                                                "connect_timeout",
                                                "client_encoding",
                                                "options",
                                                "application_name",
                                                "fallback_application_name",
                                                "keepalives",
                                                "keepalives_idle",
                                                "keepalives_interval",
                                                "keepalives_count",
                                                "tcp_user_timeout",
                                                "replication",
                                                "gssencmode",
                                                "sslmode",
                                                "requiressl",
                                                "sslcompression",
                                                "sslcert",
                                                "sslkey",
                                                "sslcertmode",
                                                "sslrootcert",
                                                "sslcrl",
                                                "sslcrldir",
                                                "sslsni",
                                                "requirepeer",
                                                "ssl_min_protocol_version",
                                                "ssl_max_protocol_version",
                                                "krbsrvname",
                                                "gsslib",
                                                "gssdelegation",
                                                "service",
                                                "target_session_attrs",
                                                "load_balance_hosts"};
  for (const std::string_view known : kKnown) {
    if (key == known) return ValueShown::kKept;
  }
  return ValueShown::kHidden;
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// The end of the keyword that starts at i, and so the start of what
// follows it; i itself when no keyword starts there.
std::size_t KeywordEnd(std::string_view text, std::size_t i) {
  if (i >= text.size() || IsAsciiDigit(text[i])) return i;
  while (i < text.size() && IsKeywordByte(text[i])) ++i;
  return i;
}

// Whether name begins as key=value pairs do: "host=", " dbname = ".
bool LooksLikePairs(std::string_view name) {
  const std::size_t start = SkipBlanks(name, 0);
  const std::size_t end = KeywordEnd(name, start);
  if (end == start) return false;
  const std::size_t equals = SkipBlanks(name, end);
  return equals < name.size() && name[equals] == '=';
}

// One KEYWORD=VALUE of a key=value name: where it stands in the name.
struct Pair {
  std::string_view key;
  std::size_t start;
  std::size_t valueStart;
  std::size_t end;
};

// The pairs of a key=value name, in order; stop is where they stop
// parsing (the name's size when every byte parsed).
struct Pairs {
  std::vector<Pair> pairs;
  std::size_t stop = 0;
};

Pairs SplitPairs(std::string_view name) {
  Pairs split;
  std::size_t i = SkipBlanks(name, 0);
  while (i < name.size()) {
    split.stop = i;
    const std::size_t keyEnd = KeywordEnd(name, i);
    std::size_t at = SkipBlanks(name, keyEnd);
    if (keyEnd == i || at >= name.size() || name[at] != '=') return split;
    at = SkipBlanks(name, at + 1);
    const std::size_t valueStart = at;
    if (at < name.size() && name[at] == '\'') {
      bool closed = false;
      for (++at; at < name.size() && !closed; ++at) {
        if (name[at] == '\\' && at + 1 < name.size()) {
          ++at;
        } else if (name[at] == '\'') {
          closed = true;
        }
      }
      if (!closed) return split;
      // at is past the closing quote: a blank or the end must follow.
      if (at < name.size() && !IsBlank(name[at])) return split;
    } else {
      while (at < name.size() && !IsBlank(name[at])) at += name[at] == '\\' ? 2 : 1;
      at = std::min(at, name.size());
    }
    split.pairs.push_back({name.substr(i, keyEnd - i), i, valueStart, at});
    i = SkipBlanks(name, at);
  }
  split.stop = name.size();
  return split;
}

// Where a URI's scheme ends ("://"); npos for a name that is no URI.
std::size_t SchemeEnd(std::string_view name) { return name.find("://"); }

// A URI without its secrets: the user part's ":secret" and the password
// parameters; a parameter libpq does not know keeps its key, its value
// written "...". *found tells whether a password was there.
std::string UriWithoutSecrets(std::string_view name, std::size_t schemeEnd, bool* found) {
  std::string shown(name);
  const std::size_t scheme = schemeEnd + 3;
  const std::size_t hostEnd = shown.find_first_of("/?", scheme);
  const std::size_t at = shown.rfind('@', hostEnd == std::string::npos ? shown.size() : hostEnd);
  if (at != std::string::npos && at >= scheme) {
    const std::size_t colon = shown.find(':', scheme);
    if (colon != std::string::npos && colon < at) {
      shown.erase(colon, at - colon);
      *found = true;
    }
  }
  // password=... among the parameters, wherever it stands.
  const std::size_t query = shown.find('?', scheme);
  if (query == std::string::npos) return shown;
  std::string kept;
  bool changed = false;
  std::size_t start = query + 1;
  while (start <= shown.size()) {
    std::size_t end = shown.find('&', start);
    if (end == std::string::npos) end = shown.size();
    const std::string_view parameter = std::string_view(shown).substr(start, end - start);
    const std::size_t equals = parameter.find('=');
    const ValueShown value = equals == std::string_view::npos
                                 ? ValueShown::kKept
                                 : ShownValue(parameter.substr(0, equals));
    if (value != ValueShown::kDropped) kept += kept.empty() ? "" : "&";
    if (value == ValueShown::kKept) kept += parameter;
    if (value == ValueShown::kHidden) kept += std::string(parameter.substr(0, equals + 1)) + "...";
    changed = changed || value != ValueShown::kKept;
    *found = *found || value == ValueShown::kDropped;
    start = end + 1;
  }
  if (!changed) return shown;
  shown.erase(query);
  if (!kept.empty()) shown += "?" + kept;
  return shown;
}

// key=value pairs without their secrets: a password pair dropped with the
// blanks before it, the value of a keyword libpq does not know written
// "...", and the rest past where the pairs stop parsing as "...". *found
// tells whether a password was there.
std::string PairsWithoutSecrets(std::string_view name, bool* found) {
  const Pairs split = SplitPairs(name);
  std::string kept;
  std::size_t from = 0;  // the first byte not yet copied
  for (const Pair& pair : split.pairs) {
    const ValueShown value = ShownValue(pair.key);
    if (value == ValueShown::kKept) continue;
    std::size_t start = value == ValueShown::kHidden ? pair.valueStart : pair.start;
    while (value == ValueShown::kDropped && start > from && IsBlank(name[start - 1])) --start;
    kept += name.substr(from, start - from);
    if (value == ValueShown::kHidden) kept += "...";
    from = pair.end;
    *found = *found || value == ValueShown::kDropped;
  }
  if (from == 0 && split.stop == name.size()) return std::string(name);
  // Past where the pairs stop parsing, a password may stand anywhere.
  kept += name.substr(from, split.stop - from);
  if (split.stop < name.size()) kept += "...";
  // A password that led leaves the blanks after it in front.
  return kept.substr(SkipBlanks(kept, 0));
}

// name with every secret taken out; *found tells whether a password was
// there (a value hidden under a keyword libpq does not know is none).
std::string WithoutSecrets(std::string_view name, bool* found) {
  *found = false;
  const std::size_t schemeEnd = SchemeEnd(name);
  if (schemeEnd != std::string_view::npos) return UriWithoutSecrets(name, schemeEnd, found);
  if (LooksLikePairs(name)) return PairsWithoutSecrets(name, found);
  return std::string(name);
}

}  // namespace

Result<StoreEngine> ClassifyStoreName(std::string_view name) {
  const std::size_t schemeEnd = SchemeEnd(name);
  if (schemeEnd != std::string_view::npos) {
    const std::string_view scheme = name.substr(0, schemeEnd);
    if (EqualIgnoringAsciiCase(scheme, "postgresql") ||
        EqualIgnoringAsciiCase(scheme, "postgres")) {
      return StoreEngine::kPostgres;
    }
    return Fail("not a store address this program knows: " + std::string(kForms));
  }
  // "postgresql:/host/db" and the like: a URI with a slash missing.
  if (StartsWithIgnoringAsciiCase(name, "postgresql:") ||
      StartsWithIgnoringAsciiCase(name, "postgres:")) {
    return Fail("not a PostgreSQL URI (postgresql://USER@HOST/DBNAME): " + std::string(kForms));
  }
  if (!LooksLikePairs(name)) return StoreEngine::kFile;
  if (SplitPairs(name).stop != name.size()) {
    return Fail(
        "libpq's KEYWORD=VALUE pairs stand apart by blanks, a value that is empty or holds blanks "
        "in single quotes (\\' and \\\\ inside); a store file whose name holds \"=\" is named "
        "./NAME");
  }
  return StoreEngine::kPostgres;
}

bool IsPostgresName(std::string_view name) {
  const Result<StoreEngine> engine = ClassifyStoreName(name);
  return engine && *engine == StoreEngine::kPostgres;
}

std::string PostgresConnectionName(std::string_view name) {
  std::string given(name);
  const std::size_t schemeEnd = SchemeEnd(name);
  if (schemeEnd == std::string_view::npos) return given;
  for (std::size_t i = 0; i < schemeEnd; ++i) given[i] = FoldAsciiLower(given[i]);
  return given;
}

bool StoreNameHoldsPassword(std::string_view name) {
  if (!IsPostgresName(name)) return false;
  bool found = false;
  (void)WithoutSecrets(name, &found);
  return found;
}

std::string ShownStoreName(std::string_view name) {
  bool found = false;
  return WithoutSecrets(name, &found);
}
