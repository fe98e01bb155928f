// A window for display modes to draw into, as xscreensaver makes one: a plain X window of a
// given size and background that keeps its own input. Prints its id, then one line "button"
// or "key" for every press it receives, until it is killed (which destroys the window).
//   host_window WIDTH HEIGHT [0xRRGGBB]

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: host_window WIDTH HEIGHT [0xRRGGBB]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "host_window: no display\n");
        return 1;
    }
    unsigned long background = argc > 3 ? std::strtoul(argv[3], nullptr, 16) : 0x808080;
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, std::atoi(argv[1]), std::atoi(argv[2]),
                                   0, 0, background);
    XSelectInput(display, w, ButtonPressMask | KeyPressMask);
    XMapWindow(display, w);
    XSync(display, False);
    std::printf("0x%lx\n", w);
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ButtonPress) std::puts("button");
        if (e.type == KeyPress) std::puts("key");
        std::fflush(stdout);
    }
}
