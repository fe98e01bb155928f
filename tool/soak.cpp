// marivelle-tool soak: runs the saver headless for a long time and prints its resident
// memory as it goes, so that a leak per frame shows as growth. The frames are the saver's
// own: ticks of the animation timer, each drawn and presented.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace tool {
namespace {

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int RunSoak(const std::vector<std::string>& args) {
    Size size{640, 480};
    bool haveSize = false;
    long frames = 1000000, rows = 100, reports = 10;
    const std::vector<Option> table = {
        SizeValue("size", size, haveSize),
        IntValue("frames", 1, 100000000, frames),
        IntValue("rows", 0, 100, rows),
        IntValue("reports", 1, 1000, reports),
    };
    if (int rc; !ParseOptions(args, table, rc)) return rc;
    if (!StartSaverHeadless(size, static_cast<int>(rows), 0, true)) {
        std::fprintf(stderr, "marivelle-tool: the saver window could not be created\n");
        return 1;
    }
    // The first frames settle caches and buffers; growth is measured from after them.
    RunTicks(100);
    const long start = ResidentKilobytes();
    const auto began = std::chrono::steady_clock::now();
    std::printf("frames %ld at %dx%d, %ld rows: resident %ld KB after the first 100\n", frames, size.width,
                size.height, rows, start);
    long done = 0, peak = start;
    for (long r = 1; r <= reports; ++r) {
        const long target = frames * r / reports;
        RunTicks(target - done);
        done = target;
        const long now = ResidentKilobytes();
        peak = std::max(peak, now);
        std::printf("%9ld frames: resident %ld KB (%+ld KB)\n", done, now, now - start);
        std::fflush(stdout);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const long end = ResidentKilobytes();
    std::printf("start %ld KB, end %ld KB, peak %ld KB, growth %+ld KB over %ld frames in %.1f s\n", start, end, peak,
                end - start, frames, seconds);
    return 0;
}

}  // namespace tool
