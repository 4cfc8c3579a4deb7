#include "app/keyword_export.h"

#include "app/globals.h"
#include "app/save_path.h"
#include "host/host.h"
#include "text/gbk_literal.h"
#include "text/text.h"

namespace {

// The run directory, where a program unpacked into a folder of its own keeps
// its exports, unless the user may not write there (an installed program's
// folder, /usr/bin or C:\Program Files): then the documents folder.
Text ExportFolder() {
  const Text runDirectory = RunDirectory();
  return FolderIsWritable(runDirectory) ? runDirectory : DocumentsDirectory();
}

}  // namespace

void ExportKeywords() {
  static const Text kNoRunYet = Gbk("请先查询取得关键词 或 等待提取完成！");
  static const Text kNoRunYetTitle = Gbk("提示:");  // ASCII colon
  static const Text kExported = Gbk("成功导出！");
  static const Text kNotExported = Gbk("导出失败！");
  static const Text kTitle = Gbk("提示：");  // full-width colon
  static const Text kFilter = Gbk("文本文件(*.txt)|*.txt");

  if (!ExtractionFinished) {
    ShowMessage(kNoRunYet, MessageFlags::kOk, kNoRunYetTitle);
    return;
  }
  const Text path = ChooseSavePath(kFilter, ".txt", ExportFolder());
  if (path.empty()) return;

  // The box's text goes out byte for byte: GBK with CR LF line ends as
  // ReadText gives it, and characters beyond GBK that the user typed in their
  // GB18030 form. WriteBytesToFile replaces the file whole, so a failed
  // write leaves an earlier file as it was. A failure says why on a second
  // line: what could not be done to which file, and the system's reason.
  Text failure;
  if (WriteBytesToFile(path, TextToBytes(ReadText(Control::kKeywordBox)), &failure)) {
    ShowMessage(kExported, MessageFlags::kOk, kTitle);
  } else {
    ShowMessage(ConcatText(kNotExported, Text("\n"), failure), MessageFlags::kError, kTitle);
  }
}

void OnExportClicked() { ExportKeywords(); }
