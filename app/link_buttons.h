// The three link buttons. Each click hands one fixed address to the desktop's
// "open" action and returns at once: nothing comes back, no control changes,
// and nothing is shown when the desktop cannot open the address. Every
// address gets its scheme here, before it leaves: the desktops do not agree
// on what a bare host name is (Windows' shell guesses a web address only for
// one that begins "www.").
#ifndef RUZIDUZ_APP_LINK_BUTTONS_H_
#define RUZIDUZ_APP_LINK_BUTTONS_H_

#include "text/text.h"

// Bare host names, opened as web addresses.
inline constexpr char HomePageUrl[] = "www.example.org";
inline constexpr char ForumUrl[] = "bbs.example.org";
// Account number of the author on the desktop chat service, whose client
// answers "tencent://message/?uin=" addresses.
inline constexpr char ContactUin[] = "10000";

// address as the desktop gets it: unchanged when it begins with a scheme
// ("tencent:", "https:", "mailto:"), else with "http://" in front. A host
// name followed by a port ("localhost:8080") has no scheme. The empty text
// stays empty.
Text WithWebScheme(const Text& address);

void OnHomePageClicked();  // 按钮5: HomePageUrl
void OnContactClicked();   // 按钮3: "tencent://message/?uin=" + ContactUin
void OnForumClicked();     // 按钮4: ForumUrl

#endif  // RUZIDUZ_APP_LINK_BUTTONS_H_
