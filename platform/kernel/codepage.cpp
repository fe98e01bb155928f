// Windows-1252: bytes 0x00-0x7F and 0xA0-0xFF are the Unicode code points of the same value;
// 0x80-0x9F hold typographic punctuation and a few letters, five of them undefined.
#include "platform/kernel/codepage.h"

#include <cstddef>

namespace plat {
namespace {

// The code points of 0x80-0x9F; 0 marks the bytes the code page leaves undefined.
constexpr char32_t kHighPunctuation[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Every character of the code page lies in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s; returns its length (0 when malformed) and the code point.
// Overlong forms, surrogates and values past U+10FFFF count as malformed.
size_t DecodeUtf8(const unsigned char* s, char32_t& cp) {
    unsigned char lead = s[0];
    size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        // A terminating zero is not a continuation byte, so the loop never reads past it.
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

uint8_t AnsiUpperChar(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 0x20);
    switch (c) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return c;
    }
}

uint8_t AnsiLowerChar(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 0x20);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

bool AnsiCharToUnicode(uint8_t c, char32_t& out) {
    if (c < 0x80 || c >= 0xA0) {
        out = c;
        return true;
    }
    out = kHighPunctuation[c - 0x80];
    return out != 0;
}

bool UnicodeToAnsiChar(char32_t cp, uint8_t& out) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        out = static_cast<uint8_t>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighPunctuation[i] != 0 && kHighPunctuation[i] == cp) {
            out = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

bool Utf8ToAnsi(const char* utf8, std::string& out) {
    out.clear();
    if (!utf8) return true;
    bool complete = true;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        char32_t cp;
        size_t length = DecodeUtf8(s, cp);
        if (length == 0) {
            // Skip the one bad byte and resynchronise on the next.
            complete = false;
            ++s;
            continue;
        }
        s += length;
        uint8_t c;
        if (UnicodeToAnsiChar(cp, c))
            out += static_cast<char>(c);
        else
            complete = false;
    }
    return complete;
}

bool AnsiToUtf8(const char* ansi, std::string& out) {
    out.clear();
    if (!ansi) return true;
    bool complete = true;
    for (const auto* s = reinterpret_cast<const unsigned char*>(ansi); *s; ++s) {
        char32_t cp;
        if (AnsiCharToUnicode(*s, cp))
            AppendUtf8(cp, out);
        else
            complete = false;
    }
    return complete;
}

}  // namespace plat
