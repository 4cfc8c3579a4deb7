// A harvest run in the store: the run begun (or, with
// --resume, found again), each page recorded as soon as it is read, the
// pages of an earlier attempt handed back instead of requests, the batch
// committed as it comes due, and the run's end.
//
// Once the store fails (a full disk), every later call gives the failure;
// the run should then stop: what was committed stays, and --resume goes on
// from there. Not thread-safe.
#ifndef RUZIDUZ_RUN_RUN_RECORDER_H_
#define RUZIDUZ_RUN_RUN_RECORDER_H_

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/result.h"
#include "store/harvest_store.h"

class RunRecorder {
 public:
  // Opens the store at path (made when missing) and begins a run of
  // identity, or with resume takes the newest unfinished one of the same
  // identity and its stored pages (a resume never makes a store). Fails
  // with "store NAME: " (the name without its password) and the
  // store's reason, or, when resume finds no such run, saying so.
  static Result<std::unique_ptr<RunRecorder>> Start(const std::string& path,
                                                    const RunIdentity& identity, bool resume);

  // A page the earlier attempt read without failure, once; nullopt when it
  // must be requested.
  std::optional<PageResult> Stored(std::size_t position, int page);
  // Records a page just read; a failure is kept for Due and End.
  void Read(std::size_t position, const PageResult& page, int httpStatus);
  // Commits the batch when it is due; gives the store's first failure.
  Status Due();
  // Commits and marks how the run ended.
  Status End(RunEnd end);

  // Takes part in the shared run `run` of the store at path, which must be
  // there. Fails as Start does.
  static Result<std::unique_ptr<RunRecorder>> Join(const std::string& path, std::int64_t run);

  // Commits what waits now; gives the store's first failure.
  Status Commit();

  std::int64_t run() const { return run_; }
  HarvestStore& store() { return *store_; }
  const std::string& shownName() const { return store_->shownName(); }

 private:
  RunRecorder(std::unique_ptr<HarvestStore> store, std::int64_t run)
      : store_(std::move(store)), run_(run) {}

  std::unique_ptr<HarvestStore> store_;
  std::int64_t run_;
  std::map<std::pair<std::size_t, int>, PageResult> stored_;
  Status failed_;
};

#endif  // RUZIDUZ_RUN_RUN_RECORDER_H_
