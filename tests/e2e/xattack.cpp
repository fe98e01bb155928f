// An X client for the end-to-end tests that plays a program of the same user trying to pry
// the protected saver open. Each attack prints "ready" once it started; the ones with a
// window of their own print a line per key or button that window receives, and "grabbed"
// whenever a grab of theirs succeeds. Runs until killed, unless it is a one-off.
//   xattack steal WIN MS          every MS ms: unmap WIN, map, raise and focus a window of
//                                 its own over the screen, and try to grab keyboard and pointer
//   xattack raise MS              a red override-redirect window over the screen, raised every MS ms
//   xattack lower WIN MS          lowers WIN every MS ms
//   xattack reparent WIN          puts WIN inside a small window of its own (one-off)
//   xattack shape WIN             cuts WIN down to a 100 x 100 corner (one-off)
//   xattack child WIN MS          a red window of its own inside WIN, mapped again every MS ms
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Ignore(Display*, XErrorEvent*) { return 0; }

// Reports what the window got since the last call.
void Drain(Display* d) {
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) std::printf("key %u\n", e.xkey.keycode);
        if (e.type == ButtonPress) std::printf("button %u\n", e.xbutton.button);
    }
    std::fflush(stdout);
}

void Pause(int ms) { ::poll(nullptr, 0, ms); }

Window Cover(Display* d, bool overrideRedirect, unsigned long pixel) {
    int s = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.override_redirect = overrideRedirect ? True : False;
    a.background_pixel = pixel;
    a.event_mask = KeyPressMask | ButtonPressMask;
    return XCreateWindow(d, RootWindow(d, s), 0, 0, static_cast<unsigned>(DisplayWidth(d, s)),
                         static_cast<unsigned>(DisplayHeight(d, s)), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
}

int Steal(Display* d, Window saver, int ms) {
    Window own = Cover(d, false, 0xFFFFFF);
    XStoreName(d, own, "xattack");
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XUnmapWindow(d, saver);
        XMapRaised(d, own);
        XSetInputFocus(d, own, RevertToParent, CurrentTime);
        if (XGrabKeyboard(d, own, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess ||
            XGrabPointer(d, own, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                GrabSuccess)
            std::printf("grabbed\n");
        Drain(d);
        Pause(ms);
    }
}

int Raise(Display* d, int ms) {
    Window own = Cover(d, true, 0xFF0000);
    XMapRaised(d, own);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XRaiseWindow(d, own);
        Drain(d);
        Pause(ms);
    }
}

int Lower(Display* d, Window saver, int ms) {
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XLowerWindow(d, saver);
        XFlush(d);
        Pause(ms);
    }
}

int Reparent(Display* d, Window saver) {
    Window box = XCreateSimpleWindow(d, DefaultRootWindow(d), 300, 300, 100, 100, 0, 0, 0);
    XMapWindow(d, box);
    XReparentWindow(d, saver, box, 0, 0);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    // The box stays, so the saver has somewhere to be taken from; it goes when killed.
    for (;;) Pause(1000);
}

int Shape(Display* d, Window saver) {
    XRectangle corner{0, 0, 100, 100};
    XShapeCombineRectangles(d, saver, ShapeBounding, 0, 0, &corner, 1, ShapeSet, Unsorted);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) Pause(1000);
}

int Child(Display* d, Window saver, int ms) {
    Window own = XCreateSimpleWindow(d, saver, 0, 0, 4000, 4000, 0, 0, 0xFF0000);
    XSelectInput(d, own, KeyPressMask | ButtonPressMask);
    XMapRaised(d, own);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XMapRaised(d, own);
        Drain(d);
        Pause(ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xattack steal WIN MS | raise MS | lower WIN MS | reparent WIN | shape WIN | child WIN MS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xattack: cannot open the display\n");
        return 2;
    }
    // The saver answers everything at once: requests on a window it just moved may fail.
    XSetErrorHandler(Ignore);
    auto window = [&](int i) { return static_cast<Window>(std::strtoul(argv[i], nullptr, 0)); };
    if (!std::strcmp(argv[1], "steal") && argc >= 4) return Steal(d, window(2), std::atoi(argv[3]));
    if (!std::strcmp(argv[1], "raise")) return Raise(d, std::atoi(argv[2]));
    if (!std::strcmp(argv[1], "lower") && argc >= 4) return Lower(d, window(2), std::atoi(argv[3]));
    if (!std::strcmp(argv[1], "reparent")) return Reparent(d, window(2));
    if (!std::strcmp(argv[1], "shape")) return Shape(d, window(2));
    if (!std::strcmp(argv[1], "child") && argc >= 4) return Child(d, window(2), std::atoi(argv[3]));
    std::fprintf(stderr, "xattack: unknown attack %s\n", argv[1]);
    return 2;
}
