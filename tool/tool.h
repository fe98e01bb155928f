// marivelle-tool: the saver run headless for checks, screenshots and benchmarks.
#pragma once

#include <string>

#include "platform/core/surface.h"
#include <vector>

namespace tool {

struct Size {
    int width = 640;
    int height = 480;
};

// Parses "WxH"; false on anything else.
bool ParseSize(const std::string& text, Size& out);
bool ParseInt(const std::string& text, long minValue, long maxValue, long& out);

// Creates the saver window headless on a WxH screen, as saver mode does after start-up.
// `rows` < 0 keeps the profile's row count.
bool StartSaverHeadless(const Size& size, int rows, long clockSeconds, bool preRoll);
// Runs the message loop until `ticks` more animation ticks were dispatched.
void RunTicks(long ticks);
// Composes what is pending and presents it to the headless screen.
void FlushScreen();

// Wakes the running saver with password protection on and keeps it running under the
// prompt until `frames` frames were presented with the prompt up; that screen goes to
// `capture`, and the run ends.
bool ShowPromptHeadless(plat::Surface& capture, int frames = 20);

int RunBench(const std::vector<std::string>& args);
// `profile get SECTION KEY` and `profile set SECTION KEY VALUE`.
int RunProfile(const std::vector<std::string>& args);
// `soak [--frames N] [--rows R] [--size WxH]`: resident memory over a long headless run.
int RunSoak(const std::vector<std::string>& args);
// `spin --out FILE.png [--pressed]`: the spin-arrow test dialog drawn.
int RunSpin(const std::vector<std::string>& args);

}  // namespace tool
