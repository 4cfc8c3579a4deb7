/*
 * Gathers the run's keyword bytes in pending_, which starts as the writer's header. Add formats
 * each page into it, or hands the page to the workbook for --xlsx. Flush writes what waits to the
 * replacement file or standard output and empties it, and Close commits the file. Open must come
 * before Add when there is an output path, because the file and workbook exist only after it.
 */
#include "cli/keyword_stream.h"

#include "cli/platform.h"
#include "cli/terminal_output.h"

namespace {

// Large pieces for the writes, little beside the command's memory.
constexpr std::size_t kWriteThreshold = 1 << 20;

}  // namespace

// toTerminal_ is set before writer_ reads it, because the members are declared in that order.
KeywordStream::KeywordStream(const CliOptions& options)
    : path_(options.output),
      toTerminal_(!options.output && IsTerminal(StandardStream::kOutput)),
      xlsx_(options.format == OutputFormat::kXlsx),
      unique_(options.unique),
      writer_(OutputFormatFor(options.format, options.output), options.unique, toTerminal_),
      pending_(writer_.Header()) {}

Status KeywordStream::Open() {
  if (!path_) return {};
  if (Status created = file_.emplace().Create(*path_); !created) return created;
  // libxlsxwriter opens the file by its name: the temporary one, put in place
  // as any other output.
  if (xlsx_) workbook_.emplace(file_->temporaryPath(), unique_);
  return {};
}

void KeywordStream::Add(const PageResult& page) {
  if (workbook_) {
    if (written_) written_ = workbook_->AddPage(page);
    return;
  }
  writer_.AppendPage(page, pending_);
}

bool KeywordStream::FlushDue() const { return pending_.size() >= kWriteThreshold; }

void KeywordStream::Flush() {
  if (!Pending()) return;
  if (file_) {
    written_ = file_->Write(pending_);
  } else {
    const Result<Delivery> delivered = WriteStandardOutput(pending_);
    if (!delivered) written_ = delivered.failure();
    readerGone_ = delivered && *delivered == Delivery::kReaderGone;
  }
  pending_.clear();
}

void KeywordStream::Close() {
  if (workbook_ && written_) written_ = workbook_->Close();
  if (Writing() && file_) written_ = file_->Commit();
}
