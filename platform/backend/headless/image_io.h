// Screens to files and back: PNG snapshots for tests and tools, and animated GIFs of a
// headless run. Failures are reported by the result, never thrown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/surface.h"

namespace plat {

// An 8-bit RGB PNG of the surface.
bool WritePng(const Surface& surface, const std::string& path);
// Any PNG, as XRGB; a translucent pixel is shown over black. `out` is resized to fit.
bool ReadPng(const std::string& path, Surface& out);

// An endlessly looping animated GIF. Each frame gets its own palette: the exact colours when
// there are at most 256 of them (the saver's frames use few), else a median-cut reduction.
// Only the part that changed since the previous frame is stored, and a frame equal to the
// previous one lengthens it instead of adding another.
class GifWriter {
public:
    GifWriter() = default;
    ~GifWriter() { close(); }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    bool open(const std::string& path, int width, int height, int delayCentiseconds);
    // The surface must be exactly width x height.
    bool addFrame(const Surface& frame);
    // Writes what is pending and the trailer; false if any write failed.
    bool close();
    int FramesWritten() const { return framesWritten_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void FlushPending();
    void Put(const void* data, size_t n);

    std::unique_ptr<std::FILE, FileCloser> file_;
    int width_ = 0, height_ = 0, delay_ = 0;
    bool ok_ = false;
    std::vector<uint32_t> previous_;  // the last frame, as XRGB with X cleared
    std::vector<uint32_t> current_;   // the frame being added, kept to save an allocation
    bool havePrevious_ = false;
    std::vector<uint8_t> pending_;  // the last frame's image block, written once its delay is known
    int pendingDelay_ = 0;
    int framesWritten_ = 0;
};

}  // namespace plat
