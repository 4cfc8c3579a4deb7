#include "app/window_store.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "store/harvest_store.h"

namespace {

std::unique_ptr<HarvestStore> gStore;
// The store's name as the settings give it, which may hold a password that
// gStore->shownName() leaves out.
std::string gStoreName;
// The store that failed: not tried again while the settings name it.
std::optional<std::string> gGivenUp;
std::optional<std::int64_t> gRun;

void GiveUp(std::string path, const std::string& why) {
  std::fprintf(stderr, "ruziduz: harvest store not used: %s\n", why.c_str());
  gStore.reset();
  gRun.reset();
  gGivenUp = std::move(path);
}

}  // namespace

void BeginWindowRun(const std::string& path, const std::vector<Text>& domains,
                    const ServiceHosts& hosts) {
  gRun.reset();
  if (gStore && gStoreName != path) gStore.reset();
  if (path.empty() || gGivenUp == path) return;
  if (!gStore) {
    Result<std::unique_ptr<HarvestStore>> opened = HarvestStore::Open(
        path, HarvestStore::Access::kReadWrite, std::chrono::milliseconds(0), kWindowServerWait);
    if (!opened) return GiveUp(path, opened.reason());
    gStore = std::move(*opened);
    if (const std::string warning = gStore->db().ConnectionWarning(); !warning.empty()) {
      std::fprintf(stderr, "ruziduz: harvest store %s: %s\n", gStore->shownName().c_str(),
                   warning.c_str());
    }
    gStoreName = path;
    gStore->db().WatchReconnects([](std::chrono::milliseconds waited, std::chrono::milliseconds) {
      return waited < kWindowServerWait;
    });
  }
  Result<std::int64_t> run = gStore->BeginRun(RunIdentity{kProgramWindow, hosts, domains, ""});
  if (!run) return GiveUp(path, gStore->shownName() + ": " + run.reason());
  gRun = *run;
}

void RecordWindowPage(std::size_t position, const PageResult& page) {
  if (!gRun) return;
  // The window learns no HTTP status (WebAccess gives the body alone): 0.
  if (Status recorded = gStore->RecordPage(*gRun, position, page, 0); !recorded) {
    GiveUp(gStoreName, gStore->shownName() + ": " + recorded.reason());
  }
}

void EndWindowRun(bool finished) {
  if (!gRun) return;
  // The window ends a run only once its whole list went through.
  if (Status ended = gStore->EndRun(*gRun, finished ? RunEnd::kFinished : RunEnd::kWalked);
      !ended) {
    GiveUp(gStoreName, gStore->shownName() + ": " + ended.reason());
  }
  gRun.reset();
}

void CloseWindowStore() {
  gRun.reset();
  gStore.reset();
}
