// The controls of the main window's form and their looks.
#include "host/qt/main_form.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "host/main_form_layout.h"

namespace {

// A 12-pixel, normal-weight font of a face that holds simplified Chinese: the
// first of the well-known CJK faces that is installed; where none is, the
// first face that claims the script, else the default face (fontconfig then
// falls back per character). The font matcher takes the preferred faces in
// order; the faces are searched by writing system only when it found none.
QFont SmallChineseFont() {
  static const QStringList kPreferred = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                         "Source Han Sans SC", "WenQuanYi Zen Hei",
                                         "Droid Sans Fallback"};
  QFont font;
  font.setFamilies(kPreferred);
  font.setPixelSize(kSmallFontPixels);
  font.setWeight(QFont::Normal);
  if (!kPreferred.contains(QFontInfo(font).family())) {
    const QStringList present = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (!present.isEmpty()) font.setFamilies({present.first()});
  }
  return font;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, colour);
  palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// Both edit boxes: black on white, a sunken 3-D border, and the selection
// hidden while the box lacks the focus (the text control paints the selection
// of an unfocused box with the Inactive colours). They are tab stops like the
// buttons, so Tab moves the focus on instead of typing a tab character. A box
// that wraps does so at its right edge and scrolls vertically only; one that
// does not has both scroll bars. The bars always show, as on a classic edit
// control with scroll bars.
QPlainTextEdit* NewEditBox(const ControlForm& form, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setTabChangesFocus(true);
  edit->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  edit->setLineWidth(2);
  QPalette palette = edit->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  edit->setPalette(palette);
  if (form.looks.wraps) {
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  } else {
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(form.looks.wraps ? Qt::ScrollBarAlwaysOff
                                                      : Qt::ScrollBarAlwaysOn);
  edit->setPlainText(QString::fromUtf8(form.text));
  return edit;
}

// The default button is drawn as such; the Enter rule itself is the form's
// (host/form_events.h), since a plain window has no default-button handling.
QPushButton* NewButton(const ControlForm& form, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(form.text), parent);
  button->setDefault(form.looks.defaultButton);
  return button;
}

QLabel* NewLabel(const ControlForm& form, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(form.text), parent);
  label->setTextFormat(Qt::PlainText);
  const Rgb colour = form.looks.textColour;
  SetTextColour(label, QColor(colour.red, colour.green, colour.blue));
  return label;
}

QWidget* NewControl(const ControlForm& form, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (form.kind) {
    case ControlKind::kButton:
      widget = NewButton(form, parent);
      break;
    case ControlKind::kLabel:
      widget = NewLabel(form, parent);
      break;
    case ControlKind::kEditBox:
      widget = NewEditBox(form, parent);
      break;
  }
  widget->setObjectName(QString::fromUtf8(form.name));
  widget->setGeometry(form.place.left, form.place.top, form.place.width, form.place.height);
  return widget;
}

}  // namespace

void MainForm::CreateControls() {
  const QFont small = SmallChineseFont();
  for (const ControlForm& form : kMainFormControls) {
    QWidget* widget = NewControl(form, this);
    controls_[static_cast<std::size_t>(form.control)] = widget;
    if (form.kind != ControlKind::kLabel) widget->installEventFilter(this);
    if (form.looks.smallFont) widget->setFont(small);
  }
  for (std::size_t i = 0; i + 1 < std::size(kTabOrder); ++i) {
    setTabOrder(ControlWidget(kTabOrder[i]), ControlWidget(kTabOrder[i + 1]));
  }
  ControlWidget(kTabOrder[0])->setFocus();
}
