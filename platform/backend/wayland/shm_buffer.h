// A wl_shm buffer in memory of its own, with what it still lacks of the picture: a buffer
// the compositor let go of is brought up to date by copying only the tiles that changed
// since it was last drawn. Rows are laid out as a Surface lays out its own, so the buffer
// can be lent as the screen itself.
#pragma once

#include <cstdint>

#include "platform/backend/lent_screen.h"

struct wl_buffer;
struct wl_shm;

namespace plat::wayland {

class ShmBuffer : public LentBuffer {
public:
    // Null when the memory cannot be had.
    static ShmBuffer* Create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Handle() const { return buffer_; }
    uint32_t* Pixels() const { return pixels; }
    int Width() const { return width; }
    int Height() const { return height; }
    int Pitch() const { return stride * 4; }
    // Held by the compositor from commit until its release.
    bool busy = false;

private:
    ShmBuffer() = default;
    wl_buffer* buffer_ = nullptr;
    size_t bytes_ = 0;
};

}  // namespace plat::wayland
