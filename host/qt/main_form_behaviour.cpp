// The main window's behaviour: constructing and showing it, its outer size
// and centring, and its native keys and closing turned into the form's.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <optional>

#include "host/form_events.h"
#include "host/main_form_layout.h"
#include "host/qt/main_form.h"
#include "host/qt/window_menu.h"

namespace {

MainForm* gMainForm = nullptr;

}  // namespace

MainForm* LoadedMainForm() { return gMainForm; }

MainForm* CreateMainForm(std::span<const EventBinding> bindings) {
  // Never deleted: the process ends through ExitProgram while it is open.
  gMainForm = new MainForm(bindings);
  return gMainForm;
}

MainForm::MainForm(std::span<const EventBinding> bindings)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      events_(bindings) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  CreateControls();
  BindClicks();
  InstallWindowMenu(*this);
}

QWidget* MainForm::ControlWidget(Control control) const {
  if (control == Control::kMainWindow) return const_cast<MainForm*>(this);
  return controls_[static_cast<std::size_t>(control)];
}

void MainForm::Raise(Control source, HostEvent event) const { events_.Raise(source, event); }

// Each button's clicks raise its Clicked event; a disabled button emits none.
void MainForm::BindClicks() {
  for (const ControlForm& form : kMainFormControls) {
    auto* button = qobject_cast<QPushButton*>(ControlWidget(form.control));
    if (!button) continue;
    connect(button, &QPushButton::clicked, this,
            [this, control = form.control] { Raise(control, HostEvent::kClicked); });
  }
}

void MainForm::CloseWindow() { close(); }

// A disabled button ignores click().
void MainForm::ClickButton(Control button) {
  if (auto* pushButton = qobject_cast<QPushButton*>(ControlWidget(button))) pushButton->click();
}

// The main window for the form itself and for anything not one of its
// controls.
Control MainForm::ControlOf(const QObject* widget) const {
  for (const ControlForm& form : kMainFormControls) {
    if (controls_[static_cast<std::size_t>(form.control)] == widget) return form.control;
  }
  return Control::kMainWindow;
}

void MainForm::ShowCentred() {
  // The frame margins are known once the platform window exists; a window
  // manager may still change them after showing (see moveEvent).
  create();
  FitOuterSize(true);
  show();
  FitOuterSize(true);
  activateWindow();
}

// The form gives the outer size; the client size is what the frame leaves.
// Fixed minimum and maximum sizes keep the user from resizing.
void MainForm::FitOuterSize(bool centre) {
  const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  setFixedSize(kOuterWidth - margins.left() - margins.right(),
               kOuterHeight - margins.top() - margins.bottom());
  fittedMargins_ = margins;
  if (centre && screen()) {
    QRect outer(0, 0, kOuterWidth, kOuterHeight);
    outer.moveCenter(screen()->availableGeometry().center());
    move(outer.topLeft());  // a window's position is that of its frame
  }
}

void MainForm::moveEvent(QMoveEvent* event) {
  // A window manager reports its frame only after it has framed the window;
  // keep the outer size exact, and the window where the user put it.
  if (windowHandle() && windowHandle()->frameMargins() != fittedMargins_) FitOuterSize(false);
  QWidget::moveEvent(event);
}

namespace {

// The form's keys among Qt's; Enter is both the main and the keypad one.
std::optional<FormKey> FormKeyOf(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Escape:
      return FormKey::kEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return FormKey::kEnter;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool MainForm::TakeFormKey(const QKeyEvent& key, Control focus) {
  const std::optional<FormKey> formKey = FormKeyOf(key);
  return formKey && HandleFormKey(*formKey, focus, *this);
}

// Keys reach the control that has the focus first; the filter hands the
// form's keys to its rules before the control sees them.
bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      TakeFormKey(*static_cast<QKeyEvent*>(event), ControlOf(watched))) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainForm::keyPressEvent(QKeyEvent* event) {
  if (!TakeFormKey(*event, Control::kMainWindow)) QWidget::keyPressEvent(event);
}

// Closing in any way (close box, system menu, Alt+F4, Esc) comes here; the
// about-to-be-destroyed handler normally ends the process before returning.
void MainForm::closeEvent(QCloseEvent* event) {
  Raise(Control::kMainWindow, HostEvent::kDestroying);
  event->accept();
}
