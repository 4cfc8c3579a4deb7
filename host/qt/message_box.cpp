// Message boxes.
#include <QMessageBox>

#include "host/host.h"
#include "host/qt/text_conversion.h"

namespace {

// ShowMessage's boxes have an OK button alone; the flags choose the icon.
QMessageBox::Icon IconOf(MessageFlags flags) {
  switch (flags) {
    case MessageFlags::kError:
      return QMessageBox::Critical;
    case MessageFlags::kInformation:
      return QMessageBox::Information;
    case MessageFlags::kOk:
      break;
  }
  return QMessageBox::NoIcon;
}

// Texts break lines with CR LF; a Qt label breaks them at LF alone.
QString BoxText(const Text& text) {
  return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

void ShowMessage(const Text& text, MessageFlags flags, const Text& title) {
  // No parent: the box has no owner window and centres on the screen; being
  // application-modal, it still disables every window of the program.
  QMessageBox box(IconOf(flags), ToQString(title), BoxText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

// Placed and modal as ShowMessage's boxes are.
bool AskYesNo(const Text& question, const Text& title) {
  QMessageBox box(QMessageBox::Question, ToQString(title), BoxText(question),
                  QMessageBox::Yes | QMessageBox::No);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
