// Through the connection SDL opened (SDL_GetWindowWMInfo): the root window's size and fatal
// connection errors; the window type, modal state and raising of configuration mode's
// dialog windows, where the pointer is on the screen over them, and a menu's window shown
// without taking the focus.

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

// Written with write(2) and ended with _exit: the process may be inside Xlib, and the exit
// handlers would talk to the dead connection again.
void Die(const char* line) {
    ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
    ::_exit(1);
}

namespace {

int OnIoError(Display*) { Die("marivelle: lost the connection to the X display\n"); }

Window g_saverWindow = 0;
Display* g_deskDisplay = nullptr;
XErrorHandler g_previousErrorHandler = nullptr;

int OnError(Display* display, XErrorEvent* e) {
    // Whichever connection hears of it first: SDL's drawing into the window reports a
    // drawable that is gone, the desk's restacking a window that is gone.
    if (g_saverWindow && e->resourceid == g_saverWindow &&
        (e->error_code == BadWindow || e->error_code == BadDrawable))
        Die("marivelle: the saver window was destroyed\n");
    if (display == g_deskDisplay) return 0;
    // SDL wakes its own event wait by sending an event to one of its windows over a second
    // connection, which the server may take after the window was destroyed on the first:
    // an event for a window that is gone has no one to reach, and is no reason to exit.
    if (e->request_code == X_SendEvent && e->error_code == BadWindow) return 0;
    return g_previousErrorHandler ? g_previousErrorHandler(display, e) : 0;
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

void WatchSaverWindow(unsigned long window, Display* desk) {
    g_saverWindow = window;
    g_deskDisplay = desk;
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

void FlushPending(Display* display) {
    if (display->bufptr != display->buffer) XFlush(display);
}

}  // namespace plat::x11
