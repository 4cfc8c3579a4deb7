// The Win32 window's own menu: the items stand in the window's system menu
// after a separator, in the order added, also one added once the window is
// there; a WM_SYSCOMMAND naming an item runs its handler (the system keeps
// the command's low four bits), and the system's own commands are left to
// it. The desktop's programs: a settings file opens in Notepad, a folder in
// Explorer, an .html page in the browser Wine hands it to (xdg-open, which
// window_menu_test.sh makes a stand-in that writes down its argument into
// the file RUZIDUZ_TEST_OPEN_LOG names).
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/win32/main_form.h"
#include "host/win32/wide_text.h"

namespace {

std::vector<int> gChosen;

template <int N>
void Chosen() {
  gChosen.push_back(N);
}

// The captions are GBK: 报告, 设置, 关于.
const char* const kCaptions[] = {"\xB1\xA8\xB8\xE6", "\xC9\xE8\xD6\xC3", "\xB9\xD8\xD3\xDA"};
const wchar_t* const kWideCaptions[] = {L"\u62A5\u544A", L"\u8BBE\u7F6E", L"\u5173\u4E8E"};

HMENU SystemMenu() { return GetSystemMenu(MainFormWindow(), FALSE); }

std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[256] = L"";
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

// Polls for up to ten seconds, handling the window's messages meanwhile.
template <class Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    ProcessEvents();
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// The first top-level window whose title holds part, or null.
HWND WindowTitled(const std::wstring& part) {
  struct Search {
    const std::wstring* part;
    HWND found;
  } search{&part, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t title[512] = L"";
        GetWindowTextW(window, title, 512);
        if (IsWindowVisible(window) && std::wstring(title).find(*s->part) != std::wstring::npos) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(WindowMenu, ItemsFollowASeparatorInTheSystemMenu) {
  HMENU menu = SystemMenu();
  ASSERT_TRUE(menu);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 4);
  EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(count - 4), MF_BYPOSITION) & MF_SEPARATOR,
            static_cast<UINT>(MF_SEPARATOR));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ItemText(menu, count - 3 + i), kWideCaptions[i]) << i;
}

TEST(WindowMenu, ASystemCommandNamingAnItemRunsItsHandler) {
  HMENU menu = SystemMenu();
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    gChosen.clear();
    const UINT id = GetMenuItemID(menu, count - 3 + i);
    EXPECT_EQ(id % 16, 0u);
    EXPECT_LT(id, 0xF000u);
    // The low four bits are the system's: a command through the keyboard has
    // them set, and the item is still the same.
    PostMessageW(MainFormWindow(), WM_SYSCOMMAND, id | 0x2, 0);
    EXPECT_TRUE(WaitFor([] { return !gChosen.empty(); }));
    EXPECT_EQ(gChosen, std::vector<int>{i});
  }
}

TEST(WindowMenu, TheSystemsOwnCommandsStayTheSystems) {
  gChosen.clear();
  SendMessageW(MainFormWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(MainFormWindow()));
  SendMessageW(MainFormWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(MainFormWindow()));
  EXPECT_TRUE(gChosen.empty());
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / L"ruziduz-menu-\u6587\u4EF6\u5939";
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static Text HostPath(const std::filesystem::path& path) { return FromWide(path.wstring()); }
  std::filesystem::path folder_;
};

TEST_F(Desktop, ATextFileOpensInNotepad) {
  const std::filesystem::path file = folder_ / L"ruziduz.conf";
  std::ofstream(file) << "# settings\n";
  ASSERT_TRUE(OpenInTextEditor(HostPath(file)));
  HWND notepad = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (notepad = WindowTitled(L"ruziduz.conf")) != nullptr; }));
  if (notepad) PostMessageW(notepad, WM_CLOSE, 0, 0);
}

TEST_F(Desktop, AFolderOpensInExplorer) {
  ASSERT_TRUE(OpenPath(HostPath(folder_)));
  HWND explorer = nullptr;
  EXPECT_TRUE(
      WaitFor([&] { return (explorer = WindowTitled(folder_.filename().wstring())) != nullptr; }));
  if (explorer) PostMessageW(explorer, WM_CLOSE, 0, 0);
}

TEST_F(Desktop, APageOpensInTheBrowser) {
  const char* log = std::getenv("RUZIDUZ_TEST_OPEN_LOG");
  if (!log) GTEST_SKIP() << "RUZIDUZ_TEST_OPEN_LOG names no log";
  const std::filesystem::path page = folder_ / L"run-1.html";
  std::ofstream(page) << "<!DOCTYPE html>";
  ASSERT_TRUE(OpenPath(HostPath(page)));
  EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("run-1.html") != std::string::npos; }))
      << ReadAll(log);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InitHost();
  for (int i = 0; i < 2; ++i) {
    AddWindowMenuItem(kCaptions[i], i == 0 ? Chosen<0> : Chosen<1>);
  }
  LoadWindow({});
  // Added once the window is there, as a late caller would.
  AddWindowMenuItem(kCaptions[2], Chosen<2>);
  return RUN_ALL_TESTS();
}
