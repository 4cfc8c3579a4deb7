// Replacing a file: what lands under the name, its permissions, and that no
// failure and no missing Commit leaves a temporary file or touches the old
// file. Runs on Linux and, for the Windows adapter, under Wine.
#include "files/replacement_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "text/utf8_path.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;

class ReplacementFileTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }

  // A name inside the test's folder, as the module takes it: UTF-8.
  std::string PathOf(const std::string& name) const { return Utf8Name(folder_ / Utf8Path(name)); }

  void WriteTestFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Utf8Path(PathOf(name)), std::ios::binary) << bytes;
  }

  std::string ReadTestFile(const std::string& name) const {
    std::ifstream in(Utf8Path(PathOf(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every name in the folder, sorted: a temporary file left behind shows.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      names.push_back(Utf8Name(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_ = MakeTempFolder("replacement-file");
};

#ifndef _WIN32
int ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<int>(0666 & ~mask);
}
#endif

struct ReplacedRow {
  const char* name;
  const char* target;
  const char* before;  // the old file's bytes; nullptr for none
  int beforeMode;      // POSIX: the old file's permissions
  std::string bytes;
  bool keepsMode;  // POSIX: the old file's permissions, else a new file's
};

const ReplacedRow kReplacedRows[] = {
    {"new file with a zero byte inside", "out.txt", nullptr, 0, std::string("a\0b\r\n", 5), false},
    {"longer file replaced, its permissions kept", "out.txt", "an earlier, longer list\r\n", 0640,
     "kw\r\n", true},
    {"read-only file replaced, still read-only", "out.txt", "earlier", 0444, "kw", true},
    {"nothing to write", "out.txt", "earlier", 0644, "", true},
    {"Chinese name", "\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D.txt", nullptr, 0, "kw", false},
};

TEST_F(ReplacementFileTest, ReplacesWhole) {
  for (const ReplacedRow& row : kReplacedRows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    const std::string path = PathOf(row.target);
    if (row.before) {
      WriteTestFile(row.target, row.before);
#ifndef _WIN32
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(row.beforeMode)), 0);
#endif
    }
    const Status replaced = ReplaceFileWith(path, row.bytes);
    ASSERT_TRUE(replaced) << replaced.reason();
    EXPECT_EQ(ReadTestFile(row.target), row.bytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{row.target});
#ifndef _WIN32
    EXPECT_EQ(ModeOf(path), row.keepsMode ? row.beforeMode : NewFileMode());
#endif
  }
}

struct RefusedRow {
  const char* name;
  const char* target;  // "sub" is a folder holding "kept"
  // The failure: what, the file or folder named (in the test's folder), then
  // how it begins after that.
  const char* what;
  const char* named;
  const char* after;
};

const RefusedRow kRefusedRows[] = {
    {"a folder", "sub", "cannot write ", "sub", ": it is a folder"},
    {"a missing folder", "missing/out.txt", "cannot create a file in ", "missing", ": "},
};

TEST_F(ReplacementFileTest, RefusesWhatItCannotReplace) {
  fs::create_directory(folder_ / "sub");
  WriteTestFile("sub/kept", "kept");
  for (const RefusedRow& row : kRefusedRows) {
    SCOPED_TRACE(row.name);
    const std::string path = PathOf(row.target);
    const std::string reason = row.what + PathOf(row.named) + row.after;
    ReplacementFile file;
    const Status created = file.Create(path);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.reason().substr(0, reason.size()), reason) << created.reason();
    EXPECT_EQ(Entries(), std::vector<std::string>{"sub"});
    EXPECT_EQ(ReadTestFile("sub/kept"), "kept");
  }
}

// The temporary file lies beside the target under a name of its own, and
// goes when the replacement does, uncommitted.
TEST_F(ReplacementFileTest, WithoutCommitTheOldFileStays) {
  WriteTestFile("out.txt", "old");
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Create(PathOf("out.txt")));
    ASSERT_TRUE(file.Write("new bytes"));
    const fs::path temporary = Utf8Path(file.temporaryPath());
    EXPECT_EQ(temporary.parent_path(), folder_);
    const std::string name = Utf8Name(temporary.filename());
    EXPECT_EQ(name.substr(0, 17), ".out.txt.ruziduz-") << name;
    EXPECT_EQ(name.size(), 23u) << name;
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_EQ(ReadTestFile("out.txt"), "old");
  }
  EXPECT_EQ(ReadTestFile("out.txt"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
}

// The rename fails when a folder has taken the name meanwhile.
TEST_F(ReplacementFileTest, AFailedCommitRemovesTheTemporaryFile) {
  ReplacementFile file;
  ASSERT_TRUE(file.Create(PathOf("out.txt")));
  ASSERT_TRUE(file.Write("new bytes"));
  fs::create_directory(folder_ / "out.txt");
  WriteTestFile("out.txt/kept", "kept");
  const Status committed = file.Commit();
  ASSERT_FALSE(committed);
  const std::string reason = "cannot replace " + PathOf("out.txt") + ": ";
  EXPECT_EQ(committed.reason().substr(0, reason.size()), reason) << committed.reason();
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(ReadTestFile("out.txt/kept"), "kept");
}

// A device is written into, not replaced by a file.
TEST_F(ReplacementFileTest, ADeviceIsWrittenInPlace) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  ReplacementFile file;
  ASSERT_TRUE(file.Create(device));
  EXPECT_EQ(file.temporaryPath(), device);
  ASSERT_TRUE(file.Write("kw"));
  const Status committed = file.Commit();
  EXPECT_TRUE(committed) << committed.reason();
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(stat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
#endif
}

#ifndef _WIN32
// Past the file size limit a write fails as on a full disk.
TEST_F(ReplacementFileTest, AFailedWriteLeavesTheOldFile) {
  WriteTestFile("out.txt", "old");
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status replaced = ReplaceFileWith(PathOf("out.txt"), std::string(1000, 'k'));
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);

  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.reason(), "cannot write " + PathOf("out.txt") + ": File too large");
  EXPECT_EQ(ReadTestFile("out.txt"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
}
#endif

}  // namespace
