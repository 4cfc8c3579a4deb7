// The "while waiting" routine: a plain function the program that owns the
// window installs once at start-up (its event pump), so that the window keeps
// answering while a request is in flight. The web layer calls it at least
// every 20 ms during a transfer of the request object, on the calling thread,
// between its own waits; it never calls it outside a transfer. With no
// routine installed (the default, and what tests and the batch command have)
// nothing is called.
//
// The routine may do anything the window may do: run handlers, start a
// nested request, or end the process. A transfer keeps all of its state on
// its own stack, so a nested request runs to its end and the outer one then
// goes on. Not thread-safe: install from the thread that makes the requests.
#ifndef RUZIDUZ_WEB_WAITING_H_
#define RUZIDUZ_WEB_WAITING_H_

using WaitingRoutine = void (*)();

// Installs `routine`, replacing any earlier one; nullptr removes it.
void SetWaitingRoutine(WaitingRoutine routine);

// The routine installed now; nullptr when there is none.
WaitingRoutine InstalledWaitingRoutine();

#endif  // RUZIDUZ_WEB_WAITING_H_
