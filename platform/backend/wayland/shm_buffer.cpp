// Shared-memory buffers: an anonymous file mapped here and handed to the compositor.

#include "platform/backend/wayland/shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>

namespace plat::wayland {

namespace {

// Runs while the backend dispatches events; until then FreeBuffer passes the buffer over as still
// held.
void OnRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener = {OnRelease};

}  // namespace

ShmBuffer* ShmBuffer::Create(wl_shm* shm, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // Rows 64 bytes apart at least, as a Surface's.
    const int stride = (width + 15) & ~15;
    // Width 1366 rounds up to a stride of 1376 pixels; at height 768 and 4 bytes a pixel that
    // makes 4227072 bytes.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height) * 4;
    int fd = memfd_create("marivelle-shm", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    int rc;
    do rc = ftruncate(fd, static_cast<off_t>(bytes));
    while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        close(fd);
        return nullptr;
    }
    // The compositor may not shrink what it reads from under us.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive at the compositor and the mapping keeps it here, so
    // neither the pool nor the descriptor is needed any longer.
    wl_shm_pool_destroy(pool);
    close(fd);
    auto* b = new ShmBuffer();
    b->buffer_ = buffer;
    b->pixels = static_cast<uint32_t*>(map);
    b->bytes_ = bytes;
    b->width = width;
    b->height = height;
    b->stride = stride;
    // The listener is given the object's own address, so it must stay there as long as the
    // wl_buffer lives.
    wl_buffer_add_listener(buffer, &kBufferListener, b);
    return b;
}

ShmBuffer::~ShmBuffer() {
    // With the wl_buffer gone, no release event can reach OnRelease with a pointer to a deleted
    // object.
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels) munmap(pixels, bytes_);
}

}  // namespace plat::wayland
