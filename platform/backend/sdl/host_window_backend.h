// The display of a display mode: the animation drawn into a window that another program owns
// (xscreensaver's, or the root window), or into a window of its own for trying it. It
// follows the window's size, delivers no input at all, grabs nothing and leaves the pointer
// alone: the window's owner decides when the animation ends.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace plat {

struct HostWindow {
    enum class Kind { Root, Id, Own };
    Kind kind = Kind::Own;
    unsigned long id = 0;  // the X window, for Kind::Id
};

class HostWindowBackend final : public Backend {
public:
    // Null, with a one-line reason in `error`, when the display or the window cannot be had.
    static std::unique_ptr<HostWindowBackend> Open(const HostWindow& where, std::string& error);
    ~HostWindowBackend() override;
    HostWindowBackend(const HostWindowBackend&) = delete;
    HostWindowBackend& operator=(const HostWindowBackend&) = delete;

    int ScreenWidth() const override { return screen_.Width(); }
    int ScreenHeight() const override { return screen_.Height(); }
    uint64_t NowMs() override;
    bool WaitEvent(Event& out, uint64_t deadlineMs) override;
    bool PollEvent(Event& out) override;

    Surface& Screen() override { return screen_; }
    void Present(const IRect* rects, int count) override;

    // The pointer is the desktop's: it reads as still and is never moved or hidden.
    void GetPointer(int& x, int& y) override { x = y = 0; }
    void WarpPointer(int, int) override {}
    void SetPointerVisible(bool) override {}

private:
    HostWindowBackend() = default;
    bool Attach();
    bool Translate(const SDL_Event& in, Event& out);
    // A Terminate event, the first time the window is found gone.
    bool TakeWindowGone(Event& out);

    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr;  // the window's surface, owned by the window
    SDL_Surface* bridge_ = nullptr;  // our pixels as an SDL surface, when the formats differ
    Surface screen_;
    bool direct_ = false;  // screen_ wraps target_'s own pixels
    // Each of the screen's pixels shows as scale_ x scale_ pixels of the window.
    int scale_ = 1;
    bool goneReported_ = false;
};

}  // namespace plat
