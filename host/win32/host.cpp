// Start-up, the event loop, pausing and the run directory.
#include "host/host.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/win32/main_form.h"
#include "host/win32/wide_text.h"

namespace {

Text gRunDirectory;

[[noreturn]] void FailToStart(const char* message) {
  std::fprintf(stderr, "ruziduz: %s (system error %lu).\n", message, GetLastError());
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

// The folder of the program's executable file: the module's path up to its
// last separator. The buffer grows until the whole path fits.
Text ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return Text();
    if (size < path.size()) {
      path.resize(size);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  path.resize(separator == std::wstring::npos ? 0 : separator);
  return FromWide(path);
}

// Every message goes through the form's keys first, in each loop that pumps
// them: the event loop, ProcessEvents and the pauses.
void Dispatch(const MSG& message) {
  if (HandleKeyMessage(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// Whole milliseconds to wait for the time left: one more than it holds, so
// that a wake-up comes only once it has passed.
DWORD WakeAfter(std::chrono::steady_clock::duration left) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
  return static_cast<DWORD>(milliseconds) + 1;
}

}  // namespace

void InitHost() {
  // The shell's "open" action and the save dialog may use COM objects of the
  // shell, which want a single-threaded apartment on the window's thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  gRunDirectory = ExecutableDirectory();
  if (!RegisterMainFormClass()) FailToStart("cannot prepare the window");
}

void LoadWindow(std::span<const EventBinding> bindings) {
  if (!CreateMainForm(bindings)) FailToStart("cannot create the main window");
  RaiseEvent(Control::kMainWindow, HostEvent::kCreated);
  ShowMainForm();
}

void RunEventLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void ProcessEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the event loop, which it ends.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

// Sleeps until a message arrives or the time is up, instead of spinning.
// Events are handled at least once even when the process got no processor
// time until after the deadline, so a pause always lets pending events
// through.
void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    const Clock::duration left = deadline - Clock::now();
    if (left > Clock::duration::zero()) {
      MsgWaitForMultipleObjectsEx(0, nullptr, WakeAfter(left), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    ProcessEvents();
  } while (Clock::now() <= deadline);
}

Text RunDirectory() { return gRunDirectory; }
