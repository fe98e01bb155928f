// The process's one display backend, chosen at start-up (SDL for the saver, headless for
// tests and tools) and reached by the user layer through ActiveBackend().

#include "platform/backend/backend.h"

#include <algorithm>
#include <cstdint>

namespace plat {

namespace {

std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

Backend* ActiveBackend() { return Slot().get(); }

void SetActiveBackend(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

int LargestScaleThatFits(int asked, int width, int height, const IRect& area) {
    int s = asked;
    // 64-bit products: a 16-bit size times a scale times a display cannot overflow them.
    while (s > 1 && (int64_t{width} * s > area.Width() || int64_t{height} * s > area.Height())) --s;
    return std::max(s, 1);
}

}  // namespace plat
