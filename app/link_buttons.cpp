#include "app/link_buttons.h"

#include "host/host.h"
#include "text/ascii_case.h"

namespace {

// A scheme is a letter, then letters, digits, "+", "-" or ".", then ":"; the
// bytes are looked at one by one, never through <cctype>, whose locale could
// take a GBK byte for a letter. What follows the colon must not be a digit,
// or "localhost:8080" would read as the scheme "localhost".
bool HasScheme(const Text& address) {
  if (address.empty() || !IsAsciiLetterOrDigit(address[0]) || IsAsciiDigit(address[0])) {
    return false;
  }
  for (std::size_t i = 1; i < address.size(); ++i) {
    const char c = address[i];
    if (c == ':') return i + 1 == address.size() || !IsAsciiDigit(address[i + 1]);
    if (!IsAsciiLetterOrDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

void Open(const Text& address) { OpenAddress(WithWebScheme(address)); }

}  // namespace

Text WithWebScheme(const Text& address) {
  if (address.empty() || HasScheme(address)) return address;
  return ConcatText(Text("http://"), address);
}

void OnHomePageClicked() { Open(HomePageUrl); }

void OnContactClicked() { Open(ConcatText(Text("tencent://message/?uin="), Text(ContactUin))); }

void OnForumClicked() { Open(ForumUrl); }
