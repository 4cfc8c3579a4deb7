// Saving the keyword list (the whole text of 编辑框2) to a GBK .txt file
// that the user names in the save dialog 通用对话框1.
#ifndef RUZIDUZ_APP_KEYWORD_EXPORT_H_
#define RUZIDUZ_APP_KEYWORD_EXPORT_H_

// Refused with a message before the first completed run; otherwise asks for a
// file name, in the run directory when the user may write there and else in
// the documents folder, adds ".txt" unless the name ends in "txt", writes the
// box's bytes and says "成功导出！". When the name with ".txt" added is an
// existing file, it first asks "文件已存在，是否替换？" (titled "确认另存为").
// A cancelled dialog, an empty name or No to that question ends silently,
// writing nothing; a failed write says "导出失败！" with the file and the
// system's reason on a second line, and leaves an earlier file of that name
// as it was.
void ExportKeywords();

// Click handler of 按钮2.
void OnExportClicked();

#endif  // RUZIDUZ_APP_KEYWORD_EXPORT_H_
