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
// buttons, so Tab moves the focus on instead of typing a tab character.
QPlainTextEdit* NewEditBox(QWidget* parent) {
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
  return edit;
}

QWidget* NewControl(const ControlForm& form, QWidget* parent) {
  const QString text = QString::fromUtf8(form.text);
  QWidget* widget = nullptr;
  switch (form.kind) {
    case ControlKind::Button:
      widget = new QPushButton(text, parent);
      break;
    case ControlKind::Label: {
      auto* label = new QLabel(text, parent);
      label->setTextFormat(Qt::PlainText);
      SetTextColour(label, Qt::black);
      widget = label;
      break;
    }
    case ControlKind::EditBox: {
      QPlainTextEdit* edit = NewEditBox(parent);
      edit->setPlainText(text);
      widget = edit;
      break;
    }
  }
  widget->setObjectName(QString::fromUtf8(form.name));
  widget->setGeometry(form.place.left, form.place.top, form.place.width, form.place.height);
  return widget;
}

}  // namespace

void MainForm::CreateControls() {
  for (const ControlForm& form : kMainFormControls) {
    QWidget* widget = NewControl(form, this);
    controls_[static_cast<std::size_t>(form.control)] = widget;
    if (form.kind != ControlKind::Label) widget->installEventFilter(this);
  }

  const QFont small = SmallChineseFont();
  ControlWidget(Control::ExportButton)->setFont(small);
  ControlWidget(Control::StatusLine)->setFont(small);
  SetTextColour(ControlWidget(Control::StatusLine),
                QColor(kStatusLineColour.red, kStatusLineColour.green, kStatusLineColour.blue));

  // 按钮1 is the default button: drawn as such; the Enter rule itself lives
  // in HandleFormKey, since a plain window has no default-button handling.
  static_cast<QPushButton*>(ControlWidget(Control::ExtractButton))->setDefault(true);

  // 编辑框1 wraps long lines at its right edge and scrolls vertically only;
  // 编辑框2 never wraps and has both scroll bars. Both bars always show, as
  // on a classic edit control with scroll bars.
  auto* domains = static_cast<QPlainTextEdit*>(ControlWidget(Control::DomainBox));
  domains->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  domains->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  domains->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  domains->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* keywords = static_cast<QPlainTextEdit*>(ControlWidget(Control::KeywordBox));
  keywords->setLineWrapMode(QPlainTextEdit::NoWrap);
  keywords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  keywords->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  for (std::size_t i = 0; i + 1 < std::size(kTabOrder); ++i) {
    setTabOrder(ControlWidget(kTabOrder[i]), ControlWidget(kTabOrder[i + 1]));
  }
  ControlWidget(kTabOrder[0])->setFocus();
}
