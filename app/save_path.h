// The name of a file the user saves through the save dialog 通用对话框1,
// with its extension added when the user left it out.
#ifndef RUZIDUZ_APP_SAVE_PATH_H_
#define RUZIDUZ_APP_SAVE_PATH_H_

#include "text/text.h"

// Shows the dialog with filter in initialDirectory and gives the chosen
// name with extension (".txt") added unless its last bytes are already the
// extension without its dot. The comparison is byte-wise, so the letter
// case counts ("KEYWORDS.TXT" gets ".txt") and a dot is not needed ("mytxt"
// stays as it is). The dialog asked before replacing the name it was given,
// not the name with the extension added: when that one names an existing
// file, the user is asked here. The empty text when the dialog was
// cancelled, confirmed without a name, or the user would not replace the
// file.
Text ChooseSavePath(const Text& filter, const Text& extension, const Text& initialDirectory);

#endif  // RUZIDUZ_APP_SAVE_PATH_H_
