#include "app/program_start.h"

#include "app/event_bindings.h"
#include "app/globals.h"
#include "app/window_menu.h"
#include "app/window_settings.h"
#include "app/window_store.h"
#include "host/host.h"
#include "web/waiting.h"

int ProgramStart() {
  InitHost();
  LoadWindowSettings();
  // The window keeps answering while a page loads: requests pump its events.
  SetWaitingRoutine(ProcessEvents);
  PendingKeywords = TextArray();
  RegisterExitRoutine(ReleasePendingKeywords);
  RegisterExitRoutine(CloseWindowStore);
  AddWindowMenu();
  LoadWindow(MainWindowBindings());
  // The window opens first, so the box shows over what it speaks of; the
  // status line keeps a short word of it once the box is gone.
  ShowSettingsTrouble();
  RunEventLoop();
  return 0;
}

void OnMainWindowCreated() { ExtractionFinished = false; }

void OnMainWindowDestroying() { ExitProgram(0); }

void ReleasePendingKeywords() {
  // swap with a fresh array so the storage itself is released, not just the
  // texts (clear() would keep the capacity).
  TextArray().swap(PendingKeywords);
}
