// A run that several programs harvest together, on a PostgreSQL store: its
// domains are claimed a few at a time, lowest place first, with
// FOR UPDATE SKIP LOCKED, so that two programs never claim the same domain
// and none waits for another's claim. A claim holds for a lease that its
// holder renews while it works; a domain whose holder was killed or cut off
// returns to the others once the lease has run out. A domain is done once
// its pages are committed; the run is done when every domain is.
//
// Times are the server's clock, so machines whose clocks disagree share
// fairly. Every function fails with the server's reason; none keeps state
// but the store's connection.
#ifndef RUZIDUZ_STORE_SHARED_RUN_H_
#define RUZIDUZ_STORE_SHARED_RUN_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "store/harvest_store.h"

// How long a claim holds unless renewed.
inline constexpr std::chrono::milliseconds kClaimLease(5000);

// A name for this program among a run's holders, random, so that a
// restarted program is a new holder.
std::string NewHolderName();

// Offers every domain of run (a run begun with count domains) to claims and
// takes the starter's lease. On a run offered before (a resumed one), the
// domains with failed pages are offered again, those not done keep their
// claims, and the run is open again until it ends anew.
Status OfferDomains(HarvestStore& store, std::int64_t run, std::size_t count);
// Renews the starting program's lease of run.
Status RenewStarterLease(HarvestStore& store, std::int64_t run);
// Whether the starting program of the shared run has let its lease run out.
Result<bool> StarterGone(HarvestStore& store, std::int64_t run);
// Marks run's end once every domain is done, unless a program marked it
// walked already: finished when no page failed, else walked. A run the
// starter stopped (interrupted) is ended so too once the others are done.
Status EndDoneRun(HarvestStore& store, std::int64_t run);
// Whether run is a shared run of this store.
Result<bool> IsSharedRun(HarvestStore& store, std::int64_t run);

// Claims up to count domains of run that nobody holds, or whose lease ran
// out, lowest place first; gives their places (none when nothing is free).
// Call it only with no claim in hand: a domain holder still holds undone
// (a claim whose answer the connection lost) is taken again.
Result<std::vector<std::size_t>> ClaimDomains(HarvestStore& store, std::int64_t run,
                                              const std::string& holder, std::size_t count);
// Renews the lease of every domain holder holds and has not done.
Status RenewClaims(HarvestStore& store, std::int64_t run, const std::string& holder);
// Marks a domain done, once its pages are committed; a domain whose lease
// another program took over is left to that program.
Status MarkDomainDone(HarvestStore& store, std::int64_t run, std::size_t position,
                      const std::string& holder);

// The places of run's done domains from `from` on, ascending.
Result<std::vector<std::size_t>> DoneDomains(HarvestStore& store, std::int64_t run,
                                             std::size_t from);
// How many domains of run are not done yet.
Result<std::int64_t> DomainsLeft(HarvestStore& store, std::int64_t run);
// How many pages of run failed.
Result<std::int64_t> FailedPages(HarvestStore& store, std::int64_t run);

#endif  // RUZIDUZ_STORE_SHARED_RUN_H_
