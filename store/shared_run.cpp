/*
 * Coordinates one run that several programs harvest together, through the run_claims and runs
 * tables. The starter offers every position and keeps its own lease. Each program claims
 * positions, renews them and marks them done, and EndDoneRun closes the run once none is left
 * undone. Every lease is a deadline on the server's clock, server now plus kClaimLease, so a
 * holder that stops renewing loses its claim after 5000 ms. Each call prepares its statements
 * afresh and keeps nothing between calls.
 */
#include "store/shared_run.h"

#include <algorithm>
#include <random>

namespace {

// The server's clock in milliseconds since 1970.
constexpr char kServerNowMs[] = "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";

// Collects the first column of each row, in the order the rows arrive; EachRow resets the
// statement once the rows end.
Result<std::vector<std::size_t>> Places(StoreStatement& statement) {
  std::vector<std::size_t> places;
  const Status read = EachRow(statement, [&places](const StoreStatement& row) -> Status {
    places.push_back(static_cast<std::size_t>(row.Int(0)));
    return {};
  });
  if (!read) return read.failure();
  return places;
}

}  // namespace

std::string NewHolderName() {
  // Holders only need to differ from one another: 64 random bits do, on any
  // system, without asking it for a host name or a process id.
  std::random_device random;
  // Each call of random_device gives one unsigned int, and the two are joined by a dash, for
  // example "12345-67890".
  return std::to_string(random()) + "-" + std::to_string(random());
}

// All three statements are prepared before the transaction begins, so a prepare that fails at once
// returns before anything is written.
Status OfferDomains(HarvestStore& store, std::int64_t run, std::size_t count) {
  // Inserts positions 0 to count-1; count 3 gives 0, 1 and 2. A row that conflicts with one
  // already there is skipped instead of failing, so a resumed run keeps its earlier rows as they
  // were.
  Result<std::unique_ptr<StoreStatement>> offer = store.db().Prepare(
      "INSERT INTO run_claims (run, position) SELECT ?1::bigint, generate_series(0, ?2::bigint - "
      "1) ON CONFLICT DO NOTHING",
      StatementResult::kNoRows);
  // A done domain with a failed page is fetched again; one still held stays
  // with its holder.
  Result<std::unique_ptr<StoreStatement>> reopen = store.db().Prepare(
      "UPDATE run_claims SET done = 0, holder = NULL, lease_until_ms = 0 WHERE run = ?1 AND "
      "done = 1 AND position IN (SELECT position FROM pages WHERE run = ?1 AND failure <> '')",
      StatementResult::kNoRows);
  Result<std::unique_ptr<StoreStatement>> open =
      store.db().Prepare(std::string("UPDATE runs SET ended_ms = NULL, walked = 0, finished = 0, "
                                     "starter_lease_until_ms = ") +
                             kServerNowMs + " + ?2::bigint WHERE id = ?1",
                         StatementResult::kNoRows);
  for (const auto* prepared : {&offer, &reopen, &open}) {
    if (!*prepared) return prepared->failure();
  }
  (*offer)->Bind(1, run).Bind(2, static_cast<std::int64_t>(count));
  (*reopen)->Bind(1, run);
  (*open)->Bind(1, run).Bind(2, kClaimLease.count());
  // The three writes run in order inside one transaction. An early return drops the
  // WriteTransaction, whose destructor rolls back, so a failure leaves the run as it was.
  Result<WriteTransaction> transaction = WriteTransaction::Begin(store.db());
  if (!transaction) return transaction.failure();
  for (StoreStatement* statement : {offer->get(), reopen->get(), open->get()}) {
    if (Status done = statement->Run(); !done) return done;
  }
  return transaction->Commit();
}

Status RenewStarterLease(HarvestStore& store, std::int64_t run) {
  Result<std::unique_ptr<StoreStatement>> renew =
      store.db().Prepare(std::string("UPDATE runs SET starter_lease_until_ms = ") + kServerNowMs +
                             " + ?2::bigint WHERE id = ?1",
                         StatementResult::kNoRows);
  if (!renew) return renew.failure();
  (*renew)->Bind(1, run).Bind(2, kClaimLease.count());
  return (*renew)->Run();
}

// The run number is written into the SQL as digits. A run with no row past its deadline counts 0,
// so a missing run reads as not gone.
Result<bool> StarterGone(HarvestStore& store, std::int64_t run) {
  Result<std::int64_t> gone =
      store.db().QueryInt(std::string("SELECT count(*) FROM runs WHERE id = ") +
                          std::to_string(run) + " AND starter_lease_until_ms < " + kServerNowMs);
  if (!gone) return gone.failure();
  return *gone > 0;
}

// The update matches only while walked is 0 and no claim row is undone, so a later call finds
// walked set and changes nothing. ended_ms takes this program's NowMs, not the server clock that
// the leases use.
Status EndDoneRun(HarvestStore& store, std::int64_t run) {
  Result<std::unique_ptr<StoreStatement>> end = store.db().Prepare(
      "UPDATE runs SET ended_ms = ?2, walked = 1, finished = CASE WHEN EXISTS (SELECT 1 FROM "
      "pages WHERE run = ?1 AND failure <> '') THEN 0 ELSE 1 END WHERE id = ?1 AND walked = 0 "
      "AND NOT EXISTS (SELECT 1 FROM run_claims WHERE run = ?1 AND done = 0)",
      StatementResult::kNoRows);
  if (!end) return end.failure();
  (*end)->Bind(1, run).Bind(2, NowMs());
  return (*end)->Run();
}

// A run counts as shared when at least one claim row names it, as OfferDomains writes. count(*)
// always gives one row.
Result<bool> IsSharedRun(HarvestStore& store, std::int64_t run) {
  Result<std::unique_ptr<StoreStatement>> found =
      store.db().Prepare("SELECT count(*) FROM run_claims WHERE run = ?1", StatementResult::kRows);
  if (!found) return found.failure();
  (*found)->Bind(1, run);
  std::int64_t rows = 0;
  const Status read = EachRow(**found, [&rows](const StoreStatement& row) -> Status {
    rows = row.Int(0);
    return {};
  });
  if (!read) return read.failure();
  return rows > 0;
}

// The inner SELECT locks up to count undone positions, lowest first, that are free, already this
// holder's, or past their deadline. The outer UPDATE stamps the holder, adds one to claims and
// sets a fresh deadline. For example, with positions 0 to 9, where 0 to 2 are held live by another
// program, count 4 gives 3, 4, 5 and 6.
Result<std::vector<std::size_t>> ClaimDomains(HarvestStore& store, std::int64_t run,
                                              const std::string& holder, std::size_t count) {
  // SKIP LOCKED: a row another program is claiming right now is passed
  // over, not waited for.
  Result<std::unique_ptr<StoreStatement>> claim = store.db().Prepare(
      std::string("UPDATE run_claims SET holder = ?2, claims = claims + 1, lease_until_ms = ") +
          kServerNowMs +
          " + ?4::bigint WHERE run = ?1::bigint AND position IN (SELECT position FROM run_claims "
          "WHERE run = ?1::bigint AND done = 0 AND (holder IS NULL OR holder = ?2 OR "
          "lease_until_ms < " +
          kServerNowMs +
          ") ORDER BY position LIMIT ?3::bigint FOR UPDATE SKIP LOCKED) RETURNING position",
      StatementResult::kRows);
  if (!claim) return claim.failure();
  (*claim)
      ->Bind(1, run)
      .BindText(2, holder)
      .Bind(3, static_cast<std::int64_t>(count))
      .Bind(4, kClaimLease.count());
  Result<std::vector<std::size_t>> places = Places(**claim);
  // RETURNING states no order, so the positions are sorted to give them lowest first.
  if (places) std::sort(places->begin(), places->end());
  return places;
}

// A row that another program took over after its lease ran out carries that program's holder, so
// this update leaves it alone.
Status RenewClaims(HarvestStore& store, std::int64_t run, const std::string& holder) {
  Result<std::unique_ptr<StoreStatement>> renew =
      store.db().Prepare(std::string("UPDATE run_claims SET lease_until_ms = ") + kServerNowMs +
                             " + ?3::bigint WHERE run = ?1 AND holder = ?2 AND done = 0",
                         StatementResult::kNoRows);
  if (!renew) return renew.failure();
  (*renew)->Bind(1, run).BindText(2, holder).Bind(3, kClaimLease.count());
  return (*renew)->Run();
}

// Once another holder has claimed the position, the holder test matches no row, and the call still
// succeeds without marking anything.
Status MarkDomainDone(HarvestStore& store, std::int64_t run, std::size_t position,
                      const std::string& holder) {
  Result<std::unique_ptr<StoreStatement>> done = store.db().Prepare(
      "UPDATE run_claims SET done = 1 WHERE run = ?1 AND position = ?2 AND holder = ?3",
      StatementResult::kNoRows);
  if (!done) return done.failure();
  (*done)->Bind(1, run).Bind(2, static_cast<std::int64_t>(position)).BindText(3, holder);
  return (*done)->Run();
}

// From 5, with 2, 5 and 8 done, this gives 5 and 8.
Result<std::vector<std::size_t>> DoneDomains(HarvestStore& store, std::int64_t run,
                                             std::size_t from) {
  Result<std::unique_ptr<StoreStatement>> done = store.db().Prepare(
      "SELECT position FROM run_claims WHERE run = ?1 AND done = 1 AND position >= ?2 "
      "ORDER BY position",
      StatementResult::kRows);
  if (!done) return done.failure();
  (*done)->Bind(1, run).Bind(2, static_cast<std::int64_t>(from));
  return Places(**done);
}

Result<std::int64_t> DomainsLeft(HarvestStore& store, std::int64_t run) {
  return store.db().QueryInt("SELECT count(*) FROM run_claims WHERE run = " + std::to_string(run) +
                             " AND done = 0");
}

// A page counts as failed when its failure text is not empty, the same test OfferDomains and
// EndDoneRun use.
Result<std::int64_t> FailedPages(HarvestStore& store, std::int64_t run) {
  return store.db().QueryInt("SELECT count(*) FROM pages WHERE run = " + std::to_string(run) +
                             " AND failure <> ''");
}
