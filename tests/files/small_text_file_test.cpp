// Reading a small text file the user edits: its bytes as they are, nothing
// for a missing file, and a clear refusal for a folder or a file past the
// bound. Runs on Linux and under Wine.
#include "files/small_text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"
#include "text/utf8_path.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadSmallTextFile, GivesTheBytesOrSaysWhyNot) {
  const fs::path folder = MakeTempFolder("small-text-file");
  const std::string bound(kSmallTextFileBytes, 'x');
  const struct {
    const char* name;
    const char* file;                     // UTF-8
    std::optional<std::string> contents;  // none: nothing written
    bool isFolder;
    const char* reason;  // after "PATH: "; "" when it reads
  } cases[] = {
      {"missing", "none.conf", std::nullopt, false, ""},
      {"a folder", "folder", std::nullopt, true, "is a folder"},
      {"a byte-order mark and CR LF stay", "代理.txt", "\xEF\xBB\xBFhttp://a:1\r\n", false, ""},
      {"empty", "empty.conf", "", false, ""},
      {"exactly the bound", "bound.conf", bound, false, ""},
      {"one byte past the bound", "large.conf", bound + "x", false, "is larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    const std::string path = Utf8Name(folder / Utf8Path(c.file));
    if (c.isFolder) fs::create_directory(Utf8Path(path));
    if (c.contents) std::ofstream(Utf8Path(path), std::ios::binary) << *c.contents;
    const Result<std::optional<std::string>> read = ReadSmallTextFile(path);
    if (*c.reason) {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.reason(), path + ": " + c.reason) << c.name;
    } else {
      ASSERT_TRUE(read) << c.name << ": " << read.reason();
      EXPECT_EQ(*read, c.contents) << c.name;
    }
  }
  fs::remove_all(folder);
}

}  // namespace
