// Window classes and windows: creation and destruction, geometry, styles, words and text.

#include <algorithm>
#include <cstring>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/icon_images.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

// Names match through lstrcmpi, which ignores case, so "Button" and "BUTTON" are one class here
// and in FindClass.
bool SameName(const std::string& a, const char* b) {
    return lstrcmpi(a.c_str(), b) == 0;
}

// Answers 0 without a name or a procedure, and 0 for a name held by a system class or by the same
// instance. Another instance may register the name again. The atom is 0xC000 plus the new class
// count, so the first class gets 0xC001 and a success differs from 0.
ATOM AddClass(const WNDCLASS& wc, bool system) {
    if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
    UserState& s = State();
    for (auto& c : s.classes)
        if (SameName(c->name, wc.lpszClassName) && (c->system || c->instance == wc.hInstance)) return 0;
    // The list holds pointers rather than the records themselves, because Window::cls points at
    // the record and must stay good when the vector grows.
    auto c = std::make_unique<WindowClass>();
    // The name is copied, so the caller's buffer may go after registration.
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->system = system;
    s.classes.push_back(std::move(c));
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

}  // namespace

UserState::UserState() : windows(ranges::kWindowBase, ranges::kWindowCap) {}

UserState& State() {
    // Made on the first call and left undeleted on purpose of lifetime: no destructor runs at
    // exit, so late callers still find the state intact.
    static UserState* s = new UserState();
    return *s;
}

// Gives null for a handle that names no live window. Handlers run by SendMessage may destroy
// windows, so fetch the pointer again after a send before using it.
Window* Get(HWND hwnd) { return State().windows.Get(hwnd); }

// Dereferences the active backend without a check, so Boot must have set one before window code
// runs.
Backend& Display() { return *ActiveBackend(); }

// System classes are found from whichever instance asks, are left out of LiveClassCount and cannot
// be removed by UnregisterClass.
ATOM RegisterSystemClass(const WNDCLASS& wc) { return AddClass(wc, true); }

// The backend is put in place first, then the state is emptied and filled with the built-in
// classes, so whatever the reset calls already finds the new display.
void Boot(std::unique_ptr<Backend> backend) {
    SetActiveBackend(std::move(backend));
    ResetForTests();
}

// Serves as the start-up path too, through Boot. It drops the state directly and sends no
// WM_DESTROY itself, so windows are not torn down the way DestroyWindow does it.
void ResetForTests() {
    ResetIconCache();
    UserState& s = State();
    // Windows go before classes, since each window holds a plain pointer to its class.
    s.windows.Clear();
    s.classes.clear();
    s.zorder.clear();
    s.posted.clear();
    s.input.clear();
    s.timers.clear();
    s.hooks.clear();
    s.registeredMessages.clear();
    s.quitPending = false;
    s.quitCode = 0;
    s.focus = s.active = s.capture = 0;
    s.appActive = true;
    s.cursor = 0;
    s.cursorShowCount = 0;
    s.current = {};
    // -100000 lies outside the int16_t range of a POINT, so it cannot be mistaken for a position
    // that a message carries.
    s.lastMouseX = s.lastMouseY = -100000;
    s.lastClickMsg = 0;
    s.lastClickHwnd = 0;
    std::memset(s.keyState, 0, sizeof s.keyState);
    std::memset(s.messageKeys, 0, sizeof s.messageKeys);
    s.damage.clear();
    s.timerMessages = 0;
    s.presentation = Presentation::Undecided;
    s.direct = 0;
    s.focusLossPending = false;
    s.firstPresentMs = 0;
    // Must follow classes.clear() above, which would otherwise throw the built-in classes away
    // again.
    RegisterBuiltinClasses();
}

uint64_t TimerMessageCount() { return State().timerMessages; }
uint64_t FirstPresentMs() { return State().firstPresentMs; }

size_t LiveWindowCount() { return State().windows.LiveCount(); }
size_t LiveTimerCount() { return State().timers.size(); }
size_t LiveHookCount() { return State().hooks.size(); }
// Counts what programs registered and leaves system classes out, so a leak check can expect 0
// while the built-in ones remain.
size_t LiveClassCount() {
    size_t n = 0;
    for (auto& c : State().classes) n += c->system ? 0 : 1;
    return n;
}

// Searches in order of closeness: a class of the asking instance returns at once, then a system or
// CS_GLOBALCLASS class, and finally a class of that name from another instance. Null when the name
// is null or unknown, which makes CreateWindowEx fail.
WindowClass* FindClass(const char* name, HINSTANCE instance) {
    if (!name) return nullptr;
    WindowClass* system = nullptr;
    for (auto& c : State().classes) {
        if (!SameName(c->name, name)) continue;
        if (!c->system && c->instance == instance) return c.get();
        // Remembered rather than returned, because a later entry may still be the instance's own
        // class.
        if (c->system || (c->style & CS_GLOBALCLASS)) system = c.get();
    }
    // A program's own class of the same name wins over a built-in one.
    if (!system)
        for (auto& c : State().classes)
            if (SameName(c->name, name)) return c.get();
    return system;
}

// Gives the thickness of the frame on each side, not a rectangle. WS_CAPTION includes the
// WS_DLGFRAME bit, so a captioned window gets {4, 23, 4, 4}: 4 of frame and 19 of caption at the
// top. Pass no control styles: DS_MODALFRAME is 0x80, the same bit as ES_AUTOHSCROLL and
// SS_NOPREFIX.
IRect NonClientInsets(DWORD style, DWORD exStyle) {
    int frame = 0;
    if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME) || (style & DS_MODALFRAME))
        frame = 4;  // the classic dialog frame: border line plus three pixels of frame
    else if (style & WS_THICKFRAME)
        frame = 4;
    else if (style & WS_BORDER)
        frame = 1;
    // WS_CAPTION is two bits, so both must be set. A plain & would give a caption to a window with
    // WS_BORDER alone.
    int caption = ((style & WS_CAPTION) == WS_CAPTION) ? 19 : 0;
    if (caption && frame == 0) frame = 1;
    return {frame, frame + caption, frame, frame};
}

// Climbs the parent links until a window that is no child. Owners are not followed, so an owned
// dialog answers itself. A dead handle, or a dead one on the way up, gives 0.
HWND TopLevelOf(HWND hwnd) {
    Window* w = Get(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) w = Get(w->parent);
    return w ? w->hwnd : 0;
}

// The maximum keeps the right and bottom edges from passing the left and top ones, so a window
// smaller than its frame has an empty client area, not a negative one.
IRect ClientRectInWindow(const Window& w) {
    if (w.style & WS_CHILD) {
        // Children draw their own borders inside their rectangle.
        int b = (w.style & WS_BORDER) ? 1 : 0;
        // A bordered child of 50 by 20 gives {1, 1, 49, 19}; without a border the client area is
        // the whole rectangle.
        return {b, b, std::max(b, w.rect.Width() - b), std::max(b, w.rect.Height() - b)};
    }
    IRect in = NonClientInsets(w.style, w.exStyle);
    // A captioned window of 200 by 100 gives {4, 23, 196, 96}, a client area of 192 by 73.
    return {in.left, in.top, std::max(in.left, w.rect.Width() - in.right),
            std::max(in.top, w.rect.Height() - in.bottom)};
}

// Works with ClientOriginOnScreen by mutual recursion: a child's rectangle counts from its
// parent's client origin, which needs the parent's own origin first. The climb ends at a window
// that is no child or has no parent.
void WindowOriginOnScreen(const Window& w, int& x, int& y) {
    if (!(w.style & WS_CHILD) || !w.parent) {
        x = w.rect.left;
        y = w.rect.top;
        return;
    }
    // A parent that is gone counts as origin (0, 0).
    Window* p = Get(w.parent);
    int px = 0, py = 0;
    if (p) ClientOriginOnScreen(*p, px, py);
    x = px + w.rect.left;
    y = py + w.rect.top;
}

// For a captioned window at (100, 50) this gives (104, 73). A child at (10, 10) inside it then has
// its window origin at (114, 83).
void ClientOriginOnScreen(const Window& w, int& x, int& y) {
    WindowOriginOnScreen(w, x, y);
    IRect c = ClientRectInWindow(w);
    x += c.left;
    y += c.top;
}

// Right and bottom are origin plus size, so they lie one past the last pixel.
IRect ScreenRectOf(const Window& w) {
    int x, y;
    WindowOriginOnScreen(w, x, y);
    return {x, y, x + w.rect.Width(), y + w.rect.Height()};
}

// The window and its ancestors up to the top-level one must have WS_VISIBLE. Being covered by
// other windows or lying off the screen does not count, and a broken parent chain answers false.
bool IsVisibleOnScreen(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (!(cur->style & WS_CHILD)) return true;
        cur = Get(cur->parent);
    }
    return false;
}

// Children have no surface, so they are left alone. The old pixels are cleared, so the caller must
// see that the window is painted again, as MoveWindow does with InvalidateTree.
void RecreateSurface(Window& w) {
    if (w.style & WS_CHILD) return;
    if (!w.surface) w.surface = std::make_unique<Surface>();
    // A window that drew straight to the screen loses that standing, since it now gets pixels of
    // its own in the new size.
    if (State().direct == w.hwnd) State().direct = 0;
    // A window as wide as the screen takes the screen's row layout, which keeps its copies to
    // the screen clear of memcpy's slow case whatever the width.
    Backend& b = Display();
    int stride = w.rect.Width() == b.ScreenWidth() ? b.Screen().Stride() : 0;
    w.surface->ResizeCleared(w.rect.Width(), w.rect.Height(), stride);
    // GDI is told once the surface has its final size and layout, so what it looks up then is
    // already the new state.
    gdi::SurfaceReplaced(w.surface.get());
}

}  // namespace plat::user

using namespace plat::user;
using plat::IRect;
using plat::Event;
using plat::Backend;

// Both a missing record and a forced fault give the same 0 as a class that AddClass refuses.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || plat::ShouldFail(plat::Fault::RegisterClass)) return 0;
    return AddClass(*wc, false);
}

// Removes a class by name for the instance that registered it. System classes and classes of other
// instances are passed over and give FALSE.
BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) {
    auto& classes = State().classes;
    for (size_t i = 0; i < classes.size(); ++i) {
        if (!classes[i]->system && classes[i]->instance == instance && lstrcmpi(classes[i]->name.c_str(), name) == 0) {
            bool inUse = false;
            // Windows point straight at the class record, so erasing it under a live window would
            // leave that pointer dangling.
            State().windows.ForEach([&](HWND, const Window& w) { inUse |= w.cls == classes[i].get(); });
            if (inUse) return FALSE;
            classes.erase(classes.begin() + static_cast<long>(i));
            return TRUE;
        }
    }
    return FALSE;
}

// Returns 0 for an unknown class, a child without a live parent, a full handle table, or a handler
// that refuses or destroys the window. The order of messages is WM_NCCREATE, WM_CREATE, WM_SIZE,
// and then those of showing it.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int16_t x, int16_t y,
                    int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
    if (plat::ShouldFail(plat::Fault::CreateWindow)) return 0;
    UserState& s = State();
    WindowClass* cls = FindClass(className, instance);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    // Checked before anything is made, so this failure leaves nothing to undo.
    if (child && !Get(parent)) return 0;

    auto w = std::make_unique<Window>();
    Window* win = w.get();
    win->cls = cls;
    win->proc = cls->proc;
    // WS_VISIBLE is held back until the end. Were it set now, ShowWindow would take the window for
    // one already shown and skip its z-order place, display window and first painting.
    win->style = style & ~WS_VISIBLE;
    win->exStyle = exStyle;
    win->instance = instance;
    win->text = title ? title : "";
    // Negative sizes become 0, so a width of -5 at x 10 gives left and right both 10.
    win->rect = {x, y, x + std::max<int>(0, width), y + std::max<int>(0, height)};
    win->extra.assign(static_cast<size_t>(std::max<int16_t>(0, cls->wndExtra)), 0);
    if (child) {
        win->parent = parent;
        // For a child the menu parameter carries the control's id instead of a menu.
        win->id = static_cast<WORD>(menu);
    } else {
        // Any window may be given as the parent, a button for instance, but the owner recorded is
        // the top-level window it sits in.
        win->owner = parent ? TopLevelOf(parent) : 0;
        // Owned windows of a topmost window stay above it.
        if (Window* o = Get(win->owner); o && (o->exStyle & WS_EX_TOPMOST)) win->exStyle |= WS_EX_TOPMOST;
    }
    // The table takes ownership here; `win` still points at the same window until a message is
    // sent.
    HWND hwnd = s.windows.Add(std::move(w));
    if (!hwnd) return 0;
    win->hwnd = hwnd;
    // Appending puts the new child on top of its siblings, as the list runs bottom first.
    if (child)
        Get(parent)->children.push_back(hwnd);
    else
        RecreateSurface(*win);

    // The field order is height, width, y, x, the reverse of this function's parameters. The
    // record lives on the stack, so a handler must copy what it wants to keep. Its style still
    // shows WS_VISIBLE as asked for.
    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                    title, className, exStyle};
    // A window procedure has to answer nonzero here, or the window is torn down again. WM_DESTROY
    // and WM_NCDESTROY still reach it on that path.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Here -1 refuses, and 0 lets the creation go on, the opposite of WM_NCCREATE.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Either message may have destroyed the window, so the old pointer is not to be used.
    win = Get(hwnd);
    if (!win) return 0;
    win->created = true;
    // Sent before the window is shown, so a handler can lay out its children ahead of the first
    // painting.
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(ClientRectInWindow(*win).Width(), ClientRectInWindow(*win).Height()));
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWNORMAL);
    // The size and show handlers may destroy the window too; the caller then gets 0, not a dead
    // handle.
    return Get(hwnd) ? hwnd : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int16_t x, int16_t y, int16_t width,
                  int16_t height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}

namespace {

// WM_DESTROY goes to a parent before its children and WM_NCDESTROY after them. The windows stay in
// the table meanwhile, so handlers can still use their handles; DestroyWindow removes them
// afterwards.
void DestroyTree(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || w->destroying) return;
    // Set before the first message, so a handler that calls DestroyWindow on the same window does
    // not start over.
    w->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = Get(hwnd);
    if (!w) return;
    // A copy, since a handler may change the child list during the walk.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) DestroyTree(k);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
}

}  // namespace

// Sends the farewell messages first, then clears what refers to the tree, then frees the windows,
// and last hands activation on. TRUE also when the window is already being destroyed; FALSE for a
// dead handle.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    UserState& s = State();
    // Owned windows go first, as they cannot outlive their owner.
    if (!(w->style & WS_CHILD)) {
        // Collected first and destroyed after the walk, because destroying changes the table that
        // ForEach goes through.
        std::vector<HWND> owned;
        s.windows.ForEach([&](HWND h, const Window& o) {
            if (!(o.style & WS_CHILD) && o.owner == hwnd) owned.push_back(h);
        });
        for (HWND o : owned) DestroyWindow(o);
        w = Get(hwnd);
        // A handler of an owned window may already have destroyed this one.
        if (!w) return TRUE;
    }
    // Must come before WS_VISIBLE is cleared, as the visibility test would fail afterwards and the
    // old pixels would stay on screen.
    if (IsVisibleOnScreen(*w)) Damage(ScreenRectOf(*w));
    HideNative(*w);
    // Read after the owned windows went: destroying an active dialog may have made this window,
    // its owner, the active one.
    bool wasActive = s.active == hwnd;
    HWND owner = w->owner;
    w->style &= ~WS_VISIBLE;
    DestroyTree(hwnd);

    // Collect the tree bottom-up and drop it.
    std::vector<HWND> all;
    // Walks with a stack of its own; a window enters the list before its children.
    std::vector<HWND> stack{hwnd};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        all.push_back(h);
        if (Window* x = Get(h))
            for (HWND k : x->children) stack.push_back(k);
    }
    // Timers, z-order entries and queued messages of the whole tree go while the windows can still
    // be looked up, so nothing is later delivered to a dead handle.
    for (HWND h : all) {
        WindowGone(h);
        KillTimersOf(h);
        RemoveFromZOrder(h);
        std::erase_if(s.posted, [h](const MSG& m) { return m.hwnd == h; });
        std::erase_if(s.input, [h](const InputMessage& m) { return m.msg.hwnd == h; });
    }
    // The root alone leaves its parent's list; the lists inside the tree vanish with their
    // windows.
    if (Window* cur = Get(hwnd); cur && cur->parent)
        if (Window* p = Get(cur->parent)) std::erase(p->children, hwnd);
    for (HWND h : all) {
        // The window holds just the menu's handle, so the menu is freed before that handle is
        // lost.
        if (Window* x = Get(h); x && x->sysMenu) FreeMenu(x->sysMenu);
        s.windows.Remove(h);
    }
    if (wasActive) {
        s.active = 0;
        // The owner is preferred if it can be seen and used; otherwise the search takes the
        // topmost visible, enabled top-level window. With none, nothing is active.
        HWND next = (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) ? owner : 0;
        if (!next)
            for (HWND z : s.zorder)
                if (Window* c = Get(z); c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) {
                    next = z;
                    break;
                }
        if (next) ActivateWindow(next, false);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && IsVisibleOnScreen(*w) ? TRUE : FALSE;
}

// Looks at the window's own bit; a disabled parent does not change the answer.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// The result tells whether the window was disabled before, not whether the call worked. WM_ENABLE
// goes out on a real change alone. For a top-level window such a change, enable TRUE with it
// disabled or FALSE with it enabled, also refreshes what the desktop knows of the windows it owns.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // The bit is set before focus and capture are given up, so handlers run by that already
        // see the window disabled.
        w->style |= WS_DISABLED;
        UserState& s = State();
        if (s.focus == hwnd || (s.focus && TopLevelOf(s.focus) == hwnd && (w->style & WS_CHILD))) SetFocus(0);
        if (s.capture == hwnd) ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    // Windows it owns block it, or no longer do.
    if (static_cast<bool>(enable) == static_cast<bool>(wasDisabled) && IsWindow(hwnd) && !(Get(hwnd)->style & WS_CHILD))
        DescribeOwnedNatives(hwnd);
    return wasDisabled;
}

// Returns the former state of the window's own WS_VISIBLE bit. SW_HIDE hides and other commands
// show; SW_SHOWNA shows without activating.
BOOL ShowWindow(HWND hwnd, int16_t cmd) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = cmd != SW_HIDE;
    // Nothing to show or hide, but showing a visible top-level window again still activates it.
    if (show == static_cast<bool>(wasVisible)) {
        if (show && cmd != SW_SHOWNA && !(w->style & WS_CHILD) && State().active != hwnd) ActivateWindow(hwnd, false);
        return wasVisible;
    }
    // Sent while the visible bit still has its old value; the handler may destroy the window,
    // hence the new lookup.
    SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
    w = Get(hwnd);
    if (!w) return wasVisible;
    if (show) {
        w->style |= WS_VISIBLE;
        if (!(w->style & WS_CHILD)) {
            // The window gets its place in the z-order before its display window is made and
            // before activation.
            PlaceInZOrder(hwnd);
            ShowNative(*w, cmd != SW_SHOWNA);
        }
        InvalidateTree(*w, {0, 0, w->rect.Width(), w->rect.Height()}, true);
        if (IsVisibleOnScreen(*w)) Damage(ScreenRectOf(*w));
        if (!(w->style & WS_CHILD) && cmd != SW_SHOWNA) ActivateWindow(hwnd, false);
    } else {
        // The damage must be noted while the window still counts as visible.
        if (IsVisibleOnScreen(*w)) Damage(ScreenRectOf(*w));
        w->style &= ~WS_VISIBLE;
        HideNative(*w);
        UserState& s = State();
        if (s.focus && (s.focus == hwnd || TopLevelOf(s.focus) == hwnd) && (w->style & WS_CHILD)) SetFocus(0);
        if (s.active == hwnd) {
            s.active = 0;
            if (w->owner && IsWindowVisible(w->owner)) ActivateWindow(w->owner, false);
        }
        // The uncovered parent area is painted again. A child's rectangle is in parent-client
        // coordinates, so it is shifted to window ones: a child at (10, 10) in a captioned parent
        // lies at (14, 33).
        if (w->style & WS_CHILD)
            if (Window* p = Get(w->parent)) InvalidateTree(*p, w->rect.Offset(ClientRectInWindow(*p).left, ClientRectInWindow(*p).top), true);
    }
    return wasVisible;
}

// Takes screen coordinates for a top-level window and parent-client ones for a child. WM_MOVE and
// WM_SIZE come last, when rectangle and surface already agree, and each is sent just when its
// value changed.
void MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) {
    Window* w = Get(hwnd);
    if (!w) return;
    IRect old = w->rect;
    // Taken before the rectangle changes, for the area left behind needs composing too.
    IRect oldScreen = ScreenRectOf(*w);
    bool visible = IsVisibleOnScreen(*w);
    w->rect = {x, y, x + std::max<int>(0, width), y + std::max<int>(0, height)};
    bool resized = old.Width() != w->rect.Width() || old.Height() != w->rect.Height();
    if (!(w->style & WS_CHILD)) PlaceNative(*w);
    // The new surface starts out cleared, so a resized top-level window is painted again even when
    // `repaint` is FALSE. A plain move keeps its pixels.
    if (resized && !(w->style & WS_CHILD)) {
        RecreateSurface(*w);
        InvalidateTree(*w, {0, 0, w->rect.Width(), w->rect.Height()}, true);
    } else if (repaint || resized) {
        InvalidateTree(*w, {0, 0, w->rect.Width(), w->rect.Height()}, true);
    }
    // The parent paints the place the child left, whatever `repaint` says.
    if (w->style & WS_CHILD) {
        if (Window* p = Get(w->parent)) {
            IRect c = ClientRectInWindow(*p);
            InvalidateTree(*p, old.Offset(c.left, c.top), true);
        }
    }
    if (visible) {
        Damage(oldScreen);
        Damage(ScreenRectOf(*w));
    }
    if (old.left != w->rect.left || old.top != w->rect.top) {
        int cx, cy;
        ClientOriginOnScreen(*w, cx, cy);
        // Carries the client origin in screen coordinates, for children as well.
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(cx, cy));
    }
    if (resized) {
        // The WM_MOVE handler may have destroyed the window.
        w = Get(hwnd);
        if (!w) return;
        IRect c = ClientRectInWindow(*w);
        SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(c.Width(), c.Height()));
    }
}

// Left and top are 0 in every case, so right and bottom are the size.
void GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!rect) return;
    if (!w) {
        // Handle 0 stands for the desktop and gives the screen size; another dead handle gives an
        // empty rectangle.
        if (hwnd == 0) {
            SetRect(rect, 0, 0, static_cast<int16_t>(Display().ScreenWidth()), static_cast<int16_t>(Display().ScreenHeight()));
            return;
        }
        SetRectEmpty(rect);
        return;
    }
    IRect c = ClientRectInWindow(*w);
    SetRect(rect, 0, 0, static_cast<int16_t>(c.Width()), static_cast<int16_t>(c.Height()));
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = Get(hwnd);
    // Unlike GetClientRect, a dead handle gives the screen's rectangle here, not an empty one.
    if (!w) {
        GetClientRect(0, rect);
        return;
    }
    IRect r = ScreenRectOf(*w);
    SetRect(rect, static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
            static_cast<int16_t>(r.bottom));
}

// In a captioned window at (100, 50) the point (0, 0) becomes (104, 73). A dead handle, 0
// included, leaves the point as it is.
void ClientToScreen(HWND hwnd, LPPOINT pt) {
    Window* w = Get(hwnd);
    if (!w || !pt) return;
    int x, y;
    ClientOriginOnScreen(*w, x, y);
    pt->x = static_cast<int16_t>(pt->x + x);
    pt->y = static_cast<int16_t>(pt->y + y);
}

void ScreenToClient(HWND hwnd, LPPOINT pt) {
    Window* w = Get(hwnd);
    if (!w || !pt) return;
    int x, y;
    ClientOriginOnScreen(*w, x, y);
    pt->x = static_cast<int16_t>(pt->x - x);
    pt->y = static_cast<int16_t>(pt->y - y);
}

// Answers the owner for a window that is no child, so 0 means neither parent nor owner, or a dead
// handle.
HWND GetParent(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetDesktopWindow(void) { return 0; }

// Indexes from 0 up are byte offsets into the extra bytes, and all four bytes must fit: with 8
// extra bytes, 4 works and 5 gives 0. memcpy allows odd offsets.
LONG GetWindowLong(HWND hwnd, int16_t index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default: break;
    }
    if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
    }
    return 0;
}

LONG SetWindowLong(HWND hwnd, int16_t index, LONG value) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    // Stores the bits and does nothing more: no message, repaint or change of z-order follows.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    default: break;
    }
    if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) std::memcpy(w->extra.data() + index, &value, 4);
    return old;
}

WORD GetWindowWord(HWND hwnd, int16_t index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    // Goes through GetParent, so a top-level window answers its owner.
    case GWW_HWNDPARENT: return GetParent(hwnd);
    case GWW_ID: return w->id;
    default: break;
    }
    if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
        WORD v;
        std::memcpy(&v, w->extra.data() + index, 2);
        return v;
    }
    return 0;
}

// Of the negative indexes GWW_ID alone can be written; another one changes nothing and returns the
// present value.
WORD SetWindowWord(HWND hwnd, int16_t index, WORD value) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    if (index == GWW_ID) {
        w->id = value;
        return old;
    }
    if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

// Sent as a message so that a control can keep its text its own way; null becomes an empty string,
// so handlers get a real pointer.
void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    // Ends the string up front, so the caller has a valid one even if no handler writes to it.
    buffer[0] = 0;
    return static_cast<int16_t>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int16_t GetWindowTextLength(HWND hwnd) { return static_cast<int16_t>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

namespace {
// HTTRANSPARENT, the hit-test answer of a window that lets the mouse through.
constexpr LRESULT kHtTransparent = -1;
}  // namespace

// Takes the topmost visible top-level window at the point, then goes down through its children.
// Disabled windows are found too. Children are asked with WM_NCHITTEST, so handlers run during the
// search.
HWND WindowFromPoint(POINT pt) {
    UserState& s = State();
    for (HWND top : s.zorder) {
        Window* w = Get(top);
        if (!w || !(w->style & WS_VISIBLE) || !ScreenRectOf(*w).Contains(pt.x, pt.y)) continue;
        // Descend into the deepest visible child under the point. A child that answers
        // HTTRANSPARENT (a group box framing other controls) lets the point through to
        // the siblings below it.
        HWND cur = top;
        for (;;) {
            Window* c = Get(cur);
            if (!c) return 0;
            HWND found = 0;
            // A copy, as a hit-test handler may change the list. It is walked from the end because
            // the topmost child stands last.
            std::vector<HWND> kids = c->children;
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                Window* k = Get(*it);
                if (k && (k->style & WS_VISIBLE) && ScreenRectOf(*k).Contains(pt.x, pt.y) &&
                    SendMessage(*it, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) != kHtTransparent) {
                    found = *it;
                    break;
                }
            }
            // No child takes the point, so the window reached so far is the answer.
            if (!found) return cur;
            cur = found;
        }
    }
    return 0;
}
