// A small X client for the end-to-end tests: it asks the X server what the saver holds, and
// plays the other programs on the desk (a window that maps and takes the focus, a client
// that wants the keyboard).
//   xprobe grab                     try to grab the keyboard and the pointer; prints both results
//   xprobe hold                     grab both, print "held", and keep them until killed
//   xprobe idle                     the X screen saver's idle time in ms and its state
//   xprobe top                      the topmost mapped top-level window: "0xID WxH+X+Y"
//   xprobe window X Y W H [focus]   maps a window there (taking the focus when asked) and
//                                   prints "ready 0xID", then one line per key or button
//                                   event it receives, until it is killed
//   xprobe keys GROUP KEYCODE...    locks the keyboard layout GROUP (0 the first), then presses
//                                   and releases each key through XTEST (xdotool puts back a
//                                   layout of its own choosing around every key it sends)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* GrabName(int status) {
    switch (status) {
    case GrabSuccess: return "GrabSuccess";
    case AlreadyGrabbed: return "AlreadyGrabbed";
    case GrabFrozen: return "GrabFrozen";
    case GrabNotViewable: return "GrabNotViewable";
    default: return "GrabInvalidTime";
    }
}

int Grab(Display* d, bool hold) {
    Window root = DefaultRootWindow(d);
    int k = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int p = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (!hold) {
        std::printf("keyboard %s\npointer %s\n", GrabName(k), GrabName(p));
        return 0;
    }
    if (k != GrabSuccess || p != GrabSuccess) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

int Idle(Display* d) {
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(d, &event, &error)) {
        std::fprintf(stderr, "xprobe: no MIT-SCREEN-SAVER extension\n");
        return 2;
    }
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(d, DefaultRootWindow(d), info);
    const char* state = info->state == ScreenSaverOn ? "On" : info->state == ScreenSaverOff ? "Off" : "Disabled";
    std::printf("%lu %s\n", info->idle, state);
    XFree(info);
    return 0;
}

int Top(Display* d) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 2;
    // Children come bottom first.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        std::printf("0x%lx %dx%d+%d+%d\n", children[i], a.width, a.height, a.x, a.y);
        XFree(children);
        return 0;
    }
    if (children) XFree(children);
    std::printf("none\n");
    return 0;
}

int MapWindow(Display* d, int x, int y, int w, int h, bool focus) {
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, 0, 0xFFFFFF);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = w;
    hints.height = h;
    XSetWMNormalHints(d, win, &hints);
    XStoreName(d, win, "xprobe");
    XSelectInput(d, win, KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask);
    XMapRaised(d, win);
    XEvent e;
    do XNextEvent(d, &e);
    while (e.type != MapNotify);
    if (focus) XSetInputFocus(d, win, RevertToParent, CurrentTime);
    XSync(d, False);
    std::printf("ready 0x%lx\n", win);
    std::fflush(stdout);
    for (;;) {
        XNextEvent(d, &e);
        if (e.type == KeyPress) std::printf("key %u\n", e.xkey.keycode);
        if (e.type == ButtonPress) std::printf("button %u\n", e.xbutton.button);
        std::fflush(stdout);
    }
}

int Keys(Display* d, int group, char** codes, int count) {
    if (!XkbLockGroup(d, XkbUseCoreKbd, static_cast<unsigned>(group))) return 1;
    XSync(d, False);
    for (int i = 0; i < count; ++i) {
        auto code = static_cast<unsigned>(std::atoi(codes[i]));
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XSync(d, False);
        ::poll(nullptr, 0, 40);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XSync(d, False);
        ::poll(nullptr, 0, 40);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: xprobe grab|idle|top|window X Y W H [focus]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        return 2;
    }
    if (!std::strcmp(argv[1], "grab")) return Grab(d, false);
    if (!std::strcmp(argv[1], "hold")) return Grab(d, true);
    if (!std::strcmp(argv[1], "idle")) return Idle(d);
    if (!std::strcmp(argv[1], "top")) return Top(d);
    if (!std::strcmp(argv[1], "window") && argc >= 6)
        return MapWindow(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                         argc > 6 && !std::strcmp(argv[6], "focus"));
    if (!std::strcmp(argv[1], "keys") && argc >= 3) return Keys(d, std::atoi(argv[2]), argv + 3, argc - 3);
    std::fprintf(stderr, "xprobe: unknown command %s\n", argv[1]);
    return 2;
}
