#include "tests/store/store_fixture.h"

#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

void StoreTest::SetUp() { folder_ = MakeTempFolder("store-test"); }

void StoreTest::TearDown() { std::filesystem::remove_all(folder_); }

std::string StoreTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(folder_ / name, std::ios::binary) << bytes;
  return PathOf(name);
}

std::string StoreTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

PageResult Page(const Text& domain, int number, std::vector<Text> keywords, int furtherPages,
                std::string failure) {
  PageResult page;
  page.request.domain = domain;
  page.request.page = number;
  page.keywords = std::move(keywords);
  page.furtherPages = furtherPages;
  page.failure = std::move(failure);
  return page;
}
