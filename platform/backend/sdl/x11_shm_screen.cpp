// The saver window's shared-memory pixels and their own connection (MIT-SHM), spoken through
// XCB: a flush there only writes, where Xlib's reads the connection as well.

#include "platform/backend/sdl/x11_shm_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/backend/sdl/x11_desk.h"

namespace plat::x11 {

namespace {

constexpr uint8_t kBadWindow = 3, kBadDrawable = 9;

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
    uint8_t depth = 0;
    uint8_t completion = 0;  // the event type of a finished put
    unsigned lastPut = 0;    // the sequence number of the newest put, the one that reports back
    bool refused = false;    // the server answered a put with an error
    void* memory = nullptr;

    ~Impl() {
        // The server lets go of the segment and the GC with the connection; the memory goes
        // once both sides have let go (it was marked for removal when attached).
        if (connection) xcb_disconnect(connection);
        if (memory) shmdt(memory);
    }
};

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
    while (inFlight_) {
        // By the next frame the completion has long arrived: one read, no wait.
        xcb_generic_event_t* e = xcb_poll_for_event(s.connection);
        if (!e) e = xcb_wait_for_event(s.connection);
        if (!e) Die("marivelle: lost the connection to the X display\n");
        const uint8_t type = e->response_type & 0x7F;
        if (type == s.completion) {
            if (e->full_sequence == s.lastPut) inFlight_ = false;
        } else if (type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(e);
            if (error->resource_id == s.window && (error->error_code == kBadWindow || error->error_code == kBadDrawable))
                Die("marivelle: the saver window was destroyed\n");
            // A refused put reports no completion; the server is done with everything before it.
            s.refused = true;
            if (error->full_sequence == s.lastPut) inFlight_ = false;
        }
        std::free(e);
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
    for (int i = 0; i <= last; ++i) {
        const IRect r = rects[i].Intersect(bounds);
        if (r.Empty()) continue;
        // Only the last put reports back: the server takes requests in order.
        const auto x = static_cast<int16_t>(r.left), y = static_cast<int16_t>(r.top);
        const xcb_void_cookie_t put = xcb_shm_put_image(
            s.connection, s.window, s.gc, static_cast<uint16_t>(stride_), static_cast<uint16_t>(height_), static_cast<uint16_t>(x),
            static_cast<uint16_t>(y), static_cast<uint16_t>(r.Width()), static_cast<uint16_t>(r.Height()), x, y, s.depth,
            XCB_IMAGE_FORMAT_Z_PIXMAP, i == last ? 1 : 0, s.segment, 0);
        s.lastPut = put.sequence;
    }
    if (xcb_flush(s.connection) <= 0) Die("marivelle: lost the connection to the X display\n");
    inFlight_ = true;
    return true;
}

}  // namespace plat::x11
