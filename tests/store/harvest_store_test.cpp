// Writing runs: pages kept with their exact bytes, batches that become
// visible when committed, the run a resume takes, and two writers at once.
#include <thread>

#include "store/harvest_store.h"
#include "tests/store/store_fixture.h"

namespace {

// This opens the store read-write with the given commit interval. On failure it fails the test
// with the reason and returns null, so callers assert on the pointer before using it.
std::unique_ptr<HarvestStore> OpenStore(const std::string& path,
                                        std::chrono::milliseconds interval) {
  Result<std::unique_ptr<HarvestStore>> store =
      HarvestStore::Open(path, HarvestStore::Access::kReadWrite, interval);
  EXPECT_TRUE(store) << store.reason();
  return store ? std::move(*store) : nullptr;
}

// `table` may carry a WHERE clause, as the callers use it. -1 marks a failed query, after the test
// has already been failed.
std::int64_t Count(HarvestStore& store, const std::string& table) {
  Result<std::int64_t> count = store.db().QueryInt("SELECT count(*) FROM " + table);
  EXPECT_TRUE(count) << count.reason();
  return count ? *count : -1;
}

TEST_F(StoreTest, PagesComeBackWithTheirExactBytes) {
  auto store = OpenStore(PathOf("h.db"), std::chrono::milliseconds(0));
  ASSERT_TRUE(store);
  const RunIdentity identity{kProgramCli, {}, {"a.com", "b.com"}, "--tsv"};
  const std::int64_t run = *store->BeginRun(identity);
  // GBK with the euro sign, a line break inside, a lone lead byte, a
  // keyword repeated on the page: every byte kept, in page order.
  const std::vector<Text> keywords = {"\xC4\xE3\xBA\xC3", "\x80", "a\r\nb", "\xB0", "x", "x"};
  PageResult first = Page("a.com", 1, keywords, 1);
  first.tries = 3;
  ASSERT_TRUE(store->RecordPage(run, 0, first, 200));
  ASSERT_TRUE(store->RecordPage(run, 0, Page("a.com", 2, {}), 200));
  // Recorded with status 500 and an error text, this page is stored but left out of what ReadPages
  // returns.
  ASSERT_TRUE(store->RecordPage(run, 1, Page("b.com", 1, {"e"}, -1, "HTTP 500"), 500));

  // Pages are keyed by the domain's index in the run and the page position, so {0, 1} is a.com
  // page 1 and {1, 1} is b.com page 1.
  Result<std::map<std::pair<std::size_t, int>, PageResult>> pages = store->ReadPages(run);
  ASSERT_TRUE(pages) << pages.reason();
  // The failed page is not among them: a resume asks for it again.
  ASSERT_EQ(pages->size(), 2u);
  const PageResult& one = pages->at({0, 1});
  EXPECT_EQ(one.keywords, keywords);
  EXPECT_EQ(one.furtherPages, 1);
  EXPECT_EQ(one.tries, 3);
  EXPECT_EQ(pages->at({0, 2}).keywords, std::vector<Text>());

  // Read again, the failed page replaces its row and its keywords.
  ASSERT_TRUE(store->RecordPage(run, 1, Page("b.com", 1, {"f", "g"}, 0), 200));
  // There are three rows, not four, because the new record of b.com page 1 replaced the failed row
  // instead of adding one.
  EXPECT_EQ(Count(*store, "pages"), 3);
  EXPECT_EQ(Count(*store, "pages WHERE position = 1 AND keyword_count = 2"), 1);
  EXPECT_EQ(store->ReadPages(run)->at({1, 1}).keywords, (std::vector<Text>{"f", "g"}));
}

TEST_F(StoreTest, ABatchIsSeenOnceCommitted) {
  // The writer commits only once an hour has passed. The reader opens the same file and so sees
  // only batches the writer has committed.
  auto writer = OpenStore(PathOf("h.db"), std::chrono::hours(1));
  auto reader = OpenStore(PathOf("h.db"), std::chrono::milliseconds(0));
  ASSERT_TRUE(writer && reader);
  const std::int64_t run = *writer->BeginRun({kProgramCli, {}, {"a.com"}, ""});
  ASSERT_TRUE(writer->RecordPage(run, 0, Page("a.com", 1, {"k"}, 0), 200));
  // CommitIfDue succeeds without committing, because the hour is not up.
  ASSERT_TRUE(writer->CommitIfDue());
  EXPECT_EQ(Count(*reader, "pages"), 0) << "an hour is not up";
  ASSERT_TRUE(writer->Commit());
  EXPECT_EQ(Count(*reader, "pages"), 1);
  EXPECT_EQ(Count(*reader, "pages WHERE keyword_count = 1"), 1);
}

TEST_F(StoreTest, AResumeTakesTheNewestUnfinishedRunOfTheSameIdentity) {
  auto store = OpenStore(PathOf("h.db"), std::chrono::milliseconds(0));
  ASSERT_TRUE(store);
  const RunIdentity base{kProgramCli, {}, {"a.com", "b.com"}, "--utf8"};
  const std::int64_t older = *store->BeginRun(base);
  const std::int64_t newer = *store->BeginRun(base);
  const std::int64_t finished = *store->BeginRun(base);
  // The run begun last is ended as finished, so the search must pass over it and take newer rather
  // than the newest run of the identity.
  ASSERT_TRUE(store->EndRun(finished, RunEnd::kFinished));
  ASSERT_TRUE(store->EndRun(older, RunEnd::kStopped));
  ASSERT_NE(older, newer);

  // Each variant differs from base in one field. Any difference, including domain order and one
  // extra domain, gives an identity with no run to resume.
  RunIdentity otherList = base, otherOrder = base, otherOptions = base, otherHost = base,
              window = base, longer = base;
  otherList.domains[1] = "c.com";
  std::swap(otherOrder.domains[0], otherOrder.domains[1]);
  otherOptions.options = "--utf8 --unique";
  otherHost.hosts.rankHost = "rank.example.com:8080";
  window.program = kProgramWindow;
  longer.domains.push_back("a.com");
  const struct {
    const char* name;
    RunIdentity identity;
    std::optional<std::int64_t> run;
  } cases[] = {
      {"same", base, newer},
      {"another list", otherList, std::nullopt},
      {"another order", otherOrder, std::nullopt},
      {"other options", otherOptions, std::nullopt},
      {"another host", otherHost, std::nullopt},
      {"the window's", window, std::nullopt},
      {"a longer list", longer, std::nullopt},
  };
  for (const auto& c : cases) {
    Result<std::optional<std::int64_t>> found = store->FindUnfinishedRun(c.identity);
    ASSERT_TRUE(found) << c.name << ": " << found.reason();
    EXPECT_EQ(*found, c.run) << c.name;
  }
}

// Two programs record into one store at once, each committing every page:
// each waits for the other's lock within the busy time-out, and both runs
// are whole.
TEST_F(StoreTest, TwoWritersAtOnceBothSucceed) {
  constexpr int kPages = 300;
  const std::string path = PathOf("h.db");
  // The store is opened and dropped once first, so both threads open a file that already holds a
  // store.
  ASSERT_TRUE(OpenStore(path, std::chrono::milliseconds(0)));
  const auto write = [&path](const Text& domain, Status* status) {
    auto store = OpenStore(path, std::chrono::milliseconds(0));
    if (!store) return;
    Result<std::int64_t> run = store->BeginRun({kProgramCli, {}, {domain}, ""});
    if (!run) {
      *status = run.failure();
      return;
    }
    // Each thread stops at its first failure, leaving that failure in its status for the asserts
    // after join.
    for (int page = 1; page <= kPages && *status; ++page) {
      *status = store->RecordPage(*run, 0, Page(domain, page, {"k1", "k2"}), 200);
    }
    if (*status) *status = store->EndRun(*run, RunEnd::kFinished);
  };
  Status first, second;
  std::thread one(write, "a.com", &first);
  std::thread two(write, "b.com", &second);
  one.join();
  two.join();
  ASSERT_TRUE(first) << first.reason();
  ASSERT_TRUE(second) << second.reason();
  auto store = OpenStore(path, std::chrono::milliseconds(0));
  // 300 pages a writer at two keywords a page give 600 rows and 1200 keywords.
  EXPECT_EQ(Count(*store, "pages"), 2 * kPages);
  EXPECT_EQ(*store->db().QueryInt("SELECT sum(keyword_count) FROM pages"), 4 * kPages);
  EXPECT_EQ(Count(*store, "runs WHERE finished = 1"), 2);
}

}  // namespace
