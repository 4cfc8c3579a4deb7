// Text placed in an HTML report: escaped for the place it goes to, so that a
// keyword, which is arbitrary text from a web page, always shows as itself
// and never becomes markup or script.
//
// Every function takes any bytes: a byte that starts no valid UTF-8
// character comes out as U+FFFD, so the page is always valid UTF-8.
// Thread-safe (no state).
#ifndef RUZIDUZ_REPORT_HTML_TEXT_H_
#define RUZIDUZ_REPORT_HTML_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

// Appends text for an element's content or a quoted attribute value:
// & < > " ' written as character references.
void AppendHtmlText(std::string_view text, std::string& out);
std::string HtmlText(std::string_view text);

// Appends text as a JSON string literal, quotes included, that is also safe
// inside a <script> element: '<' is written \u003c (so neither "</script"
// nor "<!--" can appear), and U+2028 and U+2029 as \u2028 and \u2029 (line
// breaks to older JavaScript parsers).
void AppendScriptJsonString(std::string_view text, std::string& out);

// A link to the file name beside the page, as an href takes it: "./" (so
// that a name holding a colon is never read as a scheme) and the name's
// bytes, each byte but a letter, a digit and -._~ percent-encoded.
std::string RelativeFileUrl(std::string_view name);

// text cut to at most columns display columns (text/utf8_measure.h), ending in "…" when cut; cut
// only between characters.
std::string ShortLabel(std::string_view text, std::size_t columns);

#endif  // RUZIDUZ_REPORT_HTML_TEXT_H_
