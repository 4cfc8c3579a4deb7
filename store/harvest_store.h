// The harvest store: an SQLite file, or a PostgreSQL database a team
// shares, that keeps every run of either program, each page as it is read
// and its keywords in page order, so that a run can be resumed after any
// stop and later runs can be compared with earlier ones
// (store/store_queries.h). The tables are in store/store_schema.h. The
// store's name chooses the engine (harvest/store_name.h): a libpq URI
// (postgresql://... or postgres://..., in any case) or key=value pairs is
// PostgreSQL, another database address is refused, anything else is a file
// path.
//
// What a kill can cost. Pages are written in batches: recorded pages wait
// in memory, and the batch goes to the file in one short transaction once
// its first page is 250 ms old (checked at each page and at each
// CommitIfDue, which the batch command calls every tick), when the run
// ends, and when the store is closed. The file is in WAL mode with
// synchronous=NORMAL: a committed batch survives a kill of the process
// (kill -9 included); a kill loses at most the pages of the batch not yet
// committed, and a power loss or system crash may also lose the last
// batches committed before it. The file is consistent either way: a batch
// is there whole or not at all.
//
// On PostgreSQL a committed batch is as durable as the server makes it; a
// connection lost while a batch is written is tried again for up to
// kReconnectBound (60 s), and the batch written then, so a server restart
// loses nothing. The wait tells the watch db().WatchReconnects installs,
// which may end it sooner.
//
// Two programs may write one store at once: each waits up to the busy
// time-out (10 s) for the other's batch, which holds the lock only while it
// is written. Once a write fails (a full disk), the batch is rolled back,
// the store keeps everything committed before it, and every later write
// fails with the same reason.
//
// Not thread-safe: one thread uses a store.
#ifndef RUZIDUZ_STORE_HARVEST_STORE_H_
#define RUZIDUZ_STORE_HARVEST_STORE_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "harvest/page_reader.h"
#include "harvest/service_hosts.h"
#include "store/store_db.h"

inline constexpr char kProgramCli[] = "cli";
inline constexpr char kProgramWindow[] = "window";

// What identifies a run: who made it, against which service, over which
// list, with which options that change its output.
struct RunIdentity {
  std::string program;  // kProgramCli or kProgramWindow
  ServiceHosts hosts;
  std::vector<Text> domains;  // as the engine requests them, in list order
  std::string options;        // the output-changing options as text; "" for none
  bool unique = false;        // the output keeps each keyword once (--unique)
};

// How a run ended: stopped before the end of its list (interrupted, or its
// output or store failed); walked (every domain of the list went through,
// some pages failed); finished (every page was read).
enum class RunEnd { kStopped, kWalked, kFinished };

// A hex digest of a domain list or an options text (FNV-1a, 64 bits). It
// finds candidate runs quickly; a resume then checks the list itself.
std::string ListDigest(const std::vector<Text>& domains);
std::string TextDigest(const std::string& text);

class HarvestStore {
 public:
  // kWriteExisting writes to a store that is there and never makes one.
  enum class Access { kReadWrite, kWriteExisting, kReadOnly };

  // Opens the store name gives (a file path or a PostgreSQL database; a
  // name that looks like another database address fails, and nothing is
  // made).
  // kReadWrite makes the file (and its folders), or the tables, when there
  // is none and brings an older schema up to date; kReadOnly neither writes
  // nor makes anything. Fails, naming the store without its password and
  // leaving it as it was, when it is a folder, not a database, another
  // program's database, corrupt, of a newer schema or out of reach; a
  // writer also fails on a role that may only read; kReadOnly and
  // kWriteExisting fail where no store is. commitInterval: the age of a
  // batch's first page at which it is committed (0: every page at once);
  // connectTimeout: how long a server is waited for at the start.
  static Result<std::unique_ptr<HarvestStore>> Open(
      const std::string& name, Access access,
      std::chrono::milliseconds commitInterval = std::chrono::milliseconds(250),
      std::chrono::seconds connectTimeout = kConnectTimeout);
  // Commits what waits; a failure there is lost: call Commit first to learn it.
  ~HarvestStore();

  // The store's name as given, without its password: for every message.
  const std::string& shownName() const { return path_; }
  StoreDb& db() { return *db_; }
  // Whether the store is a PostgreSQL database, which several machines
  // may share (an SQLite file serves one).
  bool postgres() const { return postgres_; }

  // Records a new run and its domain list (committed at once); gives its id.
  Result<std::int64_t> BeginRun(const RunIdentity& run);
  // The newest run of the same program, hosts, options and domain list that
  // did not finish (killed, interrupted, or ended with failed pages); none
  // when there is no such run.
  Result<std::optional<std::int64_t>> FindUnfinishedRun(const RunIdentity& run);
  // A run's domain list, in order.
  Result<std::vector<Text>> RunDomains(std::int64_t run);
  // The pages of run that were read without failure, by (place in the list,
  // page number): their keywords, further-page count and tries.
  Result<std::map<std::pair<std::size_t, int>, PageResult>> ReadPages(std::int64_t run);

  // Adds a page to the current batch, replacing an earlier row of the same
  // page, and commits the batch when it is due.
  Status RecordPage(std::int64_t run, std::size_t position, const PageResult& page, int httpStatus);
  // Commits the batch when its first page is commitInterval old.
  Status CommitIfDue();
  // Commits the batch now.
  Status Commit();
  // Commits the batch and marks how the run ended.
  Status EndRun(std::int64_t run, RunEnd end);

 private:
  HarvestStore(std::string path, std::unique_ptr<StoreDb> db,
               std::chrono::milliseconds commitInterval)
      : path_(std::move(path)), db_(std::move(db)), commitInterval_(commitInterval) {}
  Status PrepareWrites();
  Status WriteBatch();
  Status Broken(Failure failure);

  std::string path_;
  std::unique_ptr<StoreDb> db_;
  bool postgres_ = false;
  std::chrono::milliseconds commitInterval_;
  // A page recorded and not yet committed.
  struct WaitingPage {
    std::int64_t run;
    std::size_t position;
    std::int64_t readMs;
    int httpStatus;
    int number;
    std::string failure;
    int tries;
    int furtherPages;
    std::int64_t keywordCount;
    std::string keywords;  // packed
  };
  std::vector<WaitingPage> batch_;
  std::chrono::steady_clock::time_point batchStart_;  // when batch_'s first page came
  std::optional<Failure> broken_;
  std::unique_ptr<StoreStatement> insertPage_;
};

// Milliseconds since 1970 (UTC), as the store keeps times.
std::int64_t NowMs();

#endif  // RUZIDUZ_STORE_HARVEST_STORE_H_
