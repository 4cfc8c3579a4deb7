// The progress line: its text, and at most ten redraws a second.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8_measure.h"

namespace {

using std::chrono::milliseconds;

TEST(ProgressText, NamesEachCount) {
  static const struct {
    const char* name;
    RunCounts counts;
    double seconds;
    const char* text;
  } cases[] = {
      {"at the start",
       {0, 200, 0, 0, 0, 0},
       0,
       "0/200 domains  0 waiting  0 pages  0 keywords  0 failed  0.0 s  0.0 pages/s  0 retries  "
       "rate free"},
      {"under way",
       {12, 200, 31, 402, 1, 3, 5, 47.5},
       3.2,
       "12/200 domains  3 waiting  31 pages  402 keywords  1 failed  3.2 s  9.7 pages/s  "
       "5 retries  rate 47.5/s"},
      {"waiting on a domain",
       {12, 200, 31, 402, 1, 3, 5, 47.5, "hang.test"},
       3.2,
       "12/200 domains  3 waiting on hang.test  31 pages  402 keywords  1 failed  3.2 s  "
       "9.7 pages/s  5 retries  rate 47.5/s"},
      // A control in the listed domain would act on the terminal.
      {"waiting on a domain with controls",
       {12, 200, 31, 402, 1, 3, 5, 47.5, "ctl\x01\x1b[2J.com"},
       3.2,
       "12/200 domains  3 waiting on ctl\\x01\\x1B[2J.com  31 pages  402 keywords  1 failed  "
       "3.2 s  9.7 pages/s  5 retries  rate 47.5/s"},
      // The domain is named only while some wait for it.
      {"none waiting",
       {12, 200, 31, 402, 1, 0, 5, 0, "hang.test"},
       3.2,
       "12/200 domains  0 waiting  31 pages  402 keywords  1 failed  3.2 s  9.7 pages/s  "
       "5 retries  rate free"},
      {"the store waits for its server",
       {12, 200, 31, 402, 1, 0, 5, 0, "", 12, 60},
       3.2,
       "12/200 domains  0 waiting  31 pages  402 keywords  1 failed  3.2 s  9.7 pages/s  "
       "5 retries  rate free  store lost: waiting 12 s of 60"},
      {"the store's first moment of waiting",
       {12, 200, 31, 402, 1, 0, 5, 0, "", 0, 60},
       3.2,
       "12/200 domains  0 waiting  31 pages  402 keywords  1 failed  3.2 s  9.7 pages/s  "
       "5 retries  rate free  store lost: waiting 0 s of 60"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.counts, c.seconds), c.text) << c.name;
}

TEST(ProgressLine, RedrawsAtMostTenTimesASecond) {
  const ProgressLine::Clock::time_point start{};
  ProgressLine line(start, LineErasure::kEscape);
  const RunCounts counts{1, 2, 3, 4, 0};
  const std::string first = line.Redraw(counts, start);
  EXPECT_EQ(first, "\r" + ProgressText(counts, 0) + "\x1b[K");
  EXPECT_EQ(line.Redraw(counts, start + milliseconds(99)), "");
  EXPECT_NE(line.Redraw(counts, start + milliseconds(100)), "");
  EXPECT_EQ(line.Redraw(counts, start + milliseconds(150)), "");
  // A message clears the line; it comes back when the next redraw is due.
  EXPECT_EQ(line.Clear(), "\r\x1b[K");
  EXPECT_EQ(line.Redraw(counts, start + milliseconds(160)), "");
  EXPECT_NE(line.Redraw(counts, start + milliseconds(200)), "");
  EXPECT_EQ(line.Finish(counts, start + milliseconds(201)),
            "\r" + ProgressText(counts, 0.201) + "\x1b[K\n");
}

// One row of a terminal as the bytes leave it: a carriage return goes to
// the left edge, ESC [ K erases to the end, and every other character takes
// its columns from the cursor on.
class TerminalRow {
 public:
  void Write(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
      if (bytes.substr(pos, 3) == "\x1b[K") {
        cells_.resize(std::min(cells_.size(), cursor_));
        pos += 3;
        continue;
      }
      if (bytes[pos] == '\r') {
        cursor_ = 0;
        ++pos;
        continue;
      }
      const std::size_t length = NextUtf8Character(bytes, pos).length;
      const std::string_view character = bytes.substr(pos, length);
      pos += length;
      const std::size_t columns = DisplayColumns(character);
      cells_.resize(std::max(cells_.size(), cursor_ + columns));
      cells_[cursor_] = std::string(character);
      for (std::size_t i = 1; i < columns; ++i) cells_[cursor_ + i] = "";
      cursor_ += columns;
    }
  }
  // What the row shows, trailing blanks dropped.
  std::string Shown() const {
    std::string shown;
    for (const std::string& cell : cells_) shown += cell;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
  }

 private:
  std::vector<std::string> cells_;
  std::size_t cursor_ = 0;
};

TEST(ProgressLine, AShorterLineLeavesNothingOfTheLongerOne) {
  static const struct {
    const char* name;
    LineErasure erasure;
  } cases[] = {{"escape", LineErasure::kEscape}, {"spaces", LineErasure::kSpaces}};
  for (const auto& c : cases) {
    const ProgressLine::Clock::time_point start{};
    ProgressLine line(start, c.erasure);
    TerminalRow row;
    RunCounts waiting{1, 9, 3, 4, 0, 2};
    waiting.waitingOn = "很长很长的中文域名.test";
    row.Write(line.Redraw(waiting, start));
    const RunCounts shorter{2, 9, 3, 4, 0};
    row.Write(line.Redraw(shorter, start + milliseconds(100)));
    EXPECT_EQ(row.Shown(), ProgressText(shorter, 0.1)) << c.name;
    // A message after Clear starts at the left edge of an empty row.
    row.Write(line.Clear() + "ruziduz-cli: a message");
    EXPECT_EQ(row.Shown(), "ruziduz-cli: a message") << c.name;
  }
}

}  // namespace
