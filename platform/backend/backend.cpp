// The process's one display backend, chosen at start-up (SDL for the saver, headless for
// tests and tools) and reached by the user layer through ActiveBackend().

#include "platform/backend/backend.h"

namespace plat {

namespace {

std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

Backend* ActiveBackend() { return Slot().get(); }

void SetActiveBackend(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

}  // namespace plat
