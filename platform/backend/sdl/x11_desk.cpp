// The saver's hold on an X desk, through the connection SDL opened (SDL_GetWindowWMInfo):
// grabs, stacking, focus, held keys, the root window's size and fatal connection errors;
// the window type, modal state and raising of configuration mode's dialog windows, where the
// pointer is on the screen over them, and a menu's window shown without taking the focus.

#include "platform/backend/sdl/x11_desk.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::x11 {

namespace {

// Written with write(2) and ended with _exit: the process may be inside Xlib, and the exit
// handlers would talk to the dead connection again.
[[noreturn]] void Die(const char* line) {
    ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
    ::_exit(1);
}

int OnIoError(Display*) { Die("marivelle: lost the connection to the X display\n"); }

Window g_saverWindow = 0;
XErrorHandler g_previousErrorHandler = nullptr;

// SDL lets go of both grabs whenever it sees its window lose the focus (and takes the
// pointer's away again when the focus comes back), as it never took them itself. So SDL is
// not told: a focus loss of the saver window reaches it as the focus moving for a grab,
// which it ignores, and the saver takes the focus back (see Keep).
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent g_previousFocusOut = nullptr;
bool g_focusTaken = false;

Bool OnFocusOutWire(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = g_previousFocusOut(display, event, wire);
    XFocusChangeEvent& f = event->xfocus;
    if (keep && g_saverWindow && f.type == FocusOut && f.window == g_saverWindow && f.mode != NotifyGrab &&
        f.mode != NotifyUngrab && f.detail != NotifyInferior && f.detail != NotifyPointer) {
        g_focusTaken = true;
        f.mode = NotifyGrab;
    }
    return keep;
}

int OnError(Display* display, XErrorEvent* e) {
    if (g_saverWindow && e->resourceid == g_saverWindow && e->error_code == BadWindow)
        Die("marivelle: the saver window was destroyed\n");
    // Taking the focus back races with the window manager and with unmapping; losing that
    // race is harmless, and the next check tries again.
    if (e->request_code == X_SetInputFocus && (e->error_code == BadMatch || e->error_code == BadWindow)) return 0;
    // SDL wakes its own event wait by sending an event to one of its windows over a second
    // connection, which the server may take after the window was destroyed on the first:
    // an event for a window that is gone has no one to reach, and is no reason to exit.
    if (e->request_code == X_SendEvent && e->error_code == BadWindow) return 0;
    return g_previousErrorHandler ? g_previousErrorHandler(display, e) : 0;
}

const char* GrabFailure(int status) {
    switch (status) {
    case AlreadyGrabbed: return "another program holds it";
    case GrabFrozen: return "another program froze it";
    case GrabNotViewable: return "the saver window is not on screen";
    case GrabInvalidTime: return "the X server refused the time";
    default: return "the X server refused";
    }
}

}  // namespace

void InstallFatalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    XSetIOErrorHandler(OnIoError);
    g_previousErrorHandler = XSetErrorHandler(OnError);
}

bool MapWithoutFocus(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XMapRaised(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    return true;
}

bool ScreenSize(SDL_Window* any, int& width, int& height) {
    Display* display = nullptr;
    bool own = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (any && SDL_GetWindowWMInfo(any, &info) && info.subsystem == SDL_SYSWM_X11) {
        display = info.info.x11.display;
    } else if (!any) {
        // Before the first window: a short connection of our own.
        display = XOpenDisplay(nullptr);
        own = true;
    }
    if (!display) return false;
    // Asked of the server: Xlib's own record of the size is not updated when RandR changes it.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    bool ok = XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    if (own) XCloseDisplay(display);
    return ok && width > 0 && height > 0;
}

Reach ProbeDisplay(int connections, int& error) {
    Display* open[4] = {};
    Reach reach = Reach::Open;
    error = 0;
    for (int i = 0; i < connections && i < 4; ++i) {
        errno = 0;
        open[i] = XOpenDisplay(nullptr);
        if (open[i]) continue;
        // Xlib says only that it failed; the call that failed inside it left errno set.
        error = errno;
        reach = error == EMFILE || error == ENFILE || error == ENOMEM ? Reach::OutOfResources : Reach::NoDisplay;
        break;
    }
    for (Display* display : open)
        if (display) XCloseDisplay(display);
    return reach;
}

int FontDpi() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    int dpi = 0;
    // The resource database as the desktop loaded it (xrdb): lines of "name:\tvalue".
    if (const char* db = XResourceManagerString(display)) {
        for (const char* line = db; line && *line;) {
            if (std::strncmp(line, "Xft.dpi:", 8) == 0) dpi = std::atoi(line + 8);
            line = std::strchr(line, '\n');
            if (line) ++line;
        }
    }
    XCloseDisplay(display);
    return dpi > 0 ? dpi : 0;
}

struct SaverDesk::Impl {
    Display* display = nullptr;
    Window window = 0;
    Window root = 0;
    std::bitset<256> held;  // X key codes down when the saver took the keyboard
    uint64_t nextCheckMs = 0;
    bool grabReported = false;
    bool screenChanged = false;
    int rootWidth = 0, rootHeight = 0;
};

std::unique_ptr<SaverDesk> SaverDesk::Attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    std::unique_ptr<SaverDesk> desk(new SaverDesk());
    desk->impl_ = std::make_unique<Impl>();
    Impl& d = *desk->impl_;
    d.display = info.info.x11.display;
    d.window = info.info.x11.window;
    d.root = DefaultRootWindow(d.display);
    d.rootWidth = DisplayWidth(d.display, DefaultScreen(d.display));
    d.rootHeight = DisplayHeight(d.display, DefaultScreen(d.display));
    g_saverWindow = d.window;
    if (!g_previousFocusOut) g_previousFocusOut = XESetWireToEvent(d.display, FocusOut, OnFocusOutWire);
    // The raw events come through SDL's queue.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return desk;
}

SaverDesk::~SaverDesk() {
    if (!impl_) return;
    g_saverWindow = 0;
    XUngrabKeyboard(impl_->display, CurrentTime);
    XUngrabPointer(impl_->display, CurrentTime);
    XFlush(impl_->display);
}

void SaverDesk::Take() {
    Impl& d = *impl_;
    char keys[32];
    XQueryKeymap(d.display, keys);
    for (int code = 0; code < 256; ++code) d.held[static_cast<size_t>(code)] = (keys[code / 8] >> (code % 8)) & 1;
    // Added to what SDL asked for: being covered, and every window that maps or changes on
    // the root (a new top-level window, or the screen changing size).
    XWindowAttributes a;
    if (XGetWindowAttributes(d.display, d.window, &a))
        XSelectInput(d.display, d.window,
                     a.your_event_mask | VisibilityChangeMask | FocusChangeMask | StructureNotifyMask);
    if (XGetWindowAttributes(d.display, d.root, &a))
        XSelectInput(d.display, d.root, a.your_event_mask | SubstructureNotifyMask | StructureNotifyMask);
    XMapRaised(d.display, d.window);
    Raise();
    Grab();
    d.nextCheckMs = 0;
}

void SaverDesk::Raise() {
    Impl& d = *impl_;
    XRaiseWindow(d.display, d.window);
    XWindowAttributes a;
    if (XGetWindowAttributes(d.display, d.window, &a) && a.map_state == IsViewable)
        XSetInputFocus(d.display, d.window, RevertToParent, CurrentTime);
    XFlush(d.display);
}

bool SaverDesk::Grab() {
    Impl& d = *impl_;
    // Asking again while the grab is held changes nothing; asking after it was lost (the
    // window unmapped, say) takes it back.
    int k = XGrabKeyboard(d.display, d.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int p = XGrabPointer(d.display, d.window, False,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // Said once: the saver goes on covering the screen and keeps asking. A window that is
    // not on screen yet (just made, or being mapped again) is no reason to speak of.
    bool keyboardFails = k != GrabSuccess && k != GrabNotViewable;
    bool pointerFails = p != GrabSuccess && p != GrabNotViewable;
    if (!d.grabReported && (keyboardFails || pointerFails)) {
        d.grabReported = true;
        if (keyboardFails && pointerFails)
            std::fprintf(stderr,
                         "marivelle: cannot grab the keyboard (%s) or the pointer (%s); trying again while the "
                         "saver runs\n",
                         GrabFailure(k), GrabFailure(p));
        else
            std::fprintf(stderr, "marivelle: cannot grab the %s: %s; trying again while the saver runs\n",
                         keyboardFails ? "keyboard" : "pointer", GrabFailure(keyboardFails ? k : p));
    }
    return k == GrabSuccess && p == GrabSuccess;
}

void SaverDesk::Reclaim() {
    Raise();
    Grab();
    impl_->nextCheckMs = 0;
}

void SaverDesk::Keep(uint64_t nowMs) {
    Impl& d = *impl_;
    if (g_focusTaken) {
        g_focusTaken = false;
        d.nextCheckMs = 0;
    }
    if (nowMs < d.nextCheckMs) return;
    d.nextCheckMs = nowMs + kCheckMs;
    // A grab another client holds for a moment (a window manager's, say) is asked for again
    // soon, not at the next check.
    if (!Grab()) d.nextCheckMs = nowMs + kRetryMs;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d.display, &focus, &revert);
    if (focus != d.window) Raise();
}

KeyEvent SaverDesk::Watch(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11) return KeyEvent::NotKey;
    Impl& d = *impl_;
    const XEvent& e = msg.msg.x11.event;
    switch (e.type) {
    case KeyPress:
    case KeyRelease: {
        if (e.xkey.window != d.window) return KeyEvent::NotKey;
        auto code = static_cast<size_t>(e.xkey.keycode & 0xFF);
        if (e.type == KeyPress) return d.held[code] ? KeyEvent::HeldPress : KeyEvent::Press;
        if (!d.held[code]) return KeyEvent::Release;
        d.held[code] = false;
        return KeyEvent::HeldRelease;
    }
    case DestroyNotify:
        if (e.xdestroywindow.window == d.window) Die("marivelle: the saver window was destroyed\n");
        return KeyEvent::NotKey;
    case UnmapNotify:
        // Iconified or unmapped by someone else: it comes back at once, grabs and all.
        if (e.xunmap.window == d.window) {
            XMapRaised(d.display, d.window);
            d.nextCheckMs = 0;
        }
        return KeyEvent::NotKey;
    case MapNotify:
        if (e.xmap.window != d.window) Raise();
        d.nextCheckMs = 0;
        return KeyEvent::NotKey;
    case VisibilityNotify:
        if (e.xvisibility.window == d.window && e.xvisibility.state != VisibilityUnobscured) Raise();
        return KeyEvent::NotKey;
    case FocusOut:
        // Someone else set the focus (OnFocusOutWire noted it): take it back at once.
        if (g_focusTaken) {
            g_focusTaken = false;
            Reclaim();
        }
        return KeyEvent::NotKey;
    case ConfigureNotify:
        if (e.xconfigure.window == d.root &&
            (e.xconfigure.width != d.rootWidth || e.xconfigure.height != d.rootHeight)) {
            d.rootWidth = e.xconfigure.width;
            d.rootHeight = e.xconfigure.height;
            d.screenChanged = true;
        }
        return KeyEvent::NotKey;
    default: return KeyEvent::NotKey;
    }
}

uint64_t SaverDesk::NextCheckMs() const { return g_focusTaken ? 0 : impl_->nextCheckMs; }

bool SaverDesk::TakeScreenChange() {
    bool changed = impl_->screenChanged;
    impl_->screenChanged = false;
    return changed;
}

// Dialog windows of configuration mode.
namespace {

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

XWindow Of(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

bool Mapped(const XWindow& x) {
    XWindowAttributes a;
    return XGetWindowAttributes(x.display, x.window, &a) && a.map_state != IsUnmapped;
}

}  // namespace

void MarkDialog(SDL_Window* window) {
    XWindow x = Of(window);
    if (!x.display) return;
    Atom type = Intern(x.display, "_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(x.display, x.window, Intern(x.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XFlush(x.display);
}

void SetModal(SDL_Window* window, bool modal) {
    XWindow x = Of(window);
    if (!x.display) return;
    Atom state = Intern(x.display, "_NET_WM_STATE"), atom = Intern(x.display, "_NET_WM_STATE_MODAL");
    if (Mapped(x)) {
        // A mapped window's state belongs to the window manager: ask it (EWMH: 1 adds, 0 removes).
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x.window;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = modal ? 1 : 0;
        e.xclient.data.l[1] = static_cast<long>(atom);
        e.xclient.data.l[3] = 1;  // a normal application
        XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else if (modal) {
        XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&atom), 1);
    }
    XFlush(x.display);
}

void RaiseWithoutFocus(SDL_Window* window) {
    XWindow x = Of(window);
    if (!x.display) return;
    XRaiseWindow(x.display, x.window);
    XFlush(x.display);
}

bool WindowManagerMoves(SDL_Window* window) {
    XWindow x = Of(window);
    if (!x.display) return true;
    Window root = DefaultRootWindow(x.display);
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // A compliant window manager names its check window on the root window and lists what it
    // supports in _NET_SUPPORTED.
    if (XGetWindowProperty(x.display, root, Intern(x.display, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW,
                           &actual, &format, &count, &after, &data) != Success)
        return false;
    bool present = data && count == 1;
    if (data) XFree(data);
    if (!present) return false;
    data = nullptr;
    if (XGetWindowProperty(x.display, root, Intern(x.display, "_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &actual,
                           &format, &count, &after, &data) != Success)
        return false;
    bool moves = false;
    Atom want = Intern(x.display, "_NET_WM_MOVERESIZE");
    for (unsigned long i = 0; data && i < count; ++i) moves |= reinterpret_cast<const Atom*>(data)[i] == want;
    if (data) XFree(data);
    return moves;
}

ScreenPointer PointerOf(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11) return {};
    const XEvent& e = msg.msg.x11.event;
    switch (e.type) {
    case MotionNotify: return {e.xmotion.window, e.xmotion.x_root, e.xmotion.y_root, true};
    case ButtonPress:
    case ButtonRelease: return {e.xbutton.window, e.xbutton.x_root, e.xbutton.y_root, false};
    case EnterNotify:
    case LeaveNotify: return {e.xcrossing.window, e.xcrossing.x_root, e.xcrossing.y_root, true};
    default: return {};
    }
}

unsigned long WindowId(SDL_Window* window) { return Of(window).window; }

bool QueryPointer(SDL_Window* any, int& x, int& y) {
    XWindow w = Of(any);
    if (!w.display) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(w.display, DefaultRootWindow(w.display), &root, &child, &x, &y, &wx, &wy, &mask);
}

}  // namespace plat::x11
