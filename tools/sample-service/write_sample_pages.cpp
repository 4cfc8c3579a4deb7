// write-sample-pages: the sample service's ranking pages as static files, so
// a real web server (nginx in the tests and benchmarks of the fetch policy)
// can serve the very pages the sample service does.
//
//   write-sample-pages DIR < DOMAINS
//
// For each domain read from standard input (one a line), writes
// DIR/baidu/DOMAIN/index.html (the first page) and
// DIR/baidu/DOMAIN/N/position/index.html for its further pages. Prints the
// number of pages written. Exit 2: no DIR, or a domain that is not a plain
// name (letters, digits, dots, hyphens); exit 1: a file cannot be written.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/sample-service/sample_pages.h"

namespace {

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return name.find("..") == std::string::npos;
}

bool Write(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write-sample-pages DIR < DOMAINS\n";
    return 2;
  }
  const std::filesystem::path root = std::filesystem::path(argv[1]) / "baidu";
  long pages = 0;
  for (std::string domain; std::getline(std::cin, domain);) {
    if (!domain.empty() && domain.back() == '\r') domain.pop_back();
    if (domain.empty()) continue;
    if (!IsPlainName(domain)) {
      std::cerr << "write-sample-pages: not a plain domain name: " << domain << "\n";
      return 2;
    }
    for (int page = 1; page <= PageCount(domain); ++page) {
      const std::filesystem::path folder =
          page == 1 ? root / domain : root / domain / std::to_string(page) / "position";
      if (!Write(folder / "index.html", RankingPage(domain, page))) {
        std::cerr << "write-sample-pages: cannot write " << folder.string() << "\n";
        return 1;
      }
      ++pages;
    }
  }
  std::cout << pages << "\n";
  return 0;
}
