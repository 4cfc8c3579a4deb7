// A run's keywords on their way out, in list order: to standard output as
// the run goes, or into a file put in place whole once the run ends well; as
// the options' format, a workbook included. Written bytes wait until a
// domain is done, or until a megabyte waits, so a domain with very many
// pages does not pile up.
//
// After the first failed write, or once the reader of standard output has
// gone, nothing more is written. Not thread-safe.
#ifndef RUZIDUZ_CLI_KEYWORD_STREAM_H_
#define RUZIDUZ_CLI_KEYWORD_STREAM_H_

#include <optional>
#include <string>

#include "base/result.h"
#include "cli/keyword_output.h"
#include "cli/options.h"
#include "files/replacement_file.h"
#include "harvest/page_reader.h"
#include "run_report/keyword_workbook.h"

class KeywordStream {
 public:
  explicit KeywordStream(const CliOptions& options);

  // Makes the temporary file of options.output (nothing for standard
  // output); fails as ReplacementFile::Create does.
  Status Open();

  // Whether the keywords go to the terminal that may show the progress line.
  bool ToTerminal() const { return toTerminal_; }
  // Whether Flush would write to standard output or the file now.
  bool Pending() const { return Writing() && !pending_.empty(); }

  // A page in list order.
  void Add(const PageResult& page);
  // Whether so much waits that it should be written before the domain is
  // done.
  bool FlushDue() const;
  // Writes what waits.
  void Flush();
  // Puts the output in place: the workbook written, the file renamed over
  // the old one. Nothing once a write failed or the reader has gone.
  void Close();

  // The first failed write, or of Close.
  const Status& written() const { return written_; }
  // The reader of standard output has gone (`| head`): it chose to stop.
  bool readerGone() const { return readerGone_; }
  // Whether writing goes on: no failure, and the reader still there.
  bool Writing() const { return written_ && !readerGone_; }

 private:
  const std::optional<std::string> path_;
  const bool toTerminal_;
  const bool xlsx_;
  const bool unique_;
  KeywordWriter writer_;
  std::optional<ReplacementFile> file_;
  std::optional<KeywordWorkbook> workbook_;  // with --xlsx, in place of writer_
  std::string pending_;
  Status written_;
  bool readerGone_ = false;
};

#endif  // RUZIDUZ_CLI_KEYWORD_STREAM_H_
