// The user's request that the program stop (Ctrl-C, SIGTERM, a console
// closed), as one flag for the whole process. The program's signal or console
// handler raises it; loops, reads and writes that may block look at it and
// end early. It is never lowered: an interrupted program only cleans up and
// exits. Safe to raise from a signal handler and from any thread.
#ifndef RUZIDUZ_BASE_INTERRUPTION_H_
#define RUZIDUZ_BASE_INTERRUPTION_H_

#include <atomic>

namespace interruption_detail {
// Lock-free, so that a signal handler may store into it.
static_assert(std::atomic<bool>::is_always_lock_free);
inline std::atomic<bool> raised{false};
}  // namespace interruption_detail

// Raises the flag; for the handlers that catch the user's request.
inline void MarkInterrupted() { interruption_detail::raised = true; }
inline bool Interrupted() { return interruption_detail::raised; }

#endif  // RUZIDUZ_BASE_INTERRUPTION_H_
