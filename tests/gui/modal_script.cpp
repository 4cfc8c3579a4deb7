/*
 * Implements the polling behind ModalScript and the common steps. The constructor starts a 20 ms
 * timer whose Poll() looks at the active modal widget. A widget not seen before takes the next
 * step, which runs from a zero timer. A widget still open five seconds after it was first seen is
 * recorded in problems and closed. The free helpers answer a box, fill a save dialog, or write a
 * widget down for a transcript.
 */
#include "tests/gui/modal_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

namespace {

// Gives the icon word used in transcript entries; "?" covers values outside the enum.
QString IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::NoIcon:
      return "no icon";
    case QMessageBox::Information:
      return "information";
    case QMessageBox::Warning:
      return "warning";
    case QMessageBox::Critical:
      return "error";
    case QMessageBox::Question:
      return "question";
  }
  return "?";
}

}  // namespace

const QString kSaveDialog = "save dialog";

// Polling begins at once, so the script must exist before the blocking call starts.
ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start(20);
}

void ModalScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  // The same widget seen again already has its step, so only the five-second limit is checked.
  if (modal == current_) {
    if (shownFor_.elapsed() > 5000) {
      problems << QStringLiteral("left open: %1").arg(modal->metaObject()->className());
      modal->close();
    }
    return;
  }
  current_ = modal;
  shownFor_.start();
  // With no step left, the widget is closed so the blocking call can return and the test can fail.
  if (taken_ >= static_cast<int>(steps_.size())) {
    problems << QStringLiteral("unexpected: %1").arg(modal->metaObject()->className());
    modal->close();
    return;
  }
  Step step = steps_[taken_++];
  QPointer<QWidget> guarded = modal;
  // This keeps the count as it was after this step, so the deferred step can tell whether a later
  // step has been taken since.
  const int taken = taken_;
  QTimer::singleShot(0, this, [this, step, guarded, taken] {
    if (guarded && guarded->isVisible()) return step(guarded);
    // Gone before its step ran: a save dialog shows as the modal widget for a
    // moment after its own question closes and before it closes itself. The
    // step is kept for the widget that comes next.
    if (taken == taken_) {
      // Clearing current_ makes the next poll treat whatever modal widget it finds as new.
      --taken_;
      current_ = nullptr;
    }
  });
}

void PressOk(QWidget* modal) {
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
      return;
    }
  }
  RejectDialog(modal);
}

void RejectDialog(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

void ChooseFile(QWidget* modal, const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  // On failure QVERIFY returns from this function before anything is chosen.
  QVERIFY(dialog);
  // selectFile() is ignored while the file-name field has the focus.
  if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();  // protected in QFileDialog
}

QString TranscriptEntry(QWidget* modal) {
  if (qobject_cast<QFileDialog*>(modal)) return kSaveDialog;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    // For example, the title 提示, the text 提取完毕！ and an Information icon give
    // "提示|提取完毕！|information", the same string MessageEntry builds.
    return box->windowTitle() + '|' + box->text() + '|' + IconName(box->icon());
  }
  return modal->metaObject()->className();
}

QString MessageEntry(const char* title, const char* text, const char* icon) {
  return QString::fromUtf8(title) + '|' + QString::fromUtf8(text) + '|' + QLatin1String(icon);
}
