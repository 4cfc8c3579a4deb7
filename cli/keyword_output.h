// The bytes the batch command writes for the keywords it harvests.
//
// Every format writes the characters the window shows for a keyword
// (harvest/shown_keywords.h), so that the default output is byte for byte
// what the window's export saves after a run over the same list into an
// empty box.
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
//
// For a terminal, the domains and keywords, which come from outside, are
// written as TerminalText (text/message_text.h) gives them, so that none of
// their controls acts on the terminal; a line break inside a keyword stays a
// line break in kGbk and kUtf8, where it makes lines as the window shows it,
// and is \n in kTsv. Files and pipes get the exact bytes.
#ifndef RUZIDUZ_CLI_KEYWORD_OUTPUT_H_
#define RUZIDUZ_CLI_KEYWORD_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "harvest/page_reader.h"
#include "harvest/shown_keywords.h"

// A TSV field appended to out: backslash, TAB and LF written \\, \t, \n;
// for a terminal, also every other control as TerminalText writes it.
void AppendTsvField(std::string_view field, std::string& out, bool terminal);

// UTF-8 text from outside appended to out: for a terminal, each of its
// lines as TerminalText writes it, the LF between them kept; else as it is.
void AppendOutsideText(std::string_view utf8, bool terminal, std::string& out);

// UTF-8 lines, each ended by LF, appended to out in format's bytes: as they
// are for kUtf8 and kTsv, in GB18030 with CR LF for kGbk. utf8 must be
// valid: bytes that are not abort the program rather than lose the lines.
void AppendLines(OutputFormat format, std::string_view utf8, std::string& out);

// Writes pages in the order they are given; not thread-safe.
class KeywordWriter {
 public:
  // terminal: the bytes go to a terminal, see above.
  KeywordWriter(OutputFormat format, bool unique, bool terminal = false);

  // What the output starts with: the TSV header row, or nothing.
  std::string Header() const;

  // Appends the bytes of page's keywords to out.
  void AppendPage(const PageResult& page, std::string& out);

 private:
  OutputFormat format_;
  bool terminal_;
  KeptShownKeywords kept_;
};

#endif  // RUZIDUZ_CLI_KEYWORD_OUTPUT_H_
