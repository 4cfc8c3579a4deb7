/*
 * Shared export-test helpers: TakeExportWindow checks the controls and saves the domain box,
 * ResetExportWindow restores it, and ClickExport clicks 按钮2 while Answer steps record each modal
 * in a transcript and answer it.
 */
#include "tests/gui/export_fixture.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include "app/globals.h"
#include "tests/gui/window_controls.h"

const QString kReplaceQuestion = MessageEntry("确认另存为", "文件已存在，是否替换？", "question");

void TakeExportWindow(Text& domainList) {
  for (const char* name : {"编辑框1", "编辑框2", "按钮1", "按钮2", "按钮3", "按钮4", "按钮5"}) {
    QVERIFY2(WindowControl(name), name);
  }
  domainList = ReadText(Control::kDomainBox);
}

void ResetExportWindow(const Text& domainList) {
  ExtractionFinished = false;
  WriteText(Control::kDomainBox, domainList);
  WriteText(Control::kKeywordBox, Text());
}

ModalScript::Step Answer(const std::optional<QString>& path, QStringList& transcript,
                         QStringList* nameFilters) {
  // The step holds transcript by reference, so the list must outlive the script; ClickExport keeps
  // it local until the click has returned.
  return [path, &transcript, nameFilters](QWidget* modal) {
    transcript << TranscriptEntry(modal);
    if (TranscriptEntry(modal) == kReplaceQuestion) {
      return qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // A widget that is neither the replace question nor a file dialog is taken as a message box
    // and closed with OK.
    if (!dialog) return PressOk(modal);
    if (nameFilters) *nameFilters = dialog->nameFilters();
    if (path) return ChooseFile(dialog, *path);
    RejectDialog(dialog);
  };
}

QStringList ClickExport(const std::optional<QString>& path, QStringList* nameFilters) {
  QStringList transcript;
  // Three steps cover the longest run seen here: save dialog, replace question, then the result
  // message.
  ModalScript script({Answer(path, transcript, nameFilters), Answer(path, transcript, nameFilters),
                      Answer(path, transcript, nameFilters)});
  QTest::mouseClick(WindowControl("按钮2"), Qt::LeftButton);
  // Problems come after the shown entries, so any one makes an exact comparison fail.
  return transcript + script.problems;
}
