#include "app/window_reports.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "app/save_path.h"
#include "app/window_settings.h"
#include "app/window_store.h"
#include "files/replacement_file.h"
#include "harvest/store_name.h"
#include "harvest/user_language.h"
#include "host/host.h"
#include "report/html_report.h"
#include "run_report/keyword_workbook.h"
#include "run_report/stored_report.h"
#include "store/store_queries.h"
#include "text/gbk_literal.h"
#include "text/message_text.h"
#include "text/unicode_text.h"
#include "text/utf8_path.h"

namespace {

const Text& TitleText() {
  static const Text kTitle = Gbk("提示");
  return kTitle;
}

// A reason from the store or the file system, for a message box: UTF-8,
// where a name that is not is shown escaped.
Text ShownReason(const std::string& reason) {
  return TextFromUtf8(TerminalText(reason)).value_or(Text());
}

void ShowFailure(const char* what, const std::string& reason) {
  ShowMessage(ConcatText(Gbk(what), Text("\n"), ShownReason(reason)), MessageFlags::kError,
              TitleText());
}

void ShowNoRunYet() {
  static const Text kNoRun = Gbk("还没有提取记录：提取一次后再来。");
  ShowMessage(kNoRun, MessageFlags::kInformation, TitleText());
}

// The store, read-only; none when there is none to read: the store is off,
// or its file was never made.
Result<std::unique_ptr<HarvestStore>> OpenStoreToRead(const std::string& name) {
  if (name.empty()) return std::unique_ptr<HarvestStore>();
  const Result<StoreEngine> engine = ClassifyStoreName(name);
  std::error_code error;
  if (engine && *engine == StoreEngine::kFile && !std::filesystem::exists(Utf8Path(name), error)) {
    return std::unique_ptr<HarvestStore>();
  }
  return HarvestStore::Open(name, HarvestStore::Access::kReadOnly, std::chrono::milliseconds(0),
                            kWindowServerWait);
}

// The domains of the box's lines, each once, in box order; empty lines are
// no domain, as for a run.
std::vector<Text> BoxDomains() {
  std::vector<Text> domains;
  std::unordered_set<Text> seen;
  for (Text& line : SplitText(ReadText(Control::kDomainBox), "\r\n")) {
    if (!line.empty() && seen.insert(line).second) domains.push_back(std::move(line));
  }
  return domains;
}

// The run to report and the domains to report of it (none: its whole
// list). The newest walked run whose list holds every domain asked for;
// else the newest walked run, whole.
struct ReportChoice {
  RunSummary run;
  std::vector<Text> named;
};

Result<std::optional<ReportChoice>> ChooseReport(HarvestStore& store,
                                                 const std::vector<Text>& domains) {
  Result<std::vector<RunSummary>> runs = ListRuns(store);
  if (!runs) return runs.failure();
  std::optional<ReportChoice> newest;
  for (auto run = runs->rbegin(); run != runs->rend(); ++run) {
    if (std::string_view(RunState(*run)) == "unfinished") continue;
    if (!newest) newest = ReportChoice{*run, {}};
    if (domains.empty()) break;
    Result<std::vector<Text>> list = store.RunDomains(run->id);
    if (!list) return list.failure();
    const std::unordered_set<Text> listed(list->begin(), list->end());
    std::size_t held = 0;
    for (const Text& domain : domains) held += listed.count(domain);
    if (held < domains.size()) continue;
    // A report over the whole list needs no names, which it would look up
    // one by one.
    if (listed.size() == domains.size()) return std::optional(ReportChoice{*run, {}});
    return std::optional(ReportChoice{*run, domains});
  }
  return newest;
}

// The path a store-read file goes to as the host takes it.
Text HostPath(const std::string& utf8) { return TextFromUtf8(utf8).value_or(Text()); }

}  // namespace

std::string ReportsFolder(const std::string& storeName) {
  if (storeName.empty()) return "";
  const Result<StoreEngine> engine = ClassifyStoreName(storeName);
  if (engine && *engine == StoreEngine::kFile) {
    return Utf8Name(Utf8Path(storeName).parent_path() / "reports");
  }
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  return error ? "" : Utf8Name(temporary / "ruziduz" / "reports");
}

Result<std::optional<std::string>> WriteWindowReport(const std::string& storeName,
                                                     const std::vector<Text>& domains) {
  Result<std::unique_ptr<HarvestStore>> store = OpenStoreToRead(storeName);
  if (!store) return store.failure();
  if (!*store) return std::optional<std::string>();
  Result<std::optional<ReportChoice>> choice = ChooseReport(**store, domains);
  if (!choice) return choice.failure();
  if (!*choice) return std::optional<std::string>();
  const Result<ReportInput> input =
      StoredReportInput(**store, (*choice)->run, (*choice)->named,
                        UserReadsChinese() ? ReportLanguage::kChinese : ReportLanguage::kEnglish);
  if (!input) return input.failure();

  const std::filesystem::path folder = Utf8Path(ReportsFolder(storeName));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Fail("cannot make the folder " + Utf8Name(folder) + ": " + error.message());
  const std::string path =
      Utf8Name(folder / Utf8Path("run-" + std::to_string((*choice)->run.id) + ".html"));
  ReportLimits limits;
  // Double quotes hold a path with blanks together in both shells.
  limits.keywordCommand = "ruziduz-cli show " + std::to_string((*choice)->run.id) + " --db \"" +
                          (*store)->shownName() + "\" --tsv";
  const Result<std::string> page = WriteFilesBesidePage(*input, path, limits);
  if (!page) return page.failure();
  if (Status written = ReplaceFileWith(path, *page); !written) return written.failure();
  return std::optional<std::string>(path);
}

void ShowRunReport() {
  static const Text kCannotOpen = Gbk("无法打开报告：");
  const Result<std::optional<std::string>> report =
      WriteWindowReport(StoreNamedNow(), BoxDomains());
  if (!report) return ShowFailure("报告未能生成：", report.reason());
  if (!*report) return ShowNoRunYet();
  const Text path = HostPath(**report);
  if (!OpenPath(path)) {
    ShowMessage(ConcatText(kCannotOpen, Text("\n"), path), MessageFlags::kError, TitleText());
  }
}

void ExportRunWorkbook() {
  static const Text kFilter = Gbk("Excel 工作簿(*.xlsx)|*.xlsx");
  static const Text kExported = Gbk("成功导出！");
  static const Text kExportTitle = Gbk("提示：");
  Result<std::unique_ptr<HarvestStore>> store = OpenStoreToRead(StoreNamedNow());
  if (!store) return ShowFailure("无法读取提取记录：", store.reason());
  if (!*store) return ShowNoRunYet();
  const Result<std::optional<std::int64_t>> newest = NewestWalkedRun(**store, std::nullopt);
  if (!newest) return ShowFailure("无法读取提取记录：", newest.reason());
  if (!*newest) return ShowNoRunYet();
  const Result<std::optional<RunSummary>> run = FindRun(**store, **newest);
  if (!run || !*run) return ShowFailure("无法读取提取记录：", run ? "" : run.reason());

  const Text chosen = ChooseSavePath(kFilter, ".xlsx", DocumentsDirectory());
  if (chosen.empty()) return;
  const std::string path = ShownUtf8(chosen);
  // The workbook is written under a temporary name beside the chosen one,
  // which it replaces once whole.
  ReplacementFile file;
  Status written = file.Create(path);
  if (written)
    written = WriteStoredRunWorkbook(**store, **newest, (*run)->unique, file.temporaryPath());
  if (written) written = file.Commit();
  if (!written) return ShowFailure("导出失败！", written.reason());
  ShowMessage(kExported, MessageFlags::kOk, kExportTitle);
}
