// Preloaded into the saver by the frame tests: the calendar clock reads the seconds given in
// MARIVELLE_TEST_CLOCK, so the dancers start where the tool's headless render, given the same
// clock, starts them. Every other clock of the process (timers, frame pacing) stays real.
#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* out) {
    const char* text = std::getenv("MARIVELLE_TEST_CLOCK");
    std::time_t seconds = text ? static_cast<std::time_t>(std::strtoll(text, nullptr, 10)) : 0;
    if (out) *out = seconds;
    return seconds;
}
