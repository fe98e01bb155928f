// The saver window's pixels in memory shared with the X server (MIT-SHM), presented through
// a connection of their own. SDL's present waits for the server's reply at every frame: a
// second wake-up and several system calls each time. Here a present is one request per
// rectangle, all written with one system call; the server's word that it has read the
// pixels (its completion event) is read only when they are next about to change, by which
// time it is long there.
// The connection is read at no other time, so the saver's wait never wakes for it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/geometry.h"
#include "platform/core/lent_pixels.h"

struct SDL_Window;

namespace plat::x11 {

class ShmScreen final : private LentPixels {
public:
    // Null when the window is not an X window of 24-bit true colour in 32-bit pixels laid out
    // as the platform's, the server has no MIT-SHM, or it refuses to attach this process's
    // memory (a server on another machine, or in another namespace): the caller presents
    // through SDL then.
    static std::unique_ptr<ShmScreen> Open(SDL_Window* window, int width, int height);
    ~ShmScreen() override;
    ShmScreen(const ShmScreen&) = delete;
    ShmScreen& operator=(const ShmScreen&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t* Pixels() const { return pixels_; }
    int Stride() const { return stride_; }  // in pixels

    // Waits until the server has read everything presented so far. The drawing gate calls it
    // (through LentPixels) before anything reads or writes the pixels the platform's screen
    // wraps; whoever else writes to them calls it first.
    void Settle() {
        if (inFlight_) WaitForServer();
    }
    // Shows the rectangles (window pixels, clipped to the window) from the shared memory.
    // False once the server has refused a present: the caller goes back to SDL's way.
    bool Present(const IRect* rects, int count);

private:
    ShmScreen() = default;
    void WaitForServer();
    void BringUpToDate(const uint32_t* pixels, const IRect&) override {
        if (pixels == pixels_) Settle();
    }
    void WillOverwrite(const uint32_t* pixels, const IRect&) override {
        if (pixels == pixels_) Settle();
    }

    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
    bool inFlight_ = false;
};

}  // namespace plat::x11
