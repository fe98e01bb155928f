// The ANSI string helpers of the API (lstrlen, lstrcmp, lstrcmpi, lstrcpy, AnsiUpper,
// AnsiLower), by the Windows-1252 rules of codepage.h. A null text counts as the empty one.
#include <cstdint>
#include <cstring>

#include "platform/kernel/codepage.h"
#include "platform/win16.h"

namespace {

int16_t CompareBytes(LPCSTR a, LPCSTR b, bool foldCase) {
    const auto* x = reinterpret_cast<const uint8_t*>(a ? a : "");
    const auto* y = reinterpret_cast<const uint8_t*>(b ? b : "");
    for (;; ++x, ++y) {
        uint8_t cx = foldCase ? plat::AnsiUpperChar(*x) : *x;
        uint8_t cy = foldCase ? plat::AnsiUpperChar(*y) : *y;
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
}

// A "pointer" whose upper 16 bits are zero carries one character in its low byte, which the
// old API converts and hands back the same way.
template <uint8_t (*Map)(uint8_t)>
LPSTR MapInPlace(LPSTR s) {
    auto bits = reinterpret_cast<uintptr_t>(s);
    if ((bits >> 16) == 0) {
        uint8_t c = Map(static_cast<uint8_t>(bits));
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c));
    }
    for (auto* p = reinterpret_cast<uint8_t*>(s); *p; ++p) *p = Map(*p);
    return s;
}

}  // namespace

int16_t lstrlen(LPCSTR s) {
    if (!s) return 0;
    size_t n = std::strlen(s);
    return static_cast<int16_t>(n > 0x7FFF ? 0x7FFF : n);
}

int16_t lstrcmp(LPCSTR a, LPCSTR b) { return CompareBytes(a, b, false); }

int16_t lstrcmpi(LPCSTR a, LPCSTR b) { return CompareBytes(a, b, true); }

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    if (!src) {
        dst[0] = '\0';
        return dst;
    }
    // memmove: callers may shift a text within its own buffer.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR AnsiUpper(LPSTR s) { return MapInPlace<plat::AnsiUpperChar>(s); }

LPSTR AnsiLower(LPSTR s) { return MapInPlace<plat::AnsiLowerChar>(s); }
