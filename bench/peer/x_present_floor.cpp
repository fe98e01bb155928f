// The floor of the whole-process measurement at default settings (scripts/measure-process.sh):
// the least a process can spend showing one moving rectangle as large as the saver's single
// row presents (283 x 75 pixels) on an X window every 10 ms. One wake a frame at an absolute
// deadline, the rectangle's pixels written once, one XShmPutImage from shared memory, and the
// server's completion event read before the pixels are written again. It draws no picture,
// reads no input and keeps no back buffer: whatever it costs, any program presenting that
// area that often costs at least as much.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void Usage() {
    std::fprintf(stderr, "usage: marivelle-x-floor [--rect WxH] [--refresh-ms N]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    int rw = 283, rh = 75, refreshMs = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rect") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &rw, &rh) != 2 || rw <= 0 || rh <= 0) Usage();
        } else if (std::strcmp(argv[i], "--refresh-ms") == 0 && i + 1 < argc) {
            refreshMs = std::atoi(argv[++i]);
            if (refreshMs <= 0) Usage();
        } else {
            Usage();
        }
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "marivelle-x-floor: cannot open the X display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const int W = DisplayWidth(d, screen), H = DisplayHeight(d, screen);
    rw = rw < W ? rw : W;
    rh = rh < H ? rh : H;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(W), static_cast<unsigned>(H), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(d, w);
    XShmSegmentInfo seg{};
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)),
                                    ZPixmap, nullptr, &seg, static_cast<unsigned>(W), static_cast<unsigned>(H));
    if (!image || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "marivelle-x-floor: needs MIT-SHM and 32-bit pixels\n");
        return 1;
    }
    seg.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(H), IPC_CREAT | 0600);
    seg.shmaddr = image->data = static_cast<char*>(shmat(seg.shmid, nullptr, 0));
    seg.readOnly = False;
    if (seg.shmid < 0 || seg.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(d, &seg)) {
        std::fprintf(stderr, "marivelle-x-floor: cannot share memory with the X server\n");
        return 1;
    }
    XSync(d, False);
    shmctl(seg.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(d, w, 0, nullptr);
    const int completion = XShmGetEventBase(d) + ShmCompletion;
    bool inFlight = false;
    int x = 0, y = (H - rh) / 2;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (unsigned frame = 0;; ++frame) {
        due.tv_nsec += static_cast<long>(refreshMs) * 1000000;
        while (due.tv_nsec >= 1000000000) {
            due.tv_nsec -= 1000000000;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        while (inFlight) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == completion) inFlight = false;
        }
        x = W > rw ? static_cast<int>((frame * 3u) % static_cast<unsigned>(W - rw)) : 0;
        for (int row = y; row < y + rh; ++row)
            std::memset(image->data + static_cast<size_t>(row) * static_cast<size_t>(image->bytes_per_line) +
                            static_cast<size_t>(x) * 4,
                        static_cast<int>(frame & 0xFF), static_cast<size_t>(rw) * 4);
        XShmPutImage(d, w, gc, image, x, y, x, y, static_cast<unsigned>(rw), static_cast<unsigned>(rh), True);
        XFlush(d);
        inFlight = true;
    }
}
