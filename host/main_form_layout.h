// The main window's form as every backend of the host draws it: the caption,
// the outer size, each control's kind, form name, place, size and starting
// text, its looks where they differ from the form's usual ones (the small
// font, the default button, wrapping, a label's colour), and the tab order.
// Host-internal: the backends read it, the program never does.
//
// Every size here is in pixels at kFormDpi dots per inch, a desktop's scaling
// of 100%. On a denser screen the form is drawn larger: Qt scales it itself,
// the Win32 backend multiplies it out (host/win32/form_scale.h).
#ifndef RUZIDUZ_HOST_MAIN_FORM_LAYOUT_H_
#define RUZIDUZ_HOST_MAIN_FORM_LAYOUT_H_

#include <cstddef>

#include "host/host.h"

inline constexpr char kMainWindowCaption[] = "Ruziduz网站关键词提取工具";

// The dots per inch the form's pixels are given at.
inline constexpr int kFormDpi = 96;

// The window's outer size, title bar and frame included; the client area is
// what the frame leaves.
inline constexpr int kOuterWidth = 528;
inline constexpr int kOuterHeight = 540;

enum class ControlKind { kButton, kLabel, kEditBox };

// Pixels from the top-left corner of the window's client area.
struct ControlPlace {
  int left;
  int top;
  int width;
  int height;
};

struct Rgb {
  int red;
  int green;
  int blue;
};
inline constexpr Rgb kBlack{0, 0, 0};

// What a control's row says beyond its kind and place; a row that gives
// none of it has the form's usual looks.
struct ControlLooks {
  // kSmallFontPixels high, normal weight, of a face that holds simplified
  // Chinese, in place of the window's GUI font.
  bool smallFont = false;
  // The window's default button: drawn as such, and clicked by Enter
  // outside the edit boxes (host/form_events.h). One control at most.
  bool defaultButton = false;
  // An edit box that wraps long lines at its right edge and scrolls
  // vertically only; an edit box without it never wraps and has both scroll
  // bars. Wrapping is for display only: a wrapped line stays one line.
  bool wraps = false;
  // The colour a label draws its text in.
  Rgb textColour = kBlack;
};

struct ControlForm {
  Control control;
  const char* name;  // the form's name, which tests and tools find it by
  ControlKind kind;
  ControlPlace place;
  const char* text;  // UTF-8
  ControlLooks looks = {};
};

// The small font's height; 标签3's red.
inline constexpr int kSmallFontPixels = 12;
inline constexpr Rgb kStatusLineColour{255, 0, 0};

// In the form's own order, which is also the stacking order. The file
// dialog 通用对话框1 is no control of the window: it exists while shown.
inline constexpr ControlForm kMainFormControls[] = {
    {Control::kHomePageButton, "按钮5", ControlKind::kButton, {200, 360, 80, 40}, "访问官网"},
    {Control::kForumButton, "按钮4", ControlKind::kButton, {200, 312, 80, 40}, "访问za论坛"},
    {Control::kContactButton, "按钮3", ControlKind::kButton, {200, 264, 80, 40}, "联系作者"},
    {Control::kExportButton,
     "按钮2",
     ControlKind::kButton,
     {200, 152, 72, 36},
     "导出",
     {.smallFont = true}},
    {Control::kStatusLine,
     "标签3",
     ControlKind::kLabel,
     {32, 468, 496, 24},
     "",
     {.smallFont = true, .textColour = kStatusLineColour}},
    {Control::kKeywordLabel, "标签2", ControlKind::kLabel, {336, 0, 104, 24}, "关键词列表:"},
    {Control::kDomainLabel, "标签1", ControlKind::kLabel, {16, 0, 144, 24}, "域名列表[一行一条]："},
    {Control::kKeywordBox, "编辑框2", ControlKind::kEditBox, {288, 24, 232, 430}, ""},
    {Control::kExtractButton,
     "按钮1",
     ControlKind::kButton,
     {192, 56, 96, 48},
     "全自动提取 =>",
     {.defaultButton = true}},
    {Control::kDomainBox,
     "编辑框1",
     ControlKind::kEditBox,
     {8, 24, 184, 430},
     kSampleDomain,
     {.wraps = true}},
};

// One slot per member of Control; 编辑框1 is the last member.
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::kDomainBox) + 1;

// Tab order: down the left box, the buttons top to bottom, then the right box.
// The first control has the focus when the window opens.
inline constexpr Control kTabOrder[] = {Control::kDomainBox,    Control::kExtractButton,
                                        Control::kExportButton, Control::kContactButton,
                                        Control::kForumButton,  Control::kHomePageButton,
                                        Control::kKeywordBox};

#endif  // RUZIDUZ_HOST_MAIN_FORM_LAYOUT_H_
