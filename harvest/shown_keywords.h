// The characters the window shows for a harvested keyword: the one rule by
// which keywords are written out and compared ("--unique", the store's
// changes and gaps); and the one form in which the store keeps a page's
// keywords.
//
// The window reads a keyword's GBK bytes as GB18030 (the euro sign 0x80 of
// code page 936 included, and U+FFFD for a byte that starts no character),
// and its box turns each line break inside a keyword (CR LF, CR or LF; the
// keyword pattern's '.' crosses lines) into a line of its own. Keywords come
// out of a GBK conversion, so in practice only the euro sign and the line
// breaks change anything. Pure functions; safe from any thread.
#ifndef RUZIDUZ_HARVEST_SHOWN_KEYWORDS_H_
#define RUZIDUZ_HARVEST_SHOWN_KEYWORDS_H_

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/text.h"

// A page's keywords as the harvest store keeps them, joined into one text,
// each followed by a zero byte (no keyword holds one), and back; a text that
// does not end in a zero byte loses its unended tail.
std::string PackKeywords(const TextArray& keywords);
TextArray UnpackKeywords(std::string_view packed);

// The characters the window shows for each keyword, in UTF-8, each line
// break as one LF. Two keywords are the same keyword when these are equal.
std::vector<std::string> ShownKeywords(const TextArray& keywords);

// The same for keywords packed as the store keeps them (PackKeywords);
// bytes after the last zero byte are no keyword.
std::vector<std::string> ShownJoinedKeywords(std::string_view joined);

// The shown keywords a writer keeps, page after page: every one, or when
// unique only those whose shown characters it has not kept before, whichever
// domain or page they came from (--unique). Not thread-safe.
class KeptShownKeywords {
 public:
  explicit KeptShownKeywords(bool unique) : unique_(unique) {}

  // The page's shown keywords that are kept, in page order.
  std::vector<std::string> Of(const TextArray& keywords);

 private:
  bool unique_;
  std::unordered_set<std::string> kept_;
};

#endif  // RUZIDUZ_HARVEST_SHOWN_KEYWORDS_H_
