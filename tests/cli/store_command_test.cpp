// ruziduz-cli and its harvest store end to end: the same bytes with the store
// on or off, runs written out again by show, runs, changes and gap over a
// scripted store in each form, and the store's faults (a newer or foreign
// file, a read-only disk, a full disk) with nothing lost.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "store/harvest_store.h"
#include "tests/cli/command_fixture.h"

namespace {

const Text kChinese = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
const Text kNewWord = "\xD0\xC2\xB4\xCA";  // 新词 in GBK

// Adds a store file in the test folder and a helper that fills a store directly through
// HarvestStore, so the query commands can be checked without running any harvest.
class StoreCommandTest : public CommandTest {
 protected:
  std::string Db() const { return (folder_ / "h.db").string(); }

  // Two finished runs, the second with one more domain:
  //   run 1: a.com 中文 k1 k2; b.com k1 x1
  //   run 2: a.com k2 新词 k3; b.com k1 x1; c.com k3 c1 新词 x1
  void ScriptStore(const std::string& path) {
    Result<std::unique_ptr<HarvestStore>> store =
        HarvestStore::Open(path, HarvestStore::Access::kReadWrite, std::chrono::milliseconds(0));
    ASSERT_TRUE(store) << store.reason();
    // The keyword counts in the runs listing follow from these lists: run 1 has 3 + 2 = 5
    // keywords, and run 2 has 3 + 2 + 4 = 9.
    const std::vector<std::vector<std::pair<Text, TextArray>>> runs = {
        {{"a.com", {kChinese, "k1", "k2"}}, {"b.com", {"k1", "x1"}}},
        {{"a.com", {"k2", kNewWord, "k3"}},
         {"b.com", {"k1", "x1"}},
         {"c.com", {"k3", "c1", kNewWord, "x1"}}},
    };
    for (const auto& domains : runs) {
      // The identity lists the domains in the same order as the pages recorded below, so page i
      // belongs to domain i of the run.
      RunIdentity identity{kProgramCli, {}, {}, ""};
      for (const auto& d : domains) identity.domains.push_back(d.first);
      const std::int64_t run = *(*store)->BeginRun(identity);
      for (std::size_t i = 0; i < domains.size(); ++i) {
        PageResult page;
        page.request = {domains[i].first, 1, ""};
        page.keywords = domains[i].second;
        // With no further pages, the single page is the domain's whole harvest. The changes and
        // gap commands need a whole harvest to compare a domain.
        page.furtherPages = 0;
        ASSERT_TRUE((*store)->RecordPage(run, i, page, 200));
      }
      // Ending both runs as kFinished lists them as "finished" and lets run 1 count as an earlier
      // run that ran to its end, which changes compares run 2 against.
      ASSERT_TRUE((*store)->EndRun(run, RunEnd::kFinished));
    }
  }
};

// Turns the expected UTF-8 text into the GB18030 bytes of the default output form, so the gbk
// cases are built from the same text as the utf8 cases.
std::string Gbk(const std::string& utf8) {
  const ByteSet bytes = ConvertEncoding(ByteSet(utf8.begin(), utf8.end()), "UTF-8", "GB18030");
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(StoreCommandTest, ShowWritesARunAgainInTheBytesItWrote) {
  // Two of these domains are error pages, and the harvest is asserted to exit 1, so show must also
  // reproduce the output of a run that had failures.
  const std::vector<std::string> domains = {"b.com", "error500.test", "x.cn", "unclosed.test"};
  const std::string list = WriteFile("list.txt", Lines(domains));
  const struct {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"gbk", {}},
      {"utf8", {"--utf8"}},
      {"tsv", {"--tsv"}},
      {"unique", {"--unique"}},
      {"tsv unique", {"--tsv", "--unique"}},
  };
  // Every case harvests into the same store, so each case's run id is its place in the table
  // counting from 1. For example, "gbk" is run 1 and "tsv unique" is run 5.
  int run = 0;
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--db", Db()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult harvested = Run([&] {
      auto a = args;
      a.push_back(list);
      return a;
    }());
    ASSERT_EQ(harvested.exitCode, 1) << c.name << ": " << harvested.err;
    ++run;
    // show takes the form; --unique is the run's own.
    std::vector<std::string> show = {"show", std::to_string(run), "--db", Db()};
    for (const std::string& option : c.options) {
      if (option != "--unique") show.push_back(option);
    }
    const CliResult shown = Run(show);
    EXPECT_EQ(shown.exitCode, 0) << c.name << ": " << shown.err;
    EXPECT_EQ(shown.out, harvested.out) << c.name;
    // And into a file with -o, given before the run id.
    const std::string out = (folder_ / "shown.txt").string();
    // Inserting at position 1 gives, for run 3 with --tsv: show -o FILE 3 --db DB --tsv.
    show.insert(show.begin() + 1, {"-o", out});
    EXPECT_EQ(Run(show).exitCode, 0) << c.name;
    EXPECT_EQ(ReadFile(out), harvested.out) << c.name;
    // And with the options before the subcommand's name, as many tools take them.
    std::vector<std::string> optionsFirst(show.begin() + 1, show.end());
    optionsFirst.erase(optionsFirst.begin() + 2);  // the run id
    optionsFirst.insert(optionsFirst.end(), {"show", std::to_string(run)});
    // Removing the file first means ReadFile proves that this call wrote it, and not the previous
    // one.
    std::filesystem::remove(out);
    const CliResult first = Run(optionsFirst);
    EXPECT_EQ(first.exitCode, 0) << c.name << ": " << first.err;
    EXPECT_EQ(ReadFile(out), harvested.out) << c.name;
  }
}

TEST_F(StoreCommandTest, TheSameBytesWithTheStoreOnOrOff) {
  const std::string list = WriteFile("list.txt", Lines({"b.com", "x.cn"}));
  // Whether this file exists afterwards tells whether a run used the default store.
  const std::string defaultStore = (dataFolder_ / "ruziduz" / "harvest.db").string();
  // The settings' empty path turns the store off: no file is made.
  WriteFile("ruziduz/ruziduz.conf", "[store]\npath =\n");
  // All three ways of running (an empty settings path, --no-db, and the default) must give the
  // same bytes and an empty standard error. Only the last one creates the default store.
  const CliResult settingsOff = Run({list});
  EXPECT_FALSE(std::filesystem::exists(defaultStore));
  std::filesystem::remove(folder_ / "ruziduz" / "ruziduz.conf");
  const CliResult off = Run({"--no-db", list});
  EXPECT_FALSE(std::filesystem::exists(defaultStore));
  const CliResult on = Run({list});
  EXPECT_TRUE(std::filesystem::exists(defaultStore));
  for (const CliResult* r : {&settingsOff, &off, &on}) {
    EXPECT_EQ(r->exitCode, 0) << r->err;
    EXPECT_EQ(r->err, "");
    EXPECT_EQ(r->out, ExpectedOutput({"b.com", "x.cn"}, OutputFormat::kGbk, false));
  }
  // The settings' path, and --db over it.
  const std::string named = (folder_ / "named.db").string();
  WriteFile("ruziduz/ruziduz.conf", "[store]\npath = " + named + "\n");
  EXPECT_EQ(Run({list}).exitCode, 0);
  // A line starting with "1 " shows that the harvest went into the named store as its first run,
  // and that runs without --db reads that same store.
  EXPECT_EQ(Run({"runs", "--utf8"}).out.substr(0, 2), "1 ");
  EXPECT_EQ(Run({"--db", Db(), list}).exitCode, 0);
  EXPECT_EQ(Run({"runs", "--db", Db()}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(named));
}

TEST_F(StoreCommandTest, RunsChangesAndGapInEachForm) {
  ScriptStore(Db());
  const std::string runsTsv = Run({"runs", "--db", Db(), "--tsv"}).out;
  // The start column is the real time at which each run began, so it is matched by pattern only.
  // The read and keyword columns come from ScriptStore: 2 and 5 for run 1, 3 and 9 for run 2.
  const std::string time = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ";
  EXPECT_TRUE(std::regex_match(runsTsv, std::regex("run\tstart\tprogram\tdomains\tread\tfailed\t"
                                                   "keywords\tstate\n"
                                                   "1\t" +
                                                   time +
                                                   "\tcli\t2\t2\t0\t5\tfinished\n"
                                                   "2\t" +
                                                   time + "\tcli\t3\t3\t0\t9\tfinished\n")))
      << runsTsv;
  // Only a.com differs between the two runs: b.com is unchanged and c.com has no run 1. Run 2
  // added 新词 and k3 and dropped 中文 and k1, which were in run 1.
  const std::string changes = "a.com new 新词\na.com new k3\na.com lost 中文\na.com lost k1\n";
  // These are the keywords the competitors have in run 2 that a.com lacks. x1 is in both b.com and
  // c.com (count 2), k1 only in b.com, and c1 only in c.com; k3 and 新词 are missing because a.com
  // has them too.
  const std::string gap = "x1 2 b.com,c.com\nk1 1 b.com\nc1 1 c.com\n";
  // In the gbk cases, lines end in CR LF as well as being GB18030 bytes, so the utf8 text is
  // rewritten with regex_replace before Gbk. The backwards case (--from 2 --to 1) swaps new and
  // lost.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"changes tsv",
       {"changes", "--tsv"},
       "domain\tchange\tkeyword\na.com\tnew\t新词\na.com\tnew\tk3\na.com\tlost\t中文\na."
       "com\tlost\tk1\n"},
      {"changes utf8", {"changes", "--utf8"}, changes},
      {"changes gbk", {"changes"}, Gbk(std::regex_replace(changes, std::regex("\n"), "\r\n"))},
      {"changes named, both runs named",
       {"changes", "--from=1", "--to", "2", "b.com", "a.com", "--utf8"},
       changes},
      {"changes backwards",
       {"changes", "--from", "2", "--to", "1", "--tsv"},
       "domain\tchange\tkeyword\na.com\tnew\t中文\na.com\tnew\tk1\na.com\tlost\t新词\na."
       "com\tlost\tk3\n"},
      {"gap tsv",
       {"gap", "a.com", "b.com", "c.com", "--tsv"},
       "keyword\tcount\tcompetitors\nx1\t2\tb.com,c.com\nk1\t1\tb.com\nc1\t1\tc.com\n"},
      {"gap utf8", {"gap", "--utf8", "a.com", "b.com", "c.com"}, gap},
      {"gap gbk",
       {"gap", "a.com", "b.com", "c.com"},
       Gbk(std::regex_replace(gap, std::regex("\n"), "\r\n"))},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // --db goes right after the subcommand, so each case's own arguments keep their order,
    // including both --from=1 and --to 2 forms and domains given before options.
    args.insert(args.begin() + 1, {"--db", Db()});
    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
  }
}

// An argument as a POSIX shell reads it back.
std::string ShellQuoted(const std::string& arg) {
  // Each embedded quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's
  // becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// On a terminal (a pseudo-terminal from script(1), which is in every Debian),
// changes and gap say on standard error what they compared, so that "no
// changes" and "nothing compared" read differently; standard output keeps
// its bytes, and without a terminal standard error stays empty.
TEST_F(StoreCommandTest, ATerminalIsToldWhatWasCompared) {
  // Each case runs twice: piped, where standard error must stay empty, and under script(1) with
  // standard output sent to a file, so only standard error reaches the pseudo-terminal whose text
  // is compared with the note.
  ScriptStore(Db());
  // The numbers come from ScriptStore. Run 2 against run 1 compares a.com and b.com out of three
  // domains, leaving out c.com. With --to 1 there is no earlier run, so 0 of 2 domains are
  // compared.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string note;
  } cases[] = {
      {"changes",
       {"changes", "--db", Db(), "--tsv"},
       "changes: run 2 against earlier runs: 2 of 3 domains compared, 2 new and 2 lost "
       "keywords; left out: 1 with no whole harvest in an earlier run"},
      {"no changes",
       {"changes", "--db", Db(), "--from", "1", "--to", "1"},
       "changes: run 1 against run 1: 2 of 2 domains compared, 0 new and 0 lost keywords"},
      {"nothing compared",
       {"changes", "--db", Db(), "--to", "1"},
       "changes: run 1 against earlier runs: 0 of 2 domains compared, 0 new and 0 lost "
       "keywords; left out: 2 with no whole harvest in an earlier run"},
      {"named domains",
       {"changes", "--db", Db(), "b.com"},
       "changes: run 2 against earlier runs: 1 of 1 domain compared, 0 new and 0 lost "
       "keywords"},
      {"gap",
       {"gap", "a.com", "b.com", "c.com", "--db", Db()},
       "gap: a.com (run 2) against 2 competitors (b.com run 2, c.com run 2): 3 keywords a.com "
       "lacks"},
  };
  const std::string out = (folder_ / "out.txt").string();
  for (const auto& c : cases) {
    const CliResult piped = Run(c.args);
    ASSERT_EQ(piped.exitCode, 0) << c.name << ": " << piped.err;
    EXPECT_EQ(piped.err, "") << c.name;
    std::string command = ShellQuoted(RUZIDUZ_CLI_PATH);
    for (const std::string& arg : c.args) command += " " + ShellQuoted(arg);
    // In script -q -e -c COMMAND /dev/null, -e passes on the command's exit code and the
    // typescript goes to /dev/null. script's own standard output carries what the pseudo-terminal
    // showed.
    CliCall call = Call({"-q", "-e", "-c", command + " > " + ShellQuoted(out), "/dev/null"});
    call.program = "/usr/bin/script";
    const CliResult onTerminal = RunCli(call);
    EXPECT_EQ(onTerminal.exitCode, 0) << c.name << ": " << onTerminal.out << onTerminal.err;
    // The terminal ends its lines in CR LF.
    EXPECT_EQ(onTerminal.out, c.note + "\r\n") << c.name;
    EXPECT_EQ(ReadFile(out), piped.out) << c.name;
  }
}

// Each refused query must exit 2 with exactly its message and nothing on standard output. The
// store that is not there must not be created by runs.
TEST_F(StoreCommandTest, RefusedQueries) {
  ScriptStore(Db());
  const std::string missing = (folder_ / "none.db").string();
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"gap of a domain never harvested",
       {"gap", "a.com", "never.com", "--db", Db()},
       "ruziduz-cli: never.com: never harvested whole in " + Db() + "\n"},
      {"gap without a competitor",
       {"gap", "a.com", "--db", Db()},
       "ruziduz-cli: gap takes DOMAIN and one COMPETITOR or more\n"},
      {"show of no run", {"show", "9", "--db", Db()}, "ruziduz-cli: no run 9 in " + Db() + "\n"},
      {"show of a bad id", {"show", "x", "--db", Db()}, "ruziduz-cli: \"x\" is not a run id\n"},
      {"changes to no run",
       {"changes", "--to", "9", "--db", Db()},
       "ruziduz-cli: no run 9 in " + Db() + "\n"},
      {"changes of a domain in one run only",
       {"changes", "c.com", "--db", Db()},
       "ruziduz-cli: c.com: no whole harvest in run 2 and a run before it that ran to its end\n"},
      {"runs with an argument",
       {"runs", "1", "--db", Db()},
       "ruziduz-cli: runs takes no argument (\"1\")\n"},
      {"--from outside changes",
       {"runs", "--from", "1", "--db", Db()},
       "ruziduz-cli: unknown option \"--from\"\nTry 'ruziduz-cli --help'.\n"},
      {"no store there",
       {"runs", "--db", missing},
       "ruziduz-cli: store " + missing + ": no store there\n"},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(StoreCommandTest, AStoreThatIsNotOursIsLeftAsItWas) {
  ScriptStore(Db());
  const std::string store = ReadFile(Db());
  const std::string list = WriteFile("list.txt", Lines({"b.com"}));
  // "corrupt" keeps SQLite's 100-byte file header and overwrites everything after it.
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"text", std::string(5000, 't'), "file is not a database"},
      // user_version (offset 60) 9: a schema this program does not know.
      {"newer", store.substr(0, 60) + std::string("\0\0\0\x09", 4) + store.substr(64),
       "made by a newer ruziduz"},
      {"corrupt", store.substr(0, 100) + std::string(store.size() - 100, '\x5A'), "malformed"},
  };
  // Counting the service's requests first lets the last check show that a refused store stopped
  // the harvest before any page was asked for.
  const std::size_t requests = service_->Requests().size();
  for (const auto& c : cases) {
    const std::string path = WriteFile(std::string(c.name) + ".db", c.bytes);
    // Both a harvest and runs are tried on each file. After each, the file's bytes must be exactly
    // as written.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--db", path, list}, {"runs", "--db", path}}) {
      const CliResult result = Run(args);
      EXPECT_EQ(result.exitCode, 2) << c.name << " " << args[0];
      EXPECT_EQ(result.err.rfind("ruziduz-cli: store " + path + ": ", 0), 0u) << result.err;
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
      EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
    }
  }
  EXPECT_EQ(service_->Requests().size(), requests) << "a refused store asked for pages";
}

// A small file system of the test's own, in a mount namespace of the test
// program's own; false with the reason when this user cannot make one.
bool MountTmpfs(const std::filesystem::path& at, const std::string& options, std::string* why) {
  // The process gets its own mount namespace, and remounting / as recursively private keeps the
  // tmpfs from spreading outside it. Without the needed privilege, unshare or mount fails and the
  // caller skips the test.
  if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = std::string("no private mount namespace: ") + std::strerror(errno);
    return false;
  }
  std::filesystem::create_directories(at);
  // The size option caps the disk: 4m for the read-only test, and 192k so that the full-disk run
  // fills it.
  if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    *why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// ScriptStore writes runs 1 and 2, then the harvest adds run 3 while the disk is still writable.
// That is why the show case asks for run 3 and must match the harvest's bytes.
TEST_F(StoreCommandTest, AReadOnlyStoreStillAnswers) {
  const std::filesystem::path disk = folder_ / "disk";
  std::string why;
  if (!MountTmpfs(disk, "size=4m", &why)) GTEST_SKIP() << why << "; run as root to check it";
  const std::string db = (disk / "h.db").string();
  ScriptStore(db);
  const std::string list = WriteFile("list.txt", Lines({"b.com", "x.cn"}));
  const CliResult harvested = Run({"--db", db, "--tsv", list});
  ASSERT_EQ(harvested.exitCode, 0) << harvested.err;
  // Remounting the same tmpfs read-only keeps the store file but refuses any write to it.
  ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"runs", {"runs"}},
      {"show", {"show", "3", "--tsv"}},
      {"changes", {"changes", "--to", "2"}},
      {"gap", {"gap", "a.com", "b.com"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, {"--db", db});
    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_NE(result.out, "") << c.name;
    if (std::string(c.name) == "show") {
      EXPECT_EQ(result.out, harvested.out);
    }
  }
  // A harvest cannot write there: refused before any request.
  const CliResult refused = Run({"--db", db, list});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err.rfind("ruziduz-cli: store " + db + ": ", 0), 0u) << refused.err;
  // MNT_DETACH detaches the mount at once, even if files under it are still open.
  umount2(disk.c_str(), MNT_DETACH);
}

TEST_F(StoreCommandTest, AFullDiskKeepsTheStoreWholeAndTheRunResumes) {
  const std::filesystem::path disk = folder_ / "disk";
  std::string why;
  if (!MountTmpfs(disk, "size=192k", &why)) GTEST_SKIP() << why << "; run as root to check it";
  // Long names make the store fill the disk within the run.
  std::vector<std::string> domains;
  for (int i = 0; i < 60; ++i) {
    // Each name carries a 600-character label, so the 60 domains fill the 192k disk within the
    // run. The run must then end with code 2, a store message and a resume line that repeats the
    // options.
    domains.push_back("full-" + std::to_string(i) + "." + std::string(600, 'f') + ".example.com");
  }
  const std::string list = WriteFile("list.txt", Lines(domains));
  const std::string db = (disk / "h.db").string();
  const CliResult full = Run({"-q", "--tsv", "--db", db, list});
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_NE(full.err.find("ruziduz-cli: store " + db + ": "), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("ruziduz-cli: resume with: ruziduz-cli --resume -q --tsv --db " + db),
            std::string::npos)
      << full.err;

  // Whole and readable: the run is listed, unfinished.
  const CliResult runs = Run({"runs", "--db", db, "--utf8"});
  EXPECT_EQ(runs.exitCode, 0) << runs.err;
  EXPECT_NE(runs.out.find(" unfinished\n"), std::string::npos) << runs.out;
  {
    Result<std::unique_ptr<HarvestStore>> store =
        HarvestStore::Open(db, HarvestStore::Access::kReadOnly);
    ASSERT_TRUE(store) << store.reason();
    Result<std::unique_ptr<StoreStatement>> check =
        (*store)->db().Prepare("PRAGMA integrity_check", StatementResult::kRows);
    ASSERT_TRUE(check);
    ASSERT_TRUE((*check)->Step());
    EXPECT_EQ((*check)->Bytes(0), "ok");
  }
  // With room again, the run resumes to the whole output.
  ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, "size=64m"), 0)
      << std::strerror(errno);
  const CliResult resumed = Run({"--resume", "-q", "--tsv", "--db", db, list});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(resumed.out, ExpectedOutput(domains, OutputFormat::kTsv, false));
  umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
