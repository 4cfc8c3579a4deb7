// The exit routines and process exit, the same under every backend.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host.h"

namespace {

std::vector<void (*)()>& ExitRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}

}  // namespace

void RegisterExitRoutine(void (*routine)()) { ExitRoutines().push_back(routine); }

void ExitProgram(int exitCode) {
  // An exit routine that itself calls ExitProgram ends the process at once.
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    for (void (*routine)() : ExitRoutines()) routine();
  }
  std::fflush(nullptr);
  // _Exit: no static destructors and no toolkit teardown under a handler
  // that is still running further down the stack.
  std::_Exit(exitCode);
}
