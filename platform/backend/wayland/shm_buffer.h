// A wl_shm buffer in memory of its own, with what it still lacks of the picture: a buffer
// the compositor let go of is brought up to date by copying only the rectangles that
// changed since it was last drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/geometry.h"

struct wl_buffer;
struct wl_shm;

namespace plat::wayland {

class ShmBuffer {
public:
    // Null when the memory cannot be had.
    static ShmBuffer* Create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Handle() const { return buffer_; }
    uint32_t* Pixels() const { return pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return width_ * 4; }
    // Held by the compositor from commit until its release.
    bool busy = false;
    // Rectangles of the picture (in the owner's coordinates) this buffer does not show yet.
    std::vector<IRect> stale;
    void AddStale(const IRect& r);

private:
    ShmBuffer() = default;
    wl_buffer* buffer_ = nullptr;
    uint32_t* pixels_ = nullptr;
    size_t bytes_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace plat::wayland
