// The window's own menu: items appended to the main window's system menu,
// after a separator, and chosen through WM_SYSCOMMAND.
#include <windows.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/win32/main_form.h"
#include "host/win32/wide_text.h"

namespace {

// WM_SYSCOMMAND keeps the low four bits of a command for the system's own
// use, and the system's commands start at 0xF000: the items' ids are
// multiples of 16 well below it.
constexpr UINT kFirstItemId = 0x1000;
constexpr UINT kItemIdStep = 16;

struct MenuItem {
  std::wstring caption;
  EventHandler handler;
};

std::vector<MenuItem>& Items() {
  static std::vector<MenuItem> items;
  return items;
}

// How many items the window's system menu holds so far.
std::size_t gAppended = 0;

UINT ItemId(std::size_t index) { return kFirstItemId + static_cast<UINT>(index) * kItemIdStep; }

}  // namespace

void AppendWindowMenuItems(HWND window) {
  HMENU menu = window ? GetSystemMenu(window, FALSE) : nullptr;
  if (!menu) return;
  for (; gAppended < Items().size(); ++gAppended) {
    if (gAppended == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, ItemId(gAppended), Items()[gAppended].caption.c_str());
  }
}

bool HandleWindowMenuCommand(WPARAM command) {
  const UINT id = static_cast<UINT>(command & 0xFFF0);
  for (std::size_t i = 0; i < gAppended; ++i) {
    if (ItemId(i) != id) continue;
    if (Items()[i].handler) Items()[i].handler();
    return true;
  }
  return false;
}

void AddWindowMenuItem(const Text& caption, EventHandler handler) {
  Items().push_back({ToWide(caption), handler});
  AppendWindowMenuItems(MainFormWindow());
}
