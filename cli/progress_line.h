// The one-line progress report the batch command keeps on standard error
// while it runs, when standard error is a terminal.
#ifndef RUZIDUZ_CLI_PROGRESS_LINE_H_
#define RUZIDUZ_CLI_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <string>

struct RunCounts {
  std::size_t domainsDone = 0;
  std::size_t domainsTotal = 0;
  std::size_t pages = 0;
  std::size_t keywords = 0;
  std::size_t failedPages = 0;
  // Domains read to their end that wait for an earlier one to finish.
  std::size_t domainsWaiting = 0;
  std::size_t retries = 0;
  double rate = 0;  // requests a second the fetch policy allows now; 0: no cap
  // The domain the waiting ones wait for (UTF-8), named after their count;
  // may be empty.
  std::string waitingOn = {};
  // While the store waits for its lost server: whole seconds waited so far,
  // and the most it waits; 0 when it does not wait.
  long storeWaited = 0;
  long storeBound = 0;
};

// "12/200 domains  3 waiting on hang.test  31 pages  402 keywords  1 failed
// 3.2 s  9.7 pages/s  5 retries  rate 47.5/s" (one line, no line break;
// "rate free" with no cap; "waiting" alone when none waits or the domain is
// not known; the domain as MessageValue writes it, controls escaped and a
// long one cut), then "  store lost: waiting 12 s of 60" while the store
// waits for its server; the pages are those read without failure, as the store
// counts them, and the pages a second are 0 before any time has passed.
std::string ProgressText(const RunCounts& counts, double elapsedSeconds);

// How a redraw wipes what a longer earlier line left to its right: with the
// escape that erases to the line's end, or, on a console that takes no
// escapes (Windows before its virtual-terminal processing), by writing
// spaces over it.
enum class LineErasure { kEscape, kSpaces };

// Decides when to redraw: at most ten times a second, and always at the end.
// Gives the bytes to write: a carriage return, the text, and the erasure of
// whatever a longer earlier line left to its right.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(Clock::time_point start, LineErasure erasure) : start_(start), erasure_(erasure) {}

  // The redraw for now, or "" when the last one was less than 100 ms ago.
  std::string Redraw(const RunCounts& counts, Clock::time_point now);
  // The last redraw, followed by a line break.
  std::string Finish(const RunCounts& counts, Clock::time_point now);
  // Clears the line, so a message can take its place; the line comes back
  // at the next redraw that is due.
  std::string Clear();

 private:
  std::string Draw(const RunCounts& counts, Clock::time_point now);
  // What wipes the rest of the last line drawn, once the cursor stands
  // shownColumns into the line.
  std::string Erasure(std::size_t shownColumns) const;

  Clock::time_point start_;
  LineErasure erasure_;
  std::size_t drawnColumns_ = 0;  // how wide the line on screen is
  Clock::time_point lastDrawn_{};
  bool drawn_ = false;
};

#endif  // RUZIDUZ_CLI_PROGRESS_LINE_H_
