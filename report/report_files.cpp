/*
 * Turns a report into the files to write: the HTML page, and before it a CSV of every domain when
 * there are more domains than limits.domains lets the page show, which the page then links by name
 * alone.
 */
#include "report/report_files.h"

#include <string_view>

namespace {

// pagePath without its .html or .htm (in any case), then "-domains.csv".
std::string DomainFilePath(const std::string& pagePath) {
  std::string_view stem = pagePath;
  const std::size_t slash = stem.find_last_of("/\\");
  const std::size_t dot = stem.rfind('.');
  // Only a dot after the last separator starts an extension, so "a.b/report" becomes
  // "a.b/report-domains.csv".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string extension(stem.substr(dot));
    // ASCII case folding by hand: tolower would follow the locale.
    for (char& c : extension) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // "Out.HTM" gives "Out-domains.csv"; "out.txt" keeps its extension and gives
    // "out.txt-domains.csv".
    if (extension == ".html" || extension == ".htm") stem = stem.substr(0, dot);
  }
  return std::string(stem) + "-domains.csv";
}

}  // namespace

std::vector<ReportFile> ReportFiles(const ReportInput& input, const std::string& pagePath,
                                    ReportLimits limits) {
  std::vector<ReportFile> files;
  if (input.domains.size() > limits.domains) {
    const std::string path = DomainFilePath(pagePath);
    const std::size_t slash = path.find_last_of("/\\");
    limits.domainFile = slash == std::string::npos ? path : path.substr(slash + 1);
    files.push_back({path, DomainTableCsv(input)});
  }
  files.push_back({pagePath, HtmlReport(input, limits)});
  return files;
}
