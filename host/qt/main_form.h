// The main window: the controls of its form (kind, place, size, text, font,
// colours), its native events turned into the form's (host/form_events.h),
// the outer size and centring. Host-internal; the rest of the program
// reaches the window only through host.h.
#ifndef RUZIDUZ_HOST_QT_MAIN_FORM_H_
#define RUZIDUZ_HOST_QT_MAIN_FORM_H_

#include <QMargins>
#include <QWidget>
#include <array>
#include <cstddef>
#include <span>

#include "host/form_events.h"
#include "host/host.h"
#include "host/main_form_layout.h"

class QCloseEvent;
class QKeyEvent;
class QMoveEvent;

class MainForm : public QWidget, public FormWindow {
 public:
  // Creates the window and every control of the form, hidden, and binds the
  // events of the table; the table is copied.
  explicit MainForm(std::span<const EventBinding> bindings);

  // The control's widget: the form itself for MainWindow, null for the file
  // dialog, which exists only while it is shown.
  QWidget* ControlWidget(Control control) const;

  // Runs, in table order, every handler bound to source's event.
  void Raise(Control source, HostEvent event) const;

  void CloseWindow() override;
  void ClickButton(Control button) override;

  // Shows the window centred on its screen with the form's outer size.
  void ShowCentred();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  void BindClicks();
  Control ControlOf(const QObject* widget) const;
  bool TakeFormKey(const QKeyEvent& key, Control focus);
  void FitOuterSize(bool centre);

  EventTable events_;
  std::array<QWidget*, kControlCount> controls_{};
  QMargins fittedMargins_;
};

// Creates the main window, hidden; from then on it is LoadedMainForm().
MainForm* CreateMainForm(std::span<const EventBinding> bindings);

// The main window once LoadWindow has created it, else null.
MainForm* LoadedMainForm();

#endif  // RUZIDUZ_HOST_QT_MAIN_FORM_H_
