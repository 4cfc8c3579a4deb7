// The domain list the batch command reads: UTF-8 lines, turned into the
// Texts the window would take from the same lines pasted into its box.
//
// Lines end at CR LF, LF or CR; a UTF-8 byte-order mark at the very start is
// skipped, and empty lines are skipped. Every other line is a domain exactly
// as written, blanks included. A line goes to the engine in its GB18030 form,
// as the window's box hands over what the user typed: GB18030 is GBK for
// every character GBK has and holds every other character too, so no valid
// line is refused, and a character beyond GBK travels as its four-byte form
// (percent-encoded in the address). U+0000 is dropped, as the window's box
// drops it, since a Text never holds a zero byte.
#ifndef RUZIDUZ_CLI_DOMAIN_LIST_H_
#define RUZIDUZ_CLI_DOMAIN_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "text/text.h"

// The domains in their GB18030 form, in list order. A list with a line that
// is not UTF-8 fails with "line N is not UTF-8" for the first such line.
Result<std::vector<Text>> ParseDomainList(std::string_view bytes);

// A domain list as a file holds it: UTF-8, or else GBK, which is what
// Windows tools save as "ANSI" on a Chinese system. A list that is valid
// GBK but not UTF-8 is read as GBK, and readAsGbk says so; one that is
// neither fails as ParseDomainList does, naming the line and saying that
// GBK did not fit either.
struct DomainList {
  std::vector<Text> domains;
  bool readAsGbk = false;
};
Result<DomainList> ParseDomainFile(std::string_view bytes);

// A domain Text back in UTF-8, as the user wrote it (for the TSV column and
// the store's reports).
std::string DomainUtf8(const Text& domain);

// A domain as it stands in a message on standard error: its UTF-8 as
// MessageValue writes it, controls escaped and a long line cut.
std::string DomainForMessage(const Text& domain);

#endif  // RUZIDUZ_CLI_DOMAIN_LIST_H_
