/*
 * Builds a hidden name beside the target from a per-thread generator seeded once.
 */
#include "files/temporary_name.h"

#include <random>

std::string TemporaryName(const std::string& folderPrefix, const std::string& name) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  // sizeof counts the closing NUL, so minus 2 gives index 35, the last of 36 characters.
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::string temporary = folderPrefix + "." + name + ".ruziduz-";
  for (int i = 0; i < 6; ++i) temporary += kAlphabet[pick(random)];
  return temporary;
}
