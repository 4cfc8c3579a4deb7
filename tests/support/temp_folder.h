// A new folder of a test's own under the system's temporary folder, named
// PREFIX-XXXXXX with six random letters: std::filesystem alone, so the same
// helper serves Linux and Windows. Throws when no folder can be made.
#ifndef RUZIDUZ_TESTS_SUPPORT_TEMP_FOLDER_H_
#define RUZIDUZ_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    // create_directory is false when the name is taken: try another.
    if (std::filesystem::create_directory(base / name)) return base / name;
  }
  throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

#endif  // RUZIDUZ_TESTS_SUPPORT_TEMP_FOLDER_H_
