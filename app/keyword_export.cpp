#include "app/keyword_export.h"

#include "app/globals.h"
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

// The name the user chose in the save dialog, with ".txt" added unless its
// last three bytes are already "txt". The comparison is byte-wise, so the
// letter case counts ("KEYWORDS.TXT" gets ".txt") and a dot is not needed
// ("mytxt" stays as it is). The dialog asked before replacing the name it was
// given, not the name with ".txt" added: when that one names an existing
// file, the user is asked here. The empty text when the dialog was cancelled,
// confirmed without a name, or the user would not replace the file.
Text ChooseExportPath() {
  static const Text kFilter = Gbk("文本文件(*.txt)|*.txt");
  static const Text kExtensionTest = "txt";
  static const Text kExtension = ".txt";
  static const Text kReplaceQuestion = Gbk("文件已存在，是否替换？");
  // The title the system's own save dialog gives the same question.
  static const Text kReplaceTitle = Gbk("确认另存为");

  // The filter and the initial folder are set anew before every showing; the
  // dialog itself offers the last confirmed path.
  Text path;
  if (!ShowFileDialog(Control::SaveDialog, kFilter, ExportFolder(), path)) return Text();
  if (CompareText(path, Text()) == 0) return Text();
  if (CompareText(RightText(path, 3), kExtensionTest) == 0) return path;
  path = ConcatText(path, kExtension);
  if (FileExists(path) && !AskYesNo(kReplaceQuestion, kReplaceTitle)) return Text();
  return path;
}

}  // namespace

void ExportKeywords() {
  static const Text kNoRunYet = Gbk("请先查询取得关键词 或 等待提取完成！");
  static const Text kNoRunYetTitle = Gbk("提示:");  // ASCII colon
  static const Text kExported = Gbk("成功导出！");
  static const Text kNotExported = Gbk("导出失败！");
  static const Text kTitle = Gbk("提示：");  // full-width colon

  if (!ExtractionFinished) {
    ShowMessage(kNoRunYet, MessageFlags::Ok, kNoRunYetTitle);
    return;
  }
  const Text path = ChooseExportPath();
  if (path.empty()) return;

  // The box's text goes out byte for byte: GBK with CR LF line ends as
  // ReadText gives it, and characters beyond GBK that the user typed in their
  // GB18030 form. WriteBytesToFile replaces the file whole, so a failed
  // write leaves an earlier file as it was. A failure says why on a second
  // line: what could not be done to which file, and the system's reason.
  Text failure;
  if (WriteBytesToFile(path, TextToBytes(ReadText(Control::KeywordBox)), &failure)) {
    ShowMessage(kExported, MessageFlags::Ok, kTitle);
  } else {
    ShowMessage(ConcatText(kNotExported, Text("\n"), failure), MessageFlags::Error, kTitle);
  }
}

void OnExportClicked() { ExportKeywords(); }
