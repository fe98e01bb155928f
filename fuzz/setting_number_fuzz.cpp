// A libFuzzer target for the colour number rule: any text gives the number that C's own
// strtoll reads with base detection (0x for hexadecimal, a leading 0 for octal), held to
// 31 bits of magnitude, and reading never goes past the text's end.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The rule reads a zero-terminated text; an exact-size copy lets ASan catch over-reads.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const LONG got = ParseSettingNumber(text.c_str());

    const long long largest = 2147483647;
    long long expected = std::strtoll(text.c_str(), nullptr, 0);
    if (expected > largest) expected = largest;
    if (expected < -largest) expected = -largest;
    if (got != expected) __builtin_trap();
    return 0;
}
