// X11 for display modes: finding and watching a window that another program owns.

#include "platform/backend/sdl/host_window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace plat::x11 {

namespace {

unsigned long watched = 0;
bool gone = false;
XErrorHandler previousHandler = nullptr;
bool probeFailed = false;

int OnError(Display* display, XErrorEvent* e) {
    // The owner may destroy the window between two frames; the next drawing call then fails.
    if (watched && e->resourceid == watched &&
        (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch)) {
        gone = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, e) : 0;
}

int OnProbeError(Display*, XErrorEvent*) {
    probeFailed = true;
    return 0;
}

}  // namespace

bool FindHostWindow(bool root, unsigned long& id, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        error = std::string("cannot open the display '") + (name ? name : "") + "'";
        return false;
    }
    bool found = true;
    if (root) {
        id = DefaultRootWindow(display);
    } else {
        XSync(display, False);
        probeFailed = false;
        XErrorHandler before = XSetErrorHandler(OnProbeError);
        XWindowAttributes a;
        Status ok = XGetWindowAttributes(display, id, &a);
        XSync(display, False);
        XSetErrorHandler(before);
        if (!ok || probeFailed) {
            char text[64];
            std::snprintf(text, sizeof text, "there is no window 0x%lx on the display", id);
            error = text;
            found = false;
        }
    }
    XCloseDisplay(display);
    return found;
}

bool WatchHostWindow(SDL_Window* window, unsigned long id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    watched = id;
    gone = false;
    previousHandler = XSetErrorHandler(OnError);
    // Size and exposure may be asked for by any number of clients; the input masks belong to
    // the window's owner (a second client asking for button presses is even refused).
    XSelectInput(display, id, StructureNotifyMask | ExposureMask);
    XFlush(display);
    // SDL passes the window's destruction on only as a raw event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

bool HostWindowGone(const SDL_Event* event) {
    if (event && event->type == SDL_SYSWMEVENT && event->syswm.msg && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event->syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == watched) gone = true;
    }
    return gone;
}

}  // namespace plat::x11
