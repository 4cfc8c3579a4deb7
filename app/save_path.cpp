#include "app/save_path.h"

#include "host/host.h"
#include "text/gbk_literal.h"

Text ChooseSavePath(const Text& filter, const Text& extension, const Text& initialDirectory) {
  static const Text kReplaceQuestion = Gbk("文件已存在，是否替换？");
  // The title the system's own save dialog gives the same question.
  static const Text kReplaceTitle = Gbk("确认另存为");

  // The filter and the initial folder are set anew before every showing; the
  // dialog itself offers the last confirmed path.
  Text path;
  if (!ShowFileDialog(Control::kSaveDialog, filter, initialDirectory, path)) return Text();
  if (CompareText(path, Text()) == 0) return Text();
  const Text bare = RightText(extension, TextLength(extension) - 1);
  if (CompareText(RightText(path, TextLength(bare)), bare) == 0) return path;
  path = ConcatText(path, extension);
  if (FileExists(path) && !AskYesNo(kReplaceQuestion, kReplaceTitle)) return Text();
  return path;
}
