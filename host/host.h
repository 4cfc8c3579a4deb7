// The window host: every operation the program needs from the window
// toolkit, event loop, dialogs, file system and desktop, as free functions.
// Two backends implement it: Qt Widgets (host/qt/) and the Win32 API
// (host/win32/), chosen by the build; they are the only part of the program
// that includes a window toolkit.
//
// Controls are addressed by their form names. Texts cross this boundary as
// GBK; inside, they are converted through GB18030 (a superset of GBK that
// holds every Unicode character), so nothing the user types or picks is lost.
// Lines in a Text end in CR LF. Everything runs on the one user-interface
// thread; events are handled only inside RunEventLoop, ProcessEvents,
// DelayWithEvents and modal dialogs, so handlers can nest.
#ifndef RUZIDUZ_HOST_HOST_H_
#define RUZIDUZ_HOST_HOST_H_

#include <span>

#include "text/text.h"

// The main window and the controls of its form, named by their role; each
// widget's object name is its form name, given after it.
enum class Control {
  kMainWindow,
  kHomePageButton,  // 按钮5
  kForumButton,     // 按钮4
  kContactButton,   // 按钮3
  kSaveDialog,      // 通用对话框1
  kExportButton,    // 按钮2
  kStatusLine,      // 标签3
  kKeywordLabel,    // 标签2
  kDomainLabel,     // 标签1
  kKeywordBox,      // 编辑框2
  kExtractButton,   // 按钮1
  kDomainBox,       // 编辑框1
};

enum class HostEvent { kCreated, kDestroying, kClicked };

// The sample domain 编辑框1 holds when the window opens: it shows the user the
// expected form of a line of the domain list.
inline constexpr char kSampleDomain[] = "www.example.com";

using EventHandler = void (*)();

// One row of the table that binds a control's event to its handler.
struct EventBinding {
  Control source;
  HostEvent event;
  EventHandler handler;
};

// Message box flags: the icon a message box shows.
enum class MessageFlags : int { kOk = 0, kError = 16, kInformation = 64 };

// Prepares the host and fixes RunDirectory. When the host cannot start (no
// display, no platform plugin) it says so on stderr and ends the process
// with exit code 1; it never returns without a usable host.
void InitHost();

// Registers a routine that ExitProgram runs, in order of registration.
void RegisterExitRoutine(void (*routine)());

// Creates the main window and its controls as the form describes, binds the
// events of the table and shows the window; the Created handler runs during
// the call. Ends the process with exit code 1 and a message on stderr when the
// window cannot be created.
void LoadWindow(std::span<const EventBinding> bindings);

// Dispatches events to their handlers until the loop ends.
void RunEventLoop();

// The control's text or caption, the main window's being its title; an edit
// box's lines joined by CR LF (a line wrapped for display is one line). The
// empty text for the file dialog, which has neither.
Text ReadText(Control control);

// Replaces the control's text or caption at once.
void WriteText(Control control, const Text& text);

// A disabled control raises no events.
void SetDisabled(Control control, bool disabled);

// Adds text after the last character of an edit box, whatever the caret or
// selection (both stay where they were); not undoable, and like any
// non-undoable change it drops the box's earlier undo steps; scrolls the end
// into view. Costs the same whatever the box holds. Does nothing for a
// control that is not an edit box.
void AppendText(Control editBox, const Text& text);

// Handles all pending events, then returns.
void ProcessEvents();

// Handles events until more than milliseconds have passed; 0 or less
// returns at once.
void DelayWithEvents(int milliseconds);

// Modal message box with no owner window, the exact text and title and the
// icon its flags name. Returns when dismissed.
void ShowMessage(const Text& text, MessageFlags flags, const Text& title);

// Modal question box with no owner window, the exact text and title, a
// question icon and the buttons Yes and No, No being the default (Enter and
// Esc alone never say yes). True only when the user chose Yes; closing the
// box counts as No.
bool AskYesNo(const Text& question, const Text& title);

// Shows the save dialog of the form with the filter ("description|pattern"
// pairs, patterns separated by ";") and initial directory. The dialog asks
// before an existing file is replaced, refuses a folder that does not exist
// and adds no extension. True and the chosen full path in chosenPath when
// confirmed; false, chosenPath untouched, when cancelled or for a control
// that is not the file dialog. Remembers the last confirmed path and offers
// it at the next showing, in place of the initial directory.
bool ShowFileDialog(Control dialog, const Text& filter, const Text& initialDirectory,
                    Text& chosenPath);

// Directory of the program's executable, without a trailing separator.
Text RunDirectory();

// The user's documents folder when it exists, else the home folder; without
// a trailing separator.
Text DocumentsDirectory();

// Whether this user may create files in folder now; false for an empty
// path, a missing folder, a read-only file system or missing rights.
bool FolderIsWritable(const Text& folder);

// Whether path names an existing file (a link to one included); false for a
// folder, an empty path, a missing file or one whose presence cannot be told.
bool FileExists(const Text& path);

// Replaces the file at path with exactly bytes, as files/replacement_file.h
// promises: the old file or the whole new one, lasting once true comes back.
// False for an empty path or any failure, in which case an earlier file of
// that name is left exactly as it was and no temporary file remains;
// failure, when given, then says what could not be done to which file or
// folder, with the system's reason ("cannot write PATH: No space left on
// device", "cannot create a file in FOLDER: Permission denied"), except for
// an empty path.
bool WriteBytesToFile(const Text& path, const ByteSet& bytes, Text* failure = nullptr);

// Hands address to the desktop's "open" action exactly as written: the
// caller gives it its scheme (a bare host name is not guessed at, as the
// desktops guess differently). Nothing comes back and nothing is shown on
// failure; the empty text opens nothing.
void OpenAddress(const Text& address);

// Hands a file or folder to the desktop's "open" action: a folder opens in
// the file manager, a file in the program the desktop gives its type (an
// .html page in the browser). False when the desktop refuses it or has no
// such action, and for the empty text; nothing is shown either way.
bool OpenPath(const Text& path);

// Opens a text file in the system's text editor: Notepad on Windows, the
// desktop's program for text files elsewhere. False as OpenPath.
bool OpenInTextEditor(const Text& path);

// Adds an item to the window's own menu, after those added before: on
// Windows the window's system menu, after a separator; elsewhere a context
// menu on the form's background (a right-click outside the two edit boxes,
// which keep their own menus). The form itself gains no control. Choosing
// the item runs handler, on the user-interface thread as every handler
// runs. Items added before LoadWindow come with the window.
void AddWindowMenuItem(const Text& caption, EventHandler handler);

// Runs the exit routines in order of registration, flushes stdio, then ends
// the process with exitCode at once, also from inside a nested handler: no
// handler below it resumes and no destructor runs.
[[noreturn]] void ExitProgram(int exitCode);

#endif  // RUZIDUZ_HOST_HOST_H_
