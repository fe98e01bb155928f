// The saver window's shared-memory pixels and their own connection (MIT-SHM). XCB opens the
// connection and sets it up; from then on the connection is the screen's alone, and a present
// writes its requests and reads the server's answer itself: one system call each way, where
// the library's write polls the socket first and its read allocates every event.

#include "platform/backend/sdl/x11_shm_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/sdl/x11_desk.h"

namespace plat::x11 {

namespace {

constexpr uint8_t kBadWindow = 3, kBadDrawable = 9;
constexpr uint8_t kReply = 1, kGenericEvent = 35;
constexpr size_t kPacketBytes = 32;  // every event and error; replies at least
static_assert(sizeof(xcb_shm_put_image_request_t) == 40, "a put is ten words on the wire");

[[noreturn]] void Lost() { Die("marivelle: lost the connection to the X display\n"); }

// XCB calls this when it wants to write again; nothing here ever asks it to, and the screen's
// own writes leave nothing half sent.
void GiveSocketBack(void*) {}

// Whether a window of `visual` and `depth` takes 32-bit pixels of 0x00RRGGBB in this
// processor's byte order: the bytes SDL's window surface would hand the server for it. SDL
// may pick a direct-colour visual, whose colour map it fills with straight ramps.
bool ShowsXrgb(const xcb_setup_t* setup, xcb_visualid_t visual, uint8_t depth) {
    const int native = SDL_BYTEORDER == SDL_LIL_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (depth != 24 || setup->image_byte_order != native) return false;
    bool wholeWords = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) wholeWords = f.data->bits_per_pixel == 32;
    if (!wholeWords) return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return d.data->depth == depth && (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                           v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    return false;
}

}  // namespace

struct ShmScreen::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    xcb_shm_seg_t segment = 0;
    int fd = -1;
    uint8_t depth = 0;
    uint8_t major = 0;       // the extension's request number
    uint8_t completion = 0;  // the event type of a finished put
    uint16_t sequence = 0;   // of the newest request written (the server reports 16 bits of it)
    uint16_t lastPut = 0;    // the sequence number of the newest put, the one that reports back
    bool refused = false;    // the server answered a put with an error
    void* memory = nullptr;
    std::vector<uint8_t> out;  // the requests of one present, written at once
    uint8_t in[4096];  // what the server sent and is not yet looked at
    size_t inHead = 0, inTail = 0;

    void Write(const uint8_t* bytes, size_t size);
    // Reads what the server has sent, waiting for it when `wait`; false when nothing came.
    bool Read(bool wait);

    ~Impl() {
        // The server lets go of the segment and the GC with the connection; the memory goes
        // once both sides have let go (it was marked for removal when attached).
        if (connection) xcb_disconnect(connection);
        if (memory) shmdt(memory);
    }
};

void ShmScreen::Impl::Write(const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) Lost();
        // The server has not read what went before: wait until it makes room.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) Lost();
    }
}

bool ShmScreen::Impl::Read(bool wait) {
    if (inHead > 0) {
        std::memmove(in, in + inHead, inTail - inHead);
        inTail -= inHead;
        inHead = 0;
    }
    for (;;) {
        const ssize_t n = ::recv(fd, in + inTail, sizeof in - inTail, MSG_DONTWAIT);
        if (n > 0) {
            inTail += static_cast<size_t>(n);
            return true;
        }
        if (n == 0) Lost();
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) Lost();
        if (!wait) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) Lost();
    }
}

std::unique_ptr<ShmScreen> ShmScreen::Open(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    Impl& s = *impl;
    s.connection = xcb_connect(DisplayString(info.info.x11.display), nullptr);
    if (xcb_connection_has_error(s.connection)) return nullptr;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(s.connection, &xcb_shm_id);
    if (!shm || !shm->present) return nullptr;
    s.window = static_cast<xcb_window_t>(info.info.x11.window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(s.connection, s.window);
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(s.connection, s.window);
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(s.connection, geometryAsked, &error);
    std::free(error);
    error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(s.connection, attributesAsked, &error);
    std::free(error);
    const bool fits = geometry && attributes && ShowsXrgb(xcb_get_setup(s.connection), attributes->visual, geometry->depth);
    if (geometry) s.depth = geometry->depth;
    std::free(geometry);
    std::free(attributes);
    if (!fits) return nullptr;

    // Rows laid out as the platform's own surfaces lay them out (64-byte multiples).
    const int stride = (width + 15) & ~15;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height) * 4;
    // Only this user's processes may attach it (the server checks who asks).
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    s.memory = at;
    s.segment = xcb_generate_id(s.connection);
    // Read-only: the server only ever reads these pixels. A server that cannot reach this
    // memory (another machine's, another namespace's) refuses the attachment.
    error = xcb_request_check(s.connection, xcb_shm_attach_checked(s.connection, s.segment, static_cast<uint32_t>(id), 1));
    // Marked for removal now: it goes when both sides have let go, even if the process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        return nullptr;
    }
    s.gc = xcb_generate_id(s.connection);
    const uint32_t noExposures = 0;
    error = xcb_request_check(s.connection, xcb_create_gc_checked(s.connection, s.gc, s.window,
                                                                  XCB_GC_GRAPHICS_EXPOSURES, &noExposures));
    if (error) {
        std::free(error);
        return nullptr;
    }
    s.completion = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
    s.major = shm->major_opcode;
    // Everything asked so far is answered (the checks above waited for it), so the stream
    // from the server stands between two packets. XCB neither writes nor reads this
    // connection again, so its count of requests no longer matters.
    uint64_t sent = 0;
    if (!xcb_take_socket(s.connection, GiveSocketBack, nullptr, 0, &sent)) return nullptr;
    s.sequence = static_cast<uint16_t>(sent);
    s.fd = xcb_get_file_descriptor(s.connection);

    std::unique_ptr<ShmScreen> screen(new ShmScreen());
    screen->pixels_ = static_cast<uint32_t*>(at);
    screen->width_ = width;
    screen->height_ = height;
    screen->stride_ = stride;
    screen->impl_ = std::move(impl);
    SetLentPixels(screen.get());
    return screen;
}

ShmScreen::~ShmScreen() {
    if (CurrentLentPixels() == static_cast<LentPixels*>(this)) SetLentPixels(nullptr);
}

void ShmScreen::WaitForServer() {
    Impl& s = *impl_;
    // By the next frame the completion has long arrived: one read, no wait.
    bool wait = false;
    while (inFlight_) {
        if (s.inTail - s.inHead < kPacketBytes) {
            s.Read(wait);
            wait = true;
            continue;
        }
        // The fields every packet shares, read as an error's (the last, XCB's own, stays 0).
        xcb_generic_error_t e{};
        std::memcpy(&e, s.in + s.inHead, kPacketBytes);
        const uint8_t type = e.response_type & 0x7F;
        size_t size = kPacketBytes;
        // Replies and generic events (neither asked for here) run longer.
        if (type == kReply || type == kGenericEvent) size += static_cast<size_t>(e.resource_id) * 4;
        if (s.inTail - s.inHead < size) {
            // Longer than the buffer: nothing this connection asks for is; it is not X.
            if (size > sizeof s.in) Lost();
            s.Read(true);
            continue;
        }
        if (type == s.completion) {
            if (e.sequence == s.lastPut) inFlight_ = false;
        } else if (type == 0) {
            if (e.resource_id == s.window && (e.error_code == kBadWindow || e.error_code == kBadDrawable))
                Die("marivelle: the saver window was destroyed\n");
            // A refused put reports no completion; the server is done with everything before it.
            s.refused = true;
            if (e.sequence == s.lastPut) inFlight_ = false;
        }
        s.inHead += size;
    }
}

bool ShmScreen::Present(const IRect* rects, int count) {
    Impl& s = *impl_;
    Settle();
    if (s.refused) return false;
    const IRect bounds{0, 0, width_, height_};
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (!rects[i].Intersect(bounds).Empty()) last = i;
    if (last < 0) return true;
    s.out.clear();
    for (int i = 0; i <= last; ++i) {
        const IRect r = rects[i].Intersect(bounds);
        if (r.Empty()) continue;
        // Only the last put reports back: the server takes requests in order.
        xcb_shm_put_image_request_t q{};
        q.major_opcode = s.major;
        q.minor_opcode = XCB_SHM_PUT_IMAGE;
        q.length = sizeof q / 4;
        q.drawable = s.window;
        q.gc = s.gc;
        q.total_width = static_cast<uint16_t>(stride_);
        q.total_height = static_cast<uint16_t>(height_);
        q.src_x = static_cast<uint16_t>(r.left);
        q.src_y = static_cast<uint16_t>(r.top);
        q.src_width = static_cast<uint16_t>(r.Width());
        q.src_height = static_cast<uint16_t>(r.Height());
        q.dst_x = static_cast<int16_t>(r.left);
        q.dst_y = static_cast<int16_t>(r.top);
        q.depth = s.depth;
        q.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        q.send_event = i == last ? 1 : 0;
        q.shmseg = s.segment;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&q);
        s.out.insert(s.out.end(), bytes, bytes + sizeof q);
        s.lastPut = ++s.sequence;
    }
    s.Write(s.out.data(), s.out.size());
    inFlight_ = true;
    return true;
}

}  // namespace plat::x11
