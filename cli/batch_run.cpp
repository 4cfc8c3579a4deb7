#include "cli/batch_run.h"

#include <optional>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "cli/batch_command.h"
#include "cli/domain_list.h"
#include "cli/harvest_scheduler.h"
#include "cli/keyword_output.h"
#include "cli/platform.h"
#include "cli/policy_request_pool.h"
#include "cli/progress_line.h"
#include "cli/shared_harvest.h"
#include "cli/terminal_output.h"
#include "cli/web_request_pool.h"
#include "files/replacement_file.h"
#include "run_report/keyword_workbook.h"
#include "store/shared_run.h"
#include "store/store_queries.h"
#include "text/message_text.h"

namespace {

// How long the pool may wait before the run looks at interruptions, write
// failures and the progress line again.
constexpr int kTickMs = 50;
// A run stops early once this many tries met the same set-up fault on every
// address, with nothing else answered before: enough to rule out a passing
// hitch, and seconds after the start even with one job.
constexpr std::size_t kSetupFaultTries = 3;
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
  Result<Delivery> Write(std::string_view bytes) {
    if (bytes.empty()) return Delivery::kWritten;
    if (!file_) return WriteStandardOutput(bytes);
    if (Status written = file_->Write(bytes); !written) return written.failure();
    return Delivery::kWritten;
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

// The line that names a page that failed, after its last try.
std::string FailureLine(const PageResult& page) {
  const std::string tries =
      page.tries > 1 ? " (" + std::to_string(page.tries) + " tries)" : std::string();
  return DomainForMessage(page.request.domain) + " page " + std::to_string(page.request.page) +
         ": " + TerminalText(page.failure) + tries + "\n";
}

// What stopped the run, and what the user should check.
std::string SetupHint(const FetchPolicy::CommonFault& fault, bool proxies) {
  std::string what;
  std::string check;
  switch (fault.fault) {
    case SetupFault::kNotResolved:
      what = "no request could resolve its host";
      check = proxies ? "the proxy list" : "--rank-host (rank_host in the settings) and http_proxy";
      break;
    case SetupFault::kRefused:
      what = "no request could connect";
      check = proxies ? "the proxy list" : "--rank-host (rank_host in the settings) and http_proxy";
      break;
    case SetupFault::kProxyLogin:
      what = "the proxy refused the login";
      check = proxies ? "the users and passwords in the proxy list"
                      : "the user and password in http_proxy";
      break;
    case SetupFault::kNone:
      break;
  }
  return "ruziduz-cli: stopped: " + what + " (" + fault.failure + "); check " + check + "\n";
}

// The run's output, page by page and domain by domain in list order: the
// keywords written, the failures told, the progress line, the run's end in
// the store, and the exit code.
class RunOutput {
 public:
  RunOutput(const CliOptions& options, std::size_t domains, Destination& destination,
            const FetchPolicy& policy, const RunStore& store)
      : writer_(OutputFormatFor(options.format, options.output), options.unique,
                destination.ToTerminal()),
        policy_(policy),
        destination_(destination),
        store_(store),
        progress_(ProgressLine::Clock::now(),
                  TerminalTakesEscapes() ? LineErasure::kEscape : LineErasure::kSpaces),
        showProgress_(!options.quiet && IsTerminal(StandardStream::kError)),
        verbose_(options.verbose) {
    counts_.domainsTotal = domains;
    if (store_.recorder) {
      store_.recorder->store().db().WatchReconnects(
          [this](std::chrono::milliseconds waited, std::chrono::milliseconds bound) {
            return StoreWaits(waited, bound);
          });
    }
    pending_ = writer_.Header();
    if (options.format == OutputFormat::kXlsx) {
      workbook_.emplace(destination.TemporaryPath(), options.unique);
    }
  }

  // The store outlives the run: its wait is no longer shown once the run
  // is over.
  ~RunOutput() {
    if (store_.recorder) store_.recorder->store().db().WatchReconnects(nullptr);
  }
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;

  // A page just read, before it waits for earlier ones: it counts now, as
  // the store counts it, and a failure is told at once, after the page's
  // last try, whatever happens to the run later.
  void OnRead(const PageResult& page) {
    Count(page);
    Tell(page);
  }

  // Names a failed page on standard error; nothing for a page read.
  void Tell(const PageResult& page) {
    if (page.failure.empty()) return;
    ClearProgress();
    WriteMessage(FailureLine(page));
  }

  // Counts a page as the store does (read, or failed) with its keywords:
  // one just read, or one an earlier attempt read, taken in place of a
  // request.
  void Count(const PageResult& page) {
    if (page.failure.empty()) {
      ++counts_.pages;
    } else {
      ++counts_.failedPages;
    }
    counts_.keywords += page.keywords.size();
  }

  // A page in list order, for the output.
  void OnPage(PageResult&& page) {
    if (workbook_) {
      if (write_) write_ = workbook_->AddPage(page);
      return;
    }
    writer_.AppendPage(page, pending_);
    if (pending_.size() >= kWriteThreshold) WritePending();
  }

  // A failure of the store outside the recorder (a shared run's claims).
  void OnStoreFailure(const Failure& failure) {
    if (stored_) stored_ = failure;
  }

  void OnDomainDone(std::size_t domainsDone) {
    counts_.domainsDone = domainsDone;
    WritePending();
  }

  // Whether the run goes on; redraws the progress line when it is due,
  // with the domains that wait for an earlier one now.
  bool CarryOn(std::size_t domainsWaiting, const Text* waitingOn) {
    if (Interrupted() || !write_ || readerGone_) return false;
    if (const auto fault = policy_.SetupFaultSoFar(); fault && fault->tries >= kSetupFaultTries) {
      setupFault_ = fault;
      return false;
    }
    if (store_.recorder && stored_) stored_ = store_.recorder->Due();
    if (!stored_) return false;
    StoreBack();
    Waiting(domainsWaiting, waitingOn);
    counts_.retries = policy_.Retries();
    counts_.rate = policy_.Rate();
    if (showProgress_) WriteMessage(progress_.Redraw(counts_, ProgressLine::Clock::now()));
    return true;
  }

  // While the store waits for its lost server, wherever the run stands:
  // shows how long on the progress line; false once interrupted, so that
  // the run stops waiting and ends with its resume line.
  bool StoreWaits(std::chrono::milliseconds waited, std::chrono::milliseconds bound) {
    if (Interrupted()) return false;
    counts_.storeWaited = static_cast<long>(waited.count() / 1000);
    counts_.storeBound = static_cast<long>(bound.count() / 1000);
    if (showProgress_) WriteMessage(progress_.Redraw(counts_, ProgressLine::Clock::now()));
    return true;
  }

  // Writes what is left and gives the exit code; the file is replaced only
  // on 0 and 1. domainsWaiting is for the last progress line.
  int Finish(bool complete, std::size_t domainsWaiting, const Text* waitingOn) {
    Waiting(domainsWaiting, waitingOn);
    // The last line still says so when the store was lost for good.
    if (stored_) StoreBack();
    // A run whose every try met the same set-up fault is no run at all,
    // whether it stopped early or its list was too short to.
    if (!setupFault_ && complete) setupFault_ = policy_.SetupFaultSoFar();
    if (setupFault_) complete = false;
    if (complete) WritePending();
    counts_.retries = policy_.Retries();
    counts_.rate = policy_.Rate();
    if (showProgress_) WriteMessage(progress_.Finish(counts_, ProgressLine::Clock::now()));
    if (Interrupted()) {
      End(RunEnd::kStopped);
      return Unfinished(kExitInterrupted);
    }
    if (!stored_) return StoreFailed();
    if (setupFault_) {
      End(RunEnd::kStopped);
      WriteMessage(SetupHint(*setupFault_, policy_.UsesProxies()));
      return Unfinished(kExitUsage);
    }
    if (workbook_ && write_) write_ = workbook_->Close();
    if (write_ && !readerGone_) write_ = destination_.Finish();
    // Finished only once the output is in place: a run killed before that
    // must still be there to resume.
    End(!complete || !write_.ok() || readerGone_ ? RunEnd::kStopped
        : counts_.failedPages == 0               ? RunEnd::kFinished
                                                 : RunEnd::kWalked);
    // A reader that has gone (`| head`) chose to stop: nothing to resume.
    if (readerGone_) return kExitUsage;
    if (!write_) {
      WriteMessage("ruziduz-cli: " + write_.reason() + "\n");
      return Unfinished(kExitUsage);
    }
    if (!stored_) return StoreFailed();
    return counts_.failedPages > 0 ? Unfinished(kExitSomeFailed) : kExitAllRead;
  }

 private:
  // Whatever waited for the store has it back.
  void StoreBack() { counts_.storeWaited = counts_.storeBound = 0; }

  void Waiting(std::size_t domainsWaiting, const Text* waitingOn) {
    counts_.domainsWaiting = domainsWaiting;
    counts_.waitingOn = waitingOn ? DomainUtf8(*waitingOn) : std::string();
  }

  // Marks the run's end in the store; a failure there is the run's.
  void End(RunEnd end) {
    if (!store_.recorder || !stored_) return;
    stored_ = store_.recorder->End(end);
  }

  int StoreFailed() {
    WriteMessage(FailureLines(Within("store " + store_.recorder->path() + ": ", stored_.failure()),
                              verbose_));
    return Unfinished(kExitUsage);
  }

  // Names the command that resumes the run, when the store has the run.
  int Unfinished(int exitCode) {
    if (store_.recorder) {
      WriteMessage("ruziduz-cli: resume with: " + store_.resumeCommand + "\n");
    }
    return exitCode;
  }

  void ClearProgress() {
    if (showProgress_) WriteMessage(progress_.Clear());
  }

  void WritePending() {
    if (!write_ || readerGone_ || pending_.empty()) return;
    if (destination_.ToTerminal()) ClearProgress();
    const Result<Delivery> written = destination_.Write(pending_);
    if (!written) write_ = written.failure();
    readerGone_ = written && *written == Delivery::kReaderGone;
    pending_.clear();
  }

  KeywordWriter writer_;
  const FetchPolicy& policy_;
  std::optional<KeywordWorkbook> workbook_;  // with --xlsx, in place of writer_
  Destination& destination_;
  const RunStore& store_;
  Status stored_;  // the store's first failure; nothing is recorded after it
  std::optional<FetchPolicy::CommonFault> setupFault_;
  ProgressLine progress_;
  const bool showProgress_;
  const bool verbose_;  // -v: a store failure's detail too
  RunCounts counts_;
  std::string pending_;
  // The first failed write; nothing is written after it, nor after the
  // reader of standard output has gone.
  Status write_;
  bool readerGone_ = false;
};

// The starting program's part in a shared run: it harvests as any program
// that joins does, and writes the output from the store, domain by domain
// in list order as each is done, whoever harvested it. Every page counts as
// it is delivered; a failed page is named when this program reads it, or
// when it is delivered if another program read it.
int SharedRun(RunOutput& output, RunRecorder& recorder, const std::vector<Text>& domains,
              const ServiceHosts& hosts, const CliOptions& options, RequestPool& pool,
              RankingPageReader& reader) {
  std::set<std::pair<std::size_t, int>> told;
  std::size_t delivered = 0;
  const auto deliver = [&]() -> Status {
    Result<std::vector<std::size_t>> done =
        DoneDomains(recorder.store(), recorder.run(), delivered);
    if (!done) return done.failure();
    for (const std::size_t place : *done) {
      if (place != delivered) break;
      const Status read = ForEachStoredPage(
          recorder.store(), recorder.run(),
          [&](StoredPage&& stored) {
            output.Count(stored.page);
            if (!told.contains({place, stored.page.request.page})) output.Tell(stored.page);
            output.OnPage(std::move(stored.page));
          },
          place);
      if (!read) return read;
      output.OnDomainDone(++delivered);
    }
    return {};
  };
  SharedHarvest shared(recorder, domains, hosts, options.jobs, options.timeoutSeconds, pool, reader,
                       true, [&](std::size_t place, const PageResult& page) {
                         if (page.failure.empty()) return;
                         told.insert({place, page.request.page});
                         output.Tell(page);
                       });
  bool complete = shared.Run(
      [&] {
        if (Status delivering = deliver(); !delivering) {
          output.OnStoreFailure(delivering.failure());
          return false;
        }
        return output.CarryOn(0, nullptr);
      },
      kTickMs);
  if (shared.failure()) output.OnStoreFailure(*shared.failure());
  if (complete) {
    if (Status last = deliver(); !last) output.OnStoreFailure(last.failure());
    complete = delivered == domains.size();
  }
  return output.Finish(complete, 0, nullptr);
}

// What a program that joined tells once the run is done: how many pages
// failed, and who writes the output.
void TellJoinedEnd(RunRecorder& recorder, std::int64_t failedPages, bool starterGone) {
  const std::string run = std::to_string(recorder.run());
  if (failedPages > 0) {
    WriteMessage("ruziduz-cli: " + std::to_string(failedPages) + " page" +
                 (failedPages == 1 ? "" : "s") + " of shared run " + run +
                 " failed; the program that started it names them, and its resume line "
                 "fetches them again\n");
  }
  if (starterGone) {
    WriteMessage("ruziduz-cli: the program that started shared run " + run +
                 " is gone; write the run's output with: " + kProgram + " show " + run + " --db " +
                 CommandWord(recorder.path()) + " -o FILE\n");
  }
}

// Whether every domain of the shared run is done already; such a run is
// ended here, as its starter may have died before it could.
Result<bool> AlreadyDone(RunRecorder& recorder) {
  Result<std::int64_t> left = DomainsLeft(recorder.store(), recorder.run());
  if (!left) return left.failure();
  if (*left > 0) return false;
  if (Status ended = EndDoneRun(recorder.store(), recorder.run()); !ended) return ended.failure();
  return true;
}

}  // namespace

int RunHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
               const std::vector<Text>& domains, const RunStore& store) {
  Destination destination;
  if (Status opened = destination.Open(options.output); !opened) {
    WriteMessage("ruziduz-cli: " + opened.reason() + "\n");
    return kExitUsage;
  }
  // Seeded once per run, so that two runs do not wait in step.
  FetchPolicy policy(fetch, std::random_device{}());
  RunOutput output(options, domains.size(), destination, policy, store);
  PolicyRequestPool pool(
      MakeWebRequestPool(options.jobs), policy, [] { return FetchClock::now(); },
      [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); });
  RankingPageReader reader(hosts.keywordHost);
  HarvestSink sink;
  sink.page = [&output](PageResult&& page) { output.OnPage(std::move(page)); };
  sink.domainDone = [&output](std::size_t domainsDone) { output.OnDomainDone(domainsDone); };
  RunRecorder* recorder = store.recorder;
  sink.read = [&output, recorder](std::size_t domain, const PageResult& page, int status) {
    output.OnRead(page);
    if (recorder) recorder->Read(domain, page, status);
  };
  if (recorder) {
    sink.stored = [&output, recorder](std::size_t domain, int page) {
      std::optional<PageResult> stored = recorder->Stored(domain, page);
      if (stored) output.Count(*stored);
      return stored;
    };
  }
  if (store.shared) {
    return SharedRun(output, *store.recorder, domains, hosts, options, pool, reader);
  }
  HarvestScheduler scheduler(domains, hosts, options.jobs, options.timeoutSeconds, pool, reader,
                             std::move(sink));
  const auto waitingOn = [&scheduler, &domains]() -> const Text* {
    const std::optional<std::size_t> blocking = scheduler.Blocking();
    return blocking ? &domains[*blocking] : nullptr;
  };
  const bool complete = scheduler.Run(
      [&] { return output.CarryOn(scheduler.DomainsWaiting(), waitingOn()); }, kTickMs);
  return output.Finish(complete, scheduler.DomainsWaiting(), waitingOn());
}

int JoinHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
                const std::vector<Text>& domains, RunRecorder& recorder) {
  const std::string run = std::to_string(recorder.run());
  Result<bool> done = AlreadyDone(recorder);
  if (!done) {
    return Refuse(Within("store " + recorder.path() + ": ", done.failure()), options.verbose);
  }
  if (*done) {
    WriteMessage("ruziduz-cli: shared run " + run + " is already done; its output: " + kProgram +
                 " show " + run + " --db " + CommandWord(recorder.path()) + "\n");
    return kExitAllRead;
  }
  FetchPolicy policy(fetch, std::random_device{}());
  PolicyRequestPool pool(
      MakeWebRequestPool(options.jobs), policy, [] { return FetchClock::now(); },
      [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); });
  RankingPageReader reader(hosts.keywordHost);
  SharedHarvest shared(recorder, domains, hosts, options.jobs, options.timeoutSeconds, pool, reader,
                       false, [](std::size_t, const PageResult& page) {
                         if (!page.failure.empty()) WriteMessage(FailureLine(page));
                       });
  // A lost server is waited for, as long as the store waits, unless the
  // user interrupts.
  recorder.store().db().WatchReconnects(
      [](std::chrono::milliseconds, std::chrono::milliseconds) { return !Interrupted(); });
  Status due;
  bool starterGoneTold = false;
  const bool complete = shared.Run(
      [&] {
        if (shared.starterGone() && !starterGoneTold) {
          starterGoneTold = true;
          WriteMessage("ruziduz-cli: the program that started shared run " + run +
                       " stopped renewing its lease (killed or cut off); this program goes "
                       "on, and whichever program does the last domain ends the run\n");
        }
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
    return Refuse(Within("store " + recorder.path() + ": ", failed ? *failed : Fail("stopped")),
                  options.verbose);
  }
  // The starter's lease may have run out after the last look at it.
  bool starterGone = shared.starterGone();
  if (!starterGone) {
    Result<bool> gone = StarterGone(recorder.store(), recorder.run());
    starterGone = gone && *gone;
  }
  TellJoinedEnd(recorder, *failedPages, starterGone);
  return *failedPages > 0 ? kExitSomeFailed : kExitAllRead;
}
