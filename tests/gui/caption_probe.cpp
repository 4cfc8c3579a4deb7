// The main window's form in a process of its own, for the caption test: Qt
// takes its scale (QT_SCALE_FACTOR) once, at start. Prints the window's
// device pixel ratio as "scale R", then a line for each button and label
// with a caption: its form name, the caption's width and height in the
// control's own font, and the width and height the control leaves it, all in
// the form's pixels, tab-separated.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "host/main_form_layout.h"
#include "host/qt/main_form.h"

namespace {

// A button's caption goes inside its bevel (and the default button's
// frame), in what the style calls the button's contents.
QRect CaptionRoom(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

void PrintCaption(const char* name, const QWidget& control, const QString& caption,
                  const QRect& room) {
  const QFontMetrics metrics = control.fontMetrics();
  std::printf("%s\t%d\t%d\t%d\t%d\n", name, metrics.horizontalAdvance(caption), metrics.height(),
              room.width(), room.height());
}

}  // namespace

int main() {
  InitHost();
  MainForm form({});
  form.ShowCentred();
  std::printf("scale %g\n", form.devicePixelRatioF());
  for (const ControlForm& control : kMainFormControls) {
    const QWidget* widget = form.ControlWidget(control.control);
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
      PrintCaption(control.name, *button, button->text(), CaptionRoom(*button));
    } else if (const auto* label = qobject_cast<const QLabel*>(widget);
               label && !label->text().isEmpty()) {
      PrintCaption(control.name, *label, label->text(), label->contentsRect());
    }
  }
  // Ends as the program does, without tearing Qt down; fontconfig's caches
  // are never freed.
  std::fflush(stdout);
  std::_Exit(EXIT_SUCCESS);
}
