/*
 * Wraps a HarvestStore for one run. Start and Join open the store and fix the run id. Stored hands
 * back the pages a resumed run already has, and the other calls write through to the store until
 * its first failure.
 */
#include "run/run_recorder.h"

Result<std::unique_ptr<RunRecorder>> RunRecorder::Start(const std::string& path,
                                                        const RunIdentity& identity, bool resume) {
  // A resume only continues a run that is there: it never makes a store.
  Result<std::unique_ptr<HarvestStore>> store = HarvestStore::Open(
      path, resume ? HarvestStore::Access::kWriteExisting : HarvestStore::Access::kReadWrite);
  if (!store) return Within("store ", store.failure());
  if (!resume) {
    Result<std::int64_t> run = (*store)->BeginRun(identity);
    if (!run) return Within("store " + (*store)->shownName() + ": ", run.failure());
    return std::unique_ptr<RunRecorder>(new RunRecorder(std::move(*store), *run));
  }
  Result<std::optional<std::int64_t>> run = (*store)->FindUnfinishedRun(identity);
  if (!run) return Within("store " + (*store)->shownName() + ": ", run.failure());
  if (!*run) {
    return Fail("--resume: no unfinished run of this list with these hosts and output options in " +
                (*store)->shownName());
  }
  // The pages are keyed by the domain's place in the list and the page number, which is the key
  // Stored looks up.
  Result<std::map<std::pair<std::size_t, int>, PageResult>> pages = (*store)->ReadPages(**run);
  if (!pages) return Within("store " + (*store)->shownName() + ": ", pages.failure());
  std::unique_ptr<RunRecorder> recorder(new RunRecorder(std::move(*store), **run));
  recorder->stored_ = std::move(*pages);
  return recorder;
}

std::optional<PageResult> RunRecorder::Stored(std::size_t position, int page) {
  const auto found = stored_.find({position, page});
  if (found == stored_.end()) return std::nullopt;
  // The page is moved out and erased, so it is handed back once; asking again gives nullopt and
  // the page is requested.
  PageResult result = std::move(found->second);
  stored_.erase(found);
  return result;
}

void RunRecorder::Read(std::size_t position, const PageResult& page, int httpStatus) {
  // Status is true while nothing has failed. After the first failure the store is not called
  // again, and that failure is what Due, End and Commit give.
  if (failed_) failed_ = store_->RecordPage(run_, position, page, httpStatus);
}

Status RunRecorder::Due() {
  if (failed_) failed_ = store_->CommitIfDue();
  return failed_;
}

Status RunRecorder::End(RunEnd end) {
  if (failed_) failed_ = store_->EndRun(run_, end);
  return failed_;
}

Result<std::unique_ptr<RunRecorder>> RunRecorder::Join(const std::string& path, std::int64_t run) {
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(path, HarvestStore::Access::kWriteExisting);
  if (!store) return Within("store ", store.failure());
  // A joined recorder has no stored pages, so Stored always gives nullopt.
  return std::unique_ptr<RunRecorder>(new RunRecorder(std::move(*store), run));
}

Status RunRecorder::Commit() {
  if (failed_) failed_ = store_->Commit();
  return failed_;
}
