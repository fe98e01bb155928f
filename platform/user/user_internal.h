// The window manager's inside: windows, classes, the message queue with its timers, focus
// and activation, and the compositor that turns window surfaces into the screen.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/geometry.h"
#include "platform/core/handle_table.h"
#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat::user {

// Posted to the focus window, in line with the characters typed, when typed text held
// characters outside the code page; wParam counts them. Edit controls tell their parent.
constexpr UINT kMsgCharsDropped = 0x03A0;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int16_t clsExtra = 0, wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    bool system = false;
};

struct Window {
    HWND hwnd = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, exStyle = 0;
    HWND parent = 0;  // child windows only
    HWND owner = 0;   // top-level windows only
    WORD id = 0;
    HINSTANCE instance = 0;
    std::string text;
    IRect rect;  // window rectangle: screen coordinates for top-levels, parent-client for children
    std::vector<HWND> children;  // in z-order, bottom first (creation order)
    std::vector<uint8_t> extra;
    LPARAM msgResult = 0;  // DWL_MSGRESULT of dialogs
    IRect update;          // update region bounds, window coordinates
    bool erase = false;
    bool destroying = false;
    bool created = false;
    std::unique_ptr<Surface> surface;  // top-levels only
    HMENU sysMenu = 0;
    // The built-in controls keep their state here; shared so that a handler can keep it alive
    // while a notification it sent destroys the window.
    int native = 0;  // the display's own window for this top-level window, when it has one
    std::shared_ptr<void> controlData;
};

// Client area inside the window rectangle, from the frame the style asks for.
IRect NonClientInsets(DWORD style, DWORD exStyle);

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

// An input message with the key state as it was when the input came in: GetKeyState while
// the message is handled answers from this, not from keys released since.
struct InputMessage {
    MSG msg;
    std::array<uint16_t, 256> keys;
    // Mouse input waits as its screen position (msg.pt) and button message: which window it
    // goes to is decided when it is taken, as capture and windows are then.
    bool mouse = false;
};

struct HookEntry {
    int16_t id;
    HOOKPROC proc;
};

// How top-level windows reach the display: composed into one screen-wide surface (saver
// mode, and any display without windows of its own), or each in a window of its own.
enum class Presentation : uint8_t { Undecided, Screen, Windows };

class UserState {
public:
    HandleTable<Window> windows;
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::vector<HWND> zorder;  // top-level windows, topmost first
    std::deque<MSG> posted;
    std::deque<InputMessage> input;
    std::vector<Timer> timers;
    std::vector<HookEntry> hooks;
    std::vector<std::string> registeredMessages;
    bool quitPending = false;
    int16_t quitCode = 0;
    HWND focus = 0, active = 0, capture = 0;
    bool appActive = true;
    HCURSOR cursor = 0;
    int cursorShowCount = 0;
    MSG current{};  // the message most recently retrieved, for GetMessagePos/Time
    int lastMouseX = -100000, lastMouseY = -100000;
    // Double-click detection.
    UINT lastClickMsg = 0;
    uint64_t lastClickTime = 0;
    int lastClickX = 0, lastClickY = 0;
    HWND lastClickHwnd = 0;
    uint16_t keyState[256] = {};      // as the input taken in so far leaves the keys
    uint16_t messageKeys[256] = {};   // as they were for the input message in hand
    std::vector<IRect> damage;  // screen coordinates, waiting to be composed and presented
    Presentation presentation = Presentation::Undecided;
    // The window whose surface is the screen itself, while it is the topmost and covers all
    // of it (screen presentation only): its drawing needs no copy to reach the display.
    HWND direct = 0;
    bool focusLossPending = false;  // the display window lost the focus, maybe to another of ours
    uint64_t timerMessages = 0;  // WM_TIMER messages taken from the queue
    uint64_t firstPresentMs = 0;  // backend clock at the first present, 0 before it

    UserState();
};

UserState& State();
// The screen changed size: top-level windows that covered the old screen cover the new one.
void FollowScreenSize(int oldWidth, int oldHeight);
Window* Get(HWND hwnd);
Backend& Display();

WindowClass* FindClass(const char* name, HINSTANCE instance);
HWND TopLevelOf(HWND hwnd);
// The client rectangle's origin in screen coordinates, and the client rectangle in
// window coordinates.
void ClientOriginOnScreen(const Window& w, int& x, int& y);
void WindowOriginOnScreen(const Window& w, int& x, int& y);
IRect ClientRectInWindow(const Window& w);
IRect ScreenRectOf(const Window& w);  // whole window, screen coordinates
bool IsVisibleOnScreen(const Window& w);

void Damage(const IRect& screenRect);
// Damage of `count` rectangles that do not overlap, each moved by (dx, dy) to the screen.
void DamageMany(const IRect* rects, int count, int dx, int dy);
// The display's own windows of top-level windows: made when one shows, moved with it, raised
// in z-order, and closed when it hides or goes.
void ShowNative(Window& w, bool takesFocus = true);
void HideNative(Window& w);
void PlaceNative(Window& w);
// Restacks the active window and those above it; asks the desktop to activate it unless the
// desktop did (`fromDesktop`), so a desktop's choice is never echoed back as a request.
void RaiseNatives(bool fromDesktop = false);
HWND WindowOfNative(int native);
// The desktop's view of a native window (desktop_role.cpp), told again when it changes.
WindowRole RoleOf(const Window& w);
void DescribeNative(HWND hwnd);
void DescribeOwnedNatives(HWND owner);
// The desktop moved the window: its rectangle follows, as if the program had moved it.
void FollowDesktopMove(HWND hwnd, int x, int y);
// Gives a direct window its own pixels back when the display's buffer behind it went away.
void CheckDirect();
void PlaceInZOrder(HWND hwnd);
void RemoveFromZOrder(HWND hwnd);
void RecreateSurface(Window& w);

// Queue internals.
void ProcessBackendEvent(const Event& ev);
uint64_t NextTimerDue();
void KillTimersOf(HWND hwnd);

// Activation and focus.
void ActivateWindow(HWND hwnd, bool byMouse, bool fromDesktop = false);
void DeactivateApp();
void ActivateApp();
void WindowGone(HWND hwnd);
void InvalidateTree(Window& w, const IRect& windowRect, bool erase);

// Menus (the system menu of captioned windows).
void FreeMenu(HMENU menu);

// Non-client painting and hit testing (the caption, the frame, the system-menu box).
void PaintNonClient(HWND hwnd, bool active);
LRESULT NonClientHitTest(HWND hwnd, int screenX, int screenY);
LRESULT NonClientButtonDown(HWND hwnd, WPARAM hit, LPARAM screenPoint);
// Move on the system menu: the window moves by the keyboard until Enter keeps its place or
// Esc puts it back (see nonclient.cpp).
void MoveByKeyboard(HWND hwnd);
// Where a press moves the window (window coordinates): its caption bar without the system-menu box.
IRect CaptionDragArea(const Window& w);
// Shows the system menu of a window and sends the command that the user picks.
void TrackSystemMenu(HWND hwnd);
// A shared solid brush of a system colour, never deleted by its users.
HBRUSH SystemColorBrush(int index);

}  // namespace plat::user
