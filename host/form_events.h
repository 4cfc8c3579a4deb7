// The main window's events and keys as every backend handles them: the
// table that binds a control's event to its handler, and the Esc and Enter
// rules of the form. A backend turns its native click, close and key
// events into these calls and gives the acts the key rules need
// (FormWindow). Host-internal; the user-interface thread alone calls them.
#ifndef RUZIDUZ_HOST_FORM_EVENTS_H_
#define RUZIDUZ_HOST_FORM_EVENTS_H_

#include <span>
#include <vector>

#include "host/host.h"

// A window's copy of the table that binds its controls' events to their
// handlers.
class EventTable {
 public:
  EventTable() = default;
  explicit EventTable(std::span<const EventBinding> bindings);

  // Runs, in table order, every handler bound to source's event; nothing
  // when none is. A handler may end the process before the call returns.
  void Raise(Control source, HostEvent event) const;

 private:
  std::vector<EventBinding> bindings_;
};

// The keys the form gives a meaning of its own.
enum class FormKey { kEscape, kEnter };

// A window of the form, as the key rules act on it.
class FormWindow {
 public:
  // Closes the window as its close box would.
  virtual void CloseWindow() = 0;
  // Clicks button as the mouse would, without moving the focus; a disabled
  // button raises no event, so then nothing happens.
  virtual void ClickButton(Control button) = 0;

 protected:
  ~FormWindow() = default;
};

// Esc closes the window whatever has the focus. Enter outside the edit
// boxes clicks the form's default button, also when another button has
// the focus, and does nothing while that button is disabled; in an edit
// box Enter is left to the box, which inserts a line break. focus is the
// control that has the keyboard focus, the main window when none of the
// form's has. True when the key was taken; false leaves it to the control.
bool HandleFormKey(FormKey key, Control focus, FormWindow& window);

#endif  // RUZIDUZ_HOST_FORM_EVENTS_H_
