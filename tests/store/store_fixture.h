// What the store's tests share: a temporary folder per test, whole-file
// reads to show a file was left as it was, and a page made from keywords.
#ifndef RUZIDUZ_TESTS_STORE_STORE_FIXTURE_H_
#define RUZIDUZ_TESTS_STORE_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harvest/page_reader.h"

class StoreTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string WriteFile(const std::string& name, const std::string& bytes) const;
  static std::string ReadFile(const std::string& path);

  std::filesystem::path folder_;
};

// A read page of domain: its number, keywords and further-page count.
PageResult Page(const Text& domain, int number, std::vector<Text> keywords, int furtherPages = -1,
                std::string failure = "");

#endif  // RUZIDUZ_TESTS_STORE_STORE_FIXTURE_H_
