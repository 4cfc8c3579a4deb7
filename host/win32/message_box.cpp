// Message boxes.
#include <windows.h>

#include "host/host.h"
#include "host/win32/wide_text.h"

namespace {

// ShowMessage's boxes have an OK button alone; the flags choose the icon.
UINT IconOf(MessageFlags flags) {
  switch (flags) {
    case MessageFlags::kError:
      return MB_ICONERROR;
    case MessageFlags::kInformation:
      return MB_ICONINFORMATION;
    case MessageFlags::kOk:
      break;
  }
  return 0;
}

// No owner window: the box centres on the screen. Task-modal, so every
// window of the program is disabled while it shows. A box without an owner
// gives the activation back to no one in particular (Wine without a window
// manager leaves none active, so keys reach no window): the window that was
// active gets it back.
int ShowBox(const Text& text, const Text& title, UINT type) {
  HWND active = GetActiveWindow();
  const int answer =
      MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(title).c_str(), type | MB_TASKMODAL);
  if (active && IsWindow(active)) SetActiveWindow(active);
  return answer;
}

}  // namespace

void ShowMessage(const Text& text, MessageFlags flags, const Text& title) {
  ShowBox(text, title, MB_OK | IconOf(flags));
}

// A Yes/No box has no Cancel, so the system ignores Esc in it; Enter chooses
// the second button, No.
bool AskYesNo(const Text& question, const Text& title) {
  return ShowBox(question, title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
