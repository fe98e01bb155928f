// The real display: one borderless window covering every monitor, drawn through SDL's
// window surface (no renderer: it would present through a software OpenGL at many times the
// cost), or in saver mode on X in memory shared with the server (x11_shm_screen.h), with the
// keyboard grabbed and the pointer hidden.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct SDL_SysWMmsg;

namespace plat::x11 {
class SaverDesk;
class ShmScreen;
}

namespace plat {

class SdlBackend final : public Backend {
public:
    // Why Open gave nothing: no display to show on, or one that the program could not use
    // (too few file descriptors or too little memory among the reasons).
    enum class OpenFailure { NoDisplay, CannotStart };
    // Null, with a one-line reason in `error` and its kind in `why`, when there is no real
    // display to open or it cannot be used. `saverMode`: the backend shows the saver's one
    // full-screen window, whose keys on X come from its desk rather than SDL's input method.
    static std::unique_ptr<SdlBackend> Open(std::string& error, OpenFailure& why, bool saverMode);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }
    uint64_t NowMs() override;
    bool WaitEvent(Event& out, uint64_t deadlineMs) override;
    bool PollEvent(Event& out) override;

    Surface& Screen() override {
        EnsureWindow();
        return screen_;
    }
    void Present(const IRect* rects, int count) override;

    void GetPointer(int& x, int& y) override;
    void WarpPointer(int x, int y) override;
    void SetPointerVisible(bool visible) override;
    void FocusMoved() override;
    std::vector<IRect> Monitors() const override;
    std::vector<IRect> WorkAreas() const override;
    bool FitScale(int width, int height, bool overPanels) override;
    bool CanFitScale() const override { return !window_ && natives_.empty() && scale_ > 1; }

    bool SupportsWindows() const override { return true; }
    int OpenWindow(const IRect& screenRect, const WindowRole& role) override;
    void DescribeWindow(int id, const WindowRole& role) override;
    void PlaceWindow(int id, const IRect& screenRect) override;
    void CloseWindow(int id) override;
    void RaiseWindow(int id, bool focus) override;
    void PresentWindow(int id, const Surface& pixels, const IRect* rects, int count) override;

    // Which SDL video driver is in use ("x11" or "wayland").
    const char* DriverName() const;

private:
    SdlBackend() = default;
    // Told of every event SDL queues, so that a wait learns whether SDL's queue holds any
    // without a call into SDL and a lock of its queue every time.
    static int NoteQueued(void* backend, SDL_Event* event);
    // The window appears with the first thing drawn, so a program that ends before it shows
    // anything (a second instance, say) never flashes a window on the screen.
    void EnsureWindow();
    void AskFullScreen();
    bool AttachSurface();
    // In saver mode on X: the window's pixels shared with the server, presented by a
    // connection of their own; false when the server cannot share them.
    bool AttachShm();
    // Scaled: the platform's screen is its own, black, the window's size over the scale, and
    // copied up at every present.
    void OwnScaledScreen(int windowWidth, int windowHeight);
    // Through the shared pixels, or SDL's window surface; false when nothing was presented.
    bool PresentShm(const IRect* rects, int count);
    bool PresentSdl(const IRect* rects, int count);
    // The native window an SDL window id belongs to (0 for the screen-wide one or none), and
    // where that window's top-left corner is on the screen.
    int NativeOf(uint32_t sdlWindowId, int& originX, int& originY) const;
    // Turns an SDL event into ours; false for the ones the platform does not use.
    bool Translate(const SDL_Event& in, Event& out);
    // The saver's input on X, which its desk's own connection reads (x11_saver_desk.h).
    bool TakeDesk(Event& out);
    // A raw X pointer event over the native windows: motion, and where the next button is.
    bool TranslatePointer(const SDL_SysWMmsg& msg, Event& out);
    bool TakePending(Event& out);
    // The saver's hold on the desk, looked after between events.
    void KeepDesk();
    // The desktop rectangle over every monitor.
    bool ReadDesktop();
    // Each display's bounds, or its usable bounds (the work area a window manager gives in
    // _NET_WORKAREA), in the display's pixels.
    std::vector<IRect> Displays(bool usable) const;
    bool ReadPhysicalDesktop();

    SDL_Window* window_ = nullptr;
    SDL_Surface* windowSurface_ = nullptr;  // owned by the window
    SDL_Surface* bridge_ = nullptr;         // our pixels seen as an SDL surface, when formats differ
    Surface screen_;
    bool direct_ = false;  // screen_ wraps the window surface's own pixels
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;  // the primary display's desktop
    // Each of the platform's pixels shows as scale_ x scale_ display pixels: width_ and
    // height_ are the platform's screen, x_ and y_ and the physical size the display's.
    int scale_ = 1;
    int physicalWidth_ = 0, physicalHeight_ = 0;
    bool fullScreenAsked_ = false;
    bool framePresented_ = false;
    struct Native {
        SDL_Window* window = nullptr;
        unsigned long xid = 0;  // its X window, when on X
        IRect rect;
        IRect caption;  // window coordinates; a press there is a move by the window manager
        int owner = 0;
        bool modal = false;
        // Positions asked for and not yet reported back, oldest first: a report of one of
        // them is our own move arriving late, not one the desktop made.
        std::deque<std::pair<int, int>> asked;
    };
    void ApplyRole(Native& n, const WindowRole& role, bool mapped);
    // A move of a native window that SDL reported: true (with the event) when the desktop made it.
    bool DesktopMoved(uint32_t sdlWindowId, int x, int y, Event& out);
    std::map<int, Native> natives_;  // the windows of top-level windows, when not screen-wide
    int nextNative_ = 1;
    int buttonsDown_ = 0;
    // The native windows' pointer comes from X's own events, in screen coordinates (see
    // x11::ScreenPointer); pointerX_ and pointerY_ are where the latest one put it.
    bool screenPointer_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    bool x11_ = false;
    std::unique_ptr<x11::SaverDesk> desk_;  // the saver window's hold on an X desk
    // The saver window's pixels on X, presented without SDL's wait for a reply at every
    // frame; null when SDL's window surface is used. Once the server could not share them
    // (no MIT-SHM, a remote server, a refused put), SDL's way is kept.
    std::unique_ptr<x11::ShmScreen> shm_;
    bool shmRefused_ = false;
    std::vector<IRect> presented_;  // the rectangles a shared present hands on, kept between frames
    // A wait reads the desk's two connections only when one has something to read; SDL,
    // which does some work on its own clock after it hears from the server (a lost focus
    // takes effect 200 ms later), is also pumped every kPumpEveryMs for kPumpForMs after its
    // socket last had something.
    static constexpr uint64_t kPumpEveryMs = 100, kPumpForMs = 1000;
    bool readBoth_ = true;
    uint64_t nextPumpMs_ = 0, pumpUntilMs_ = 0;
    uint32_t coverColor_ = 0;               // what the other X screens show (0xRRGGBB)
    uint64_t startMs_ = 0;                  // the monotonic clock when the backend opened
    // SDL may hold events: it queued some since it last had none. (SDL may queue from a
    // thread of its own.)
    std::atomic<bool> sdlQueued_{true};
    std::deque<Event> pending_;             // events made ahead (a wheel click's release)
};

}  // namespace plat
