/*
 * Keeps one process-wide waiting routine; setting replaces it, reading returns it unchanged.
 */
#include "web/waiting.h"

namespace {

WaitingRoutine installedRoutine = nullptr;

}  // namespace

void SetWaitingRoutine(WaitingRoutine routine) { installedRoutine = routine; }

WaitingRoutine InstalledWaitingRoutine() { return installedRoutine; }
