#include "cli/progress_line.h"

#include <cstdio>

#include "text/message_text.h"
#include "text/utf8_measure.h"

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Carriage return to the line's start; ESC [ K erases to its end.
constexpr char kLineStart[] = "\r";
constexpr char kEraseToEnd[] = "\x1b[K";

}  // namespace

std::string ProgressText(const RunCounts& counts, double elapsedSeconds) {
  const double rate = elapsedSeconds > 0 ? static_cast<double>(counts.pages) / elapsedSeconds : 0;
  char done[80];
  std::snprintf(done, sizeof done, "%zu/%zu domains  %zu waiting", counts.domainsDone,
                counts.domainsTotal, counts.domainsWaiting);
  // The domain comes from the user's list: a control in it would act on the
  // terminal the line is drawn on.
  const std::string waitingOn = counts.domainsWaiting > 0 && !counts.waitingOn.empty()
                                    ? " on " + MessageValue(counts.waitingOn)
                                    : "";
  char text[220];
  std::snprintf(text, sizeof text,
                "  %zu pages  %zu keywords  %zu failed  %.1f s  %.1f pages/s  %zu retries  ",
                counts.pages, counts.keywords, counts.failedPages, elapsedSeconds, rate,
                counts.retries);
  char pace[40] = "rate free";
  if (counts.rate > 0) std::snprintf(pace, sizeof pace, "rate %.1f/s", counts.rate);
  char store[60] = "";
  if (counts.storeBound > 0) {
    std::snprintf(store, sizeof store, "  store lost: waiting %ld s of %ld", counts.storeWaited,
                  counts.storeBound);
  }
  return done + waitingOn + text + pace + store;
}

std::string ProgressLine::Redraw(const RunCounts& counts, Clock::time_point now) {
  if (drawn_ && now - lastDrawn_ < kRedrawInterval) return "";
  return Draw(counts, now);
}

std::string ProgressLine::Finish(const RunCounts& counts, Clock::time_point now) {
  return Draw(counts, now) + "\n";
}

std::string ProgressLine::Clear() {
  std::string cleared = kLineStart + Erasure(0);
  // Spaces leave the cursor at their end: the message starts at the left.
  if (erasure_ == LineErasure::kSpaces && drawnColumns_ > 0) cleared += kLineStart;
  drawnColumns_ = 0;
  return cleared;
}

std::string ProgressLine::Draw(const RunCounts& counts, Clock::time_point now) {
  drawn_ = true;
  lastDrawn_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const std::string text = ProgressText(counts, elapsed);
  // A Chinese domain takes two columns a character.
  const std::size_t columns = DisplayColumns(text);
  std::string line = kLineStart + text + Erasure(columns);
  drawnColumns_ = columns;
  return line;
}

std::string ProgressLine::Erasure(std::size_t shownColumns) const {
  if (erasure_ == LineErasure::kEscape) return kEraseToEnd;
  return std::string(drawnColumns_ > shownColumns ? drawnColumns_ - shownColumns : 0, ' ');
}
