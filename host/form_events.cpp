// The event table's dispatch and the form's key rules, the same under every
// backend.
#include "host/form_events.h"

#include "host/main_form_layout.h"

namespace {

// Looks the control up in the form's table, so the main window and any control without a row count
// as no edit box, and Enter then reaches the default button.
bool IsEditBox(Control control) {
  for (const ControlForm& form : kMainFormControls) {
    if (form.control == control) return form.kind == ControlKind::kEditBox;
  }
  return false;
}

}  // namespace

EventTable::EventTable(std::span<const EventBinding> bindings)
    : bindings_(bindings.begin(), bindings.end()) {}

void EventTable::Raise(Control source, HostEvent event) const {
  for (const EventBinding& binding : bindings_) {
    // Rows without a handler are skipped; duplicate rows run their handler once each.
    if (binding.source == source && binding.event == event && binding.handler) binding.handler();
  }
}

bool HandleFormKey(FormKey key, Control focus, FormWindow& window) {
  switch (key) {
    case FormKey::kEscape:
      window.CloseWindow();
      return true;
    case FormKey::kEnter:
      if (IsEditBox(focus)) return false;
      // Clicks each row marked as default button (here 按钮1 alone); Enter is taken even when that
      // button is disabled.
      for (const ControlForm& form : kMainFormControls) {
        if (form.looks.defaultButton) window.ClickButton(form.control);
      }
      return true;
  }
  // Reached only for a key value outside the enumeration.
  return false;
}
