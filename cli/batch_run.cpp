#include "cli/batch_run.h"

#include <optional>
#include <random>
#include <thread>

#include "cli/batch_command.h"
#include "cli/domain_list.h"
#include "cli/harvest_scheduler.h"
#include "cli/keyword_output.h"
#include "cli/keyword_workbook.h"
#include "cli/platform.h"
#include "cli/policy_request_pool.h"
#include "cli/progress_line.h"
#include "cli/shared_harvest.h"
#include "cli/web_request_pool.h"
#include "store/shared_run.h"
#include "store/store_queries.h"

namespace {

// How long the pool may wait before the run looks at interruptions, write
// failures and the progress line again.
constexpr int kTickMs = 50;
// Output is written when a domain completes, and also whenever this much
// waits, so a domain with very many pages does not pile up.
constexpr std::size_t kWriteThreshold = 1 << 20;

// Standard output, written as the run goes, or a file replaced at its end.
class Destination {
 public:
  Status Open(const std::optional<std::string>& path) {
    toTerminal_ = !path && IsTerminal(StandardStream::kOutput);
    if (!path) return {};
    return file_.emplace().Create(*path);
  }
  // Whether the keywords go to the terminal that may show the progress line.
  bool ToTerminal() const { return toTerminal_; }
  Status Write(std::string_view bytes) {
    if (bytes.empty()) return {};
    return file_ ? file_->Write(bytes) : WriteStandardOutput(bytes);
  }
  // Puts a file in place of the old one.
  Status Finish() { return file_ ? file_->Commit() : Status(); }
  // The file that Finish puts in place, for a writer of its own (a
  // workbook); only with a path.
  const std::string& TemporaryPath() const { return file_->temporaryPath(); }

 private:
  std::optional<ReplacementFile> file_;
  bool toTerminal_ = false;
};

// What the run does with each page and each finished domain, in list order.
class RunReport {
 public:
  RunReport(const CliOptions& options, std::size_t domains, Destination& destination,
            const FetchPolicy& policy, const RunStore& store)
      : writer_(options.format, options.unique),
        policy_(policy),
        destination_(destination),
        store_(store),
        progress_(ProgressLine::Clock::now()),
        showProgress_(!options.quiet && IsTerminal(StandardStream::kError)) {
    counts_.domainsTotal = domains;
    pending_ = writer_.Header();
    if (options.format == OutputFormat::kXlsx) {
      workbook_.emplace(destination.TemporaryPath(), options.unique);
    }
  }

  void OnPage(PageResult&& page) {
    ++counts_.pages;
    counts_.keywords += page.keywords.size();
    if (!page.failure.empty()) {
      ++counts_.failedPages;
      ClearProgress();
      // Once, after the page's last try.
      const std::string tries =
          page.tries > 1 ? " (" + std::to_string(page.tries) + " tries)" : std::string();
      WriteStandardError(DomainUtf8(page.request.domain) + " page " +
                         std::to_string(page.request.page) + ": " + page.failure + tries + "\n");
    }
    if (workbook_) {
      if (write_) write_ = workbook_->AddPage(page);
      return;
    }
    writer_.AppendPage(page, pending_);
    if (pending_.size() >= kWriteThreshold) WritePending();
  }

  // A failure of the store outside the recorder (a shared run's claims).
  void OnStoreFailure(const Failure& failure) {
    if (!storeFailed_) storeFailed_ = failure;
  }

  void OnDomainDone(std::size_t domainsDone) {
    counts_.domainsDone = domainsDone;
    WritePending();
  }

  // Whether the run goes on; redraws the progress line when it is due,
  // with the domains that wait for an earlier one now.
  bool CarryOn(std::size_t domainsWaiting) {
    if (Interrupted() || !write_) return false;
    if (store_.recorder && !storeFailed_) {
      const Status due = store_.recorder->Due();
      if (!due) storeFailed_ = due.failure();
    }
    if (storeFailed_) return false;
    counts_.domainsWaiting = domainsWaiting;
    counts_.retries = policy_.Retries();
    counts_.rate = policy_.Rate();
    if (showProgress_) WriteStandardError(progress_.Redraw(counts_, ProgressLine::Clock::now()));
    return true;
  }

  // Writes what is left and gives the exit code; the file is replaced only
  // on 0 and 1. domainsWaiting is for the last progress line.
  int Finish(bool complete, std::size_t domainsWaiting) {
    counts_.domainsWaiting = domainsWaiting;
    if (complete) WritePending();
    counts_.retries = policy_.Retries();
    counts_.rate = policy_.Rate();
    if (showProgress_) WriteStandardError(progress_.Finish(counts_, ProgressLine::Clock::now()));
    if (Interrupted()) {
      End(RunEnd::kStopped);
      return Unfinished(kExitInterrupted);
    }
    if (storeFailed_) return StoreFailed();
    if (workbook_ && write_) write_ = workbook_->Close();
    if (write_) write_ = destination_.Finish();
    // Finished only once the output is in place: a run killed before that
    // must still be there to resume.
    End(!complete || !write_.ok()  ? RunEnd::kStopped
        : counts_.failedPages == 0 ? RunEnd::kFinished
                                   : RunEnd::kWalked);
    if (!write_) {
      if (!write_.reason().empty()) WriteStandardError("ruziduz-cli: " + write_.reason() + "\n");
      // A reader that has gone (`| head`) chose to stop: nothing to resume.
      return write_.reason().empty() ? kExitUsage : Unfinished(kExitUsage);
    }
    if (storeFailed_) return StoreFailed();
    return counts_.failedPages > 0 ? Unfinished(kExitSomeFailed) : kExitAllRead;
  }

 private:
  // Marks the run's end in the store; a failure there is the run's.
  void End(RunEnd end) {
    if (!store_.recorder || storeFailed_) return;
    const Status ended = store_.recorder->End(end);
    if (!ended) storeFailed_ = ended.failure();
  }

  int StoreFailed() {
    WriteStandardError("ruziduz-cli: store " + store_.recorder->path() + ": " +
                       storeFailed_->reason + "\n");
    return Unfinished(kExitUsage);
  }

  // Names the command that resumes the run, when the store has the run.
  int Unfinished(int exitCode) {
    if (store_.recorder) {
      WriteStandardError("ruziduz-cli: resume with: " + store_.resumeCommand + "\n");
    }
    return exitCode;
  }

  void ClearProgress() {
    if (showProgress_) WriteStandardError(progress_.Clear());
  }

  void WritePending() {
    if (!write_ || pending_.empty()) return;
    if (destination_.ToTerminal()) ClearProgress();
    write_ = destination_.Write(pending_);
    pending_.clear();
  }

  KeywordWriter writer_;
  const FetchPolicy& policy_;
  std::optional<KeywordWorkbook> workbook_;  // with --xlsx, in place of writer_
  Destination& destination_;
  const RunStore& store_;
  std::optional<Failure> storeFailed_;
  ProgressLine progress_;
  const bool showProgress_;
  RunCounts counts_;
  std::string pending_;
  // The first failed write, whose reason may be empty (standard output's
  // reader has gone); nothing is written after it.
  Status write_;
};

// The starting program's part in a shared run: it harvests as any program
// that joins does, and writes the output from the store, domain by domain
// in list order as each is done, whoever harvested it.
int SharedRun(RunReport& report, RunRecorder& recorder, const std::vector<Text>& domains,
              const ServiceHosts& hosts, const CliOptions& options, RequestPool& pool,
              RankingPageReader& reader) {
  std::size_t delivered = 0;
  const auto deliver = [&]() -> Status {
    Result<std::vector<std::size_t>> done =
        DoneDomains(recorder.store(), recorder.run(), delivered);
    if (!done) return done.failure();
    for (const std::size_t place : *done) {
      if (place != delivered) break;
      const Status read = ForEachStoredPage(
          recorder.store(), recorder.run(),
          [&report](StoredPage&& stored) { report.OnPage(std::move(stored.page)); }, place);
      if (!read) return read;
      report.OnDomainDone(++delivered);
    }
    return {};
  };
  SharedHarvest shared(recorder, domains, hosts, options.jobs, options.timeoutSeconds, pool,
                       reader);
  bool complete = shared.Run(
      [&] {
        if (Status delivering = deliver(); !delivering) {
          report.OnStoreFailure(delivering.failure());
          return false;
        }
        return report.CarryOn(0);
      },
      kTickMs);
  if (shared.failure()) report.OnStoreFailure(*shared.failure());
  if (complete) {
    if (Status last = deliver(); !last) report.OnStoreFailure(last.failure());
    complete = delivered == domains.size();
  }
  return report.Finish(complete, 0);
}

}  // namespace

int RunHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
               const std::vector<Text>& domains, const RunStore& store) {
  Destination destination;
  if (Status opened = destination.Open(options.output); !opened) {
    WriteStandardError("ruziduz-cli: " + opened.reason() + "\n");
    return kExitUsage;
  }
  // Seeded once per run, so that two runs do not wait in step.
  FetchPolicy policy(fetch, std::random_device{}());
  RunReport report(options, domains.size(), destination, policy, store);
  PolicyRequestPool pool(
      MakeWebRequestPool(options.jobs), policy, [] { return FetchClock::now(); },
      [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); });
  RankingPageReader reader(hosts.keywordHost);
  HarvestSink sink;
  sink.page = [&report](PageResult&& page) { report.OnPage(std::move(page)); };
  sink.domainDone = [&report](std::size_t domainsDone) { report.OnDomainDone(domainsDone); };
  if (RunRecorder* recorder = store.recorder) {
    sink.stored = [recorder](std::size_t domain, int page) {
      return recorder->Stored(domain, page);
    };
    sink.read = [recorder](std::size_t domain, const PageResult& page, int status) {
      recorder->Read(domain, page, status);
    };
  }
  if (store.shared) {
    return SharedRun(report, *store.recorder, domains, hosts, options, pool, reader);
  }
  HarvestScheduler scheduler(domains, hosts, options.jobs, options.timeoutSeconds, pool, reader,
                             std::move(sink));
  const bool complete = scheduler.Run(
      [&report, &scheduler] { return report.CarryOn(scheduler.DomainsWaiting()); }, kTickMs);
  return report.Finish(complete, scheduler.DomainsWaiting());
}

int JoinHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
                const std::vector<Text>& domains, RunRecorder& recorder) {
  FetchPolicy policy(fetch, std::random_device{}());
  PolicyRequestPool pool(
      MakeWebRequestPool(options.jobs), policy, [] { return FetchClock::now(); },
      [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); });
  RankingPageReader reader(hosts.keywordHost);
  SharedHarvest shared(recorder, domains, hosts, options.jobs, options.timeoutSeconds, pool,
                       reader);
  Status due;
  const bool complete = shared.Run(
      [&recorder, &due] {
        if (due) due = recorder.Due();
        return due && !Interrupted();
      },
      kTickMs);
  if (Interrupted()) return kExitInterrupted;
  std::optional<Failure> failed = shared.failure();
  if (!failed && !due) failed = due.failure();
  Result<std::int64_t> failedPages = FailedPages(recorder.store(), recorder.run());
  if (!failed && !failedPages) failed = failedPages.failure();
  if (failed || !complete) {
    WriteStandardError("ruziduz-cli: store " + recorder.store().path() + ": " +
                       (failed ? failed->reason : "stopped") + "\n");
    return kExitUsage;
  }
  return *failedPages > 0 ? kExitSomeFailed : kExitAllRead;
}
