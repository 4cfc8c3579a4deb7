// The bytes the batch command writes for the keywords it harvests.
//
// Every format writes the characters the window shows for a keyword, so that
// the default output is byte for byte what the window's export saves after a
// run over the same list into an empty box. The window reads a keyword's
// GBK bytes as GB18030 (the euro sign 0x80 of code page 936 included, and
// U+FFFD for a byte that starts no character), and its box turns each line
// break inside a keyword (CR LF, CR or LF; the keyword pattern's '.' crosses
// lines) into a line of its own. Keywords come out of a GBK conversion, so
// in practice only the euro sign and the line breaks change anything.
//
//   kGbk   the shown characters in GB18030 (the keyword's own GBK bytes but
//          for the euro sign, written A2 E3 as the export writes it), each
//          line ended by CR LF
//   kUtf8  the shown characters in UTF-8, each line ended by LF
//   kTsv   "domain TAB page TAB keyword" rows in UTF-8 ended by LF, under
//          the header row "domain TAB page TAB keyword"; a backslash, TAB or
//          line break inside a field is written \\, \t or \n, so each row
//          is one line of three fields
//
// With unique, a keyword whose shown characters were written before is left
// out, whichever domain or page it came from.
#ifndef RUZIDUZ_CLI_KEYWORD_OUTPUT_H_
#define RUZIDUZ_CLI_KEYWORD_OUTPUT_H_

#include <string>
#include <unordered_set>
#include <vector>

#include "cli/options.h"
#include "harvest/page_reader.h"

// The characters the window shows for each keyword, in UTF-8, each line
// break as one LF.
std::vector<std::string> ShownKeywords(const TextArray& keywords);

// Writes pages in the order they are given; not thread-safe.
class KeywordWriter {
 public:
  KeywordWriter(OutputFormat format, bool unique);

  // What the output starts with: the TSV header row, or nothing.
  std::string Header() const;

  // Appends the bytes of page's keywords to out.
  void AppendPage(const PageResult& page, std::string& out);

 private:
  OutputFormat format_;
  bool unique_;
  std::unordered_set<std::string> written_;
};

#endif  // RUZIDUZ_CLI_KEYWORD_OUTPUT_H_
