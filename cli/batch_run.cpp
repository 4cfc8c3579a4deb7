#include "cli/batch_run.h"

#include <optional>
#include <set>
#include <utility>

#include "cli/batch_command.h"
#include "cli/domain_list.h"
#include "cli/keyword_stream.h"
#include "cli/platform.h"
#include "cli/progress_line.h"
#include "cli/run_exit.h"
#include "cli/terminal_output.h"
#include "run/run_engine.h"
#include "run/shared_delivery.h"
#include "store/shared_run.h"
#include "text/message_text.h"

namespace {

// How long the pool may wait before the run looks at interruptions, write
// failures and the progress line again.
constexpr int kTickMs = 50;
// A run stops early once this many tries met the same set-up fault on every
// address, with nothing else answered before: enough to rule out a passing
// hitch, and seconds after the start even with one job.
constexpr std::size_t kSetupFaultTries = 3;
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
  RunOutput(const CliOptions& options, std::size_t domains, KeywordStream& keywords,
            const FetchPolicy& policy, const RunStore& store)
      : keywords_(keywords),
        policy_(policy),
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
    keywords_.Add(page);
    if (keywords_.FlushDue()) WritePending();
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
    if (Interrupted() || !keywords_.Writing()) return false;
    if (const auto fault = policy_.SetupFaultSoFar(); fault && fault->tries >= kSetupFaultTries) {
      setupFault_ = fault;
      return false;
    }
    if (store_.recorder && stored_) stored_ = store_.recorder->Due();
    if (!stored_) return false;
    StoreBack();
    Waiting(domainsWaiting, waitingOn);
    Redraw();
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

  // Writes what is left, puts the output in place when the run may end
  // with 0 or 1, records the run's end and gives the exit code.
  // domainsWaiting is for the last progress line.
  int Finish(bool complete, std::size_t domainsWaiting, const Text* waitingOn) {
    Waiting(domainsWaiting, waitingOn);
    // The last line still says so when the store was lost for good.
    if (stored_) StoreBack();
    // A run whose every try met the same set-up fault is no run at all,
    // whether it stopped early or its list was too short to.
    if (!setupFault_ && complete) setupFault_ = policy_.SetupFaultSoFar();
    RunFacts facts;
    facts.setupFault = setupFault_.has_value();
    facts.complete = complete && !facts.setupFault;
    if (facts.complete) WritePending();
    counts_.retries = policy_.Retries();
    counts_.rate = policy_.Rate();
    if (showProgress_) WriteMessage(progress_.Finish(counts_, ProgressLine::Clock::now()));
    facts.interrupted = Interrupted();
    facts.storeLost = !stored_;
    if (OutputGoesInPlace(facts)) keywords_.Close();
    facts.readerGone = keywords_.readerGone();
    facts.writeFailed = !keywords_.written();
    facts.failedPages = counts_.failedPages;
    // Finished only once the output is in place: a run killed before that
    // must still be there to resume.
    End(EndToRecord(facts));
    facts.endLost = !stored_;
    const RunExit exit = DecideRunExit(facts);
    Say(exit.message);
    if (exit.resumable && store_.recorder) {
      WriteMessage("ruziduz-cli: resume with: " + store_.resumeCommand + "\n");
    }
    return exit.code;
  }

 private:
  // Whatever waited for the store has it back.
  void StoreBack() { counts_.storeWaited = counts_.storeBound = 0; }

  void Waiting(std::size_t domainsWaiting, const Text* waitingOn) {
    counts_.domainsWaiting = domainsWaiting;
    counts_.waitingOn = waitingOn ? DomainUtf8(*waitingOn) : std::string();
  }

  void Redraw() {
    counts_.retries = policy_.Retries();
    counts_.rate = policy_.Rate();
    if (showProgress_) WriteMessage(progress_.Redraw(counts_, ProgressLine::Clock::now()));
  }

  // Marks the run's end in the store; a failure there is the run's.
  void End(RunEnd end) {
    if (!store_.recorder || !stored_) return;
    stored_ = store_.recorder->End(end);
  }

  // The words of the run's end on standard error.
  void Say(RunMessage message) {
    switch (message) {
      case RunMessage::kStoreFailure:
        WriteMessage(FailureLines(
            Within("store " + store_.recorder->shownName() + ": ", stored_.failure()), verbose_));
        break;
      case RunMessage::kSetupHint:
        WriteMessage(SetupHint(*setupFault_, policy_.UsesProxies()));
        break;
      case RunMessage::kWriteFailure:
        WriteMessage("ruziduz-cli: " + keywords_.written().reason() + "\n");
        break;
      case RunMessage::kNone:
        break;
    }
  }

  void ClearProgress() {
    if (showProgress_) WriteMessage(progress_.Clear());
  }

  void WritePending() {
    if (keywords_.ToTerminal() && keywords_.Pending()) ClearProgress();
    keywords_.Flush();
  }

  KeywordStream& keywords_;
  const FetchPolicy& policy_;
  const RunStore& store_;
  Status stored_;  // the store's first failure; nothing is recorded after it
  std::optional<FetchPolicy::CommonFault> setupFault_;
  ProgressLine progress_;
  const bool showProgress_;
  const bool verbose_;  // -v: a store failure's detail too
  RunCounts counts_;
};

// The starting program's part in a shared run: it harvests as any program
// that joins does, and writes the output from the store, domain by domain
// in list order as each is done, whoever harvested it. Every page counts as
// it is delivered; a failed page is named when this program reads it, or
// when it is delivered if another program read it.
int SharedRun(RunOutput& output, RunRecorder& recorder, const std::vector<Text>& domains,
              RunEngine& engine) {
  std::set<std::pair<std::size_t, int>> told;
  SharedDelivery delivery(
      recorder,
      [&](std::size_t place, PageResult&& page) {
        output.Count(page);
        if (!told.contains({place, page.request.page})) output.Tell(page);
        output.OnPage(std::move(page));
      },
      [&](std::size_t delivered) { output.OnDomainDone(delivered); });
  SharedHarvest shared =
      engine.Share(recorder, domains, true, [&](std::size_t place, const PageResult& page) {
        if (page.failure.empty()) return;
        told.insert({place, page.request.page});
        output.Tell(page);
      });
  bool complete = shared.Run(
      [&] {
        if (Status delivering = delivery.Deliver(); !delivering) {
          output.OnStoreFailure(delivering.failure());
          return false;
        }
        return output.CarryOn(0, nullptr);
      },
      kTickMs);
  if (shared.failure()) output.OnStoreFailure(*shared.failure());
  if (complete) {
    if (Status last = delivery.Deliver(); !last) output.OnStoreFailure(last.failure());
    complete = delivery.delivered() == domains.size();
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
                 CommandWord(recorder.shownName()) + " -o FILE\n");
  }
}

}  // namespace

int RunHarvest(const CliOptions& options, const ServiceHosts& hosts, const FetchSettings& fetch,
               const std::vector<Text>& domains, const RunStore& store) {
  KeywordStream keywords(options);
  if (Status opened = keywords.Open(); !opened) {
    WriteMessage("ruziduz-cli: " + opened.reason() + "\n");
    return kExitUsage;
  }
  RunEngine engine(fetch, hosts, options.jobs, options.timeoutSeconds);
  RunOutput output(options, domains.size(), keywords, engine.policy(), store);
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
    return SharedRun(output, *store.recorder, domains, engine);
  }
  HarvestScheduler scheduler = engine.Schedule(domains, std::move(sink));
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
  Result<bool> done = EndIfDone(recorder);
  if (!done) {
    return Refuse(Within("store " + recorder.shownName() + ": ", done.failure()), options.verbose);
  }
  if (*done) {
    WriteMessage("ruziduz-cli: shared run " + run + " is already done; its output: " + kProgram +
                 " show " + run + " --db " + CommandWord(recorder.shownName()) + "\n");
    return kExitAllRead;
  }
  RunEngine engine(fetch, hosts, options.jobs, options.timeoutSeconds);
  SharedHarvest shared =
      engine.Share(recorder, domains, false, [](std::size_t, const PageResult& page) {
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
    return Refuse(
        Within("store " + recorder.shownName() + ": ", failed ? *failed : Fail("stopped")),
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
