// The password scrambler. Two passes, one forward and one backward, each mixing every byte
// with the length, its position and the neighbour the pass has just transformed.
#include "password/scrambler.h"

// A step may not produce a byte that would break the stored form as profile text: no
// control characters or blank, none of "=", "[" and "]", and none of the bytes from 0x7F
// to 0x9F except the two typographic quotes.
static BOOL IsAcceptedByte(BYTE t) {
    if (t <= 0x20) return FALSE;
    if (t <= 0x7E) return t != '=' && t != '[' && t != ']';
    if (t <= 0x90) return FALSE;
    if (t <= 0x92) return TRUE;
    if (t <= 0x9F) return FALSE;
    return TRUE;
}

void MixPasswordByte(BYTE* byte, WORD operand) {
    BYTE t = (BYTE)(*byte ^ LOBYTE(operand));

    if (IsAcceptedByte(t)) *byte = t;
}

void ScramblePassword(LPSTR text) {
    BYTE* bytes = (BYTE*)text;
    int16_t n;
    int16_t j;
    BYTE x;

    AnsiUpper(text);
    n = lstrlen(text);
    if (n == 0) return;

    for (j = 0; j < n; j++) {
        x = bytes[j];
        MixPasswordByte(&x, (WORD)n);
        if (j == 0) {
            MixPasswordByte(&x, kPasswordKeyByte);
        } else {
            MixPasswordByte(&x, (WORD)j);
            MixPasswordByte(&x, bytes[j - 1]);
        }
        bytes[j] = x;
    }
    if (n < 2) return;

    for (j = (int16_t)(n - 1); j >= 0; j--) {
        x = bytes[j];
        MixPasswordByte(&x, (WORD)n);
        if (j == n - 1) {
            MixPasswordByte(&x, kPasswordKeyByte);
        } else {
            MixPasswordByte(&x, (WORD)j);
            MixPasswordByte(&x, bytes[j + 1]);
        }
        bytes[j] = x;
    }
}
