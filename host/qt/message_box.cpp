// Message boxes.
#include <QMessageBox>

#include "host/host.h"
#include "host/qt/text_conversion.h"

namespace {

// Every box has an OK button alone; the flags choose its icon.
QMessageBox::Icon IconOf(MessageFlags flags) {
  switch (flags) {
    case MessageFlags::Error:
      return QMessageBox::Critical;
    case MessageFlags::Information:
      return QMessageBox::Information;
    case MessageFlags::Ok:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessage(const Text& text, MessageFlags flags, const Text& title) {
  // No parent: the box has no owner window and centres on the screen; being
  // application-modal, it still disables every window of the program.
  // Texts break lines with CR LF; a Qt label breaks them at LF alone.
  const QString body = ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(IconOf(flags), ToQString(title), body, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
