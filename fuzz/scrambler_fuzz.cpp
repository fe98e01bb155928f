// A libFuzzer target for the password scrambler: any password of up to 20 bytes keeps its
// length, every byte is either the upper-cased original or one that is safe in profile
// text, and the same password always gives the same stored form.
#include <cstdint>
#include <cstring>

#include "password/scrambler.h"
#include "platform/win16.h"

namespace {

bool SafeInProfileText(unsigned char b) {
    if (b <= 0x20 || b == '=' || b == '[' || b == ']') return false;
    return b < 0x7F || b == 0x91 || b == 0x92 || b >= 0xA0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char password[21] = {};
    std::memcpy(password, data, size < 20 ? size : 20);
    char upper[21], once[21], twice[21];
    std::memcpy(upper, password, sizeof upper);
    AnsiUpper(upper);
    std::memcpy(once, password, sizeof once);
    std::memcpy(twice, password, sizeof twice);
    ScramblePassword(once);
    ScramblePassword(twice);

    const size_t length = std::strlen(upper);
    if (std::strlen(once) != length || std::memcmp(once, twice, sizeof once) != 0) __builtin_trap();
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(once[i]);
        if (b != static_cast<unsigned char>(upper[i]) && !SafeInProfileText(b)) __builtin_trap();
    }
    return 0;
}
