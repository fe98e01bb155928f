// The ANSI text helpers by Windows-1252: case mapping and case-blind comparison, wsprintf's
// conversions, flags and output cap, and the conversions to and from UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/win16.h"

namespace {

TEST(AnsiCase, UpperCasingFollowsTheCodePage) {
    struct Case {
        uint8_t lower, upper;
    };
    // No single offset fits the page: 0xE0 to 0xC0 is a step of 0x20, 0x9A to 0x8A one of 0x10,
    // and 0xFF to 0x9F one of 0x60.
    const Case pairs[] = {
        {'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE},
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.lower));
        EXPECT_EQ(plat::AnsiUpperChar(c.lower), c.upper);
        EXPECT_EQ(plat::AnsiLowerChar(c.upper), c.lower);
    }
    // Without a partner: signs, the division sign, micro and sharp s stay as they are.
    const int fixed[] = {'@', '[', '`', '{', '1', 0xF7, 0xD7, 0xB5, 0xDF, 0x83, 0x80};
    // '@', '[', '`' and '{' sit just outside the ASCII letter ranges and catch a bound that is off
    // by one. 0xF7 and 0xD7 lie inside the accented ranges exactly 0x20 apart, so a mapping by
    // range alone would turn one into the other.
    for (int c : fixed) {
        EXPECT_EQ(plat::AnsiUpperChar(static_cast<uint8_t>(c)), c) << c;
        EXPECT_EQ(plat::AnsiLowerChar(static_cast<uint8_t>(c)), c) << c;
    }
    // Exactly the 26 + 30 + 4 letters with a partner change, and the two maps undo each other.
    int changed = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        uint8_t u = plat::AnsiUpperChar(static_cast<uint8_t>(c));
        if (u != c) {
            ++changed;
            // This also rules out two bytes sharing one capital, since the lower-case map can
            // return only one of them.
            EXPECT_EQ(plat::AnsiLowerChar(u), c);
        }
    }
    EXPECT_EQ(changed, 60);
}

TEST(AnsiCase, AnsiUpperAndLowerWorkInPlaceOrOnOneCharacter) {
    // An array rather than a pointer to a literal, because both calls write into it.
    char text[] = "Caf\xE9 \xFF na\xEFve /s";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "CAF\xC9 \x9F NA\xCFVE /S");
    EXPECT_EQ(AnsiLower(text), text);
    EXPECT_STREQ(text, "caf\xE9 \xFF na\xEFve /s");
    // A "pointer" with zero upper bits is one character, converted and handed back.
    auto asPointer = [](uintptr_t c) { return reinterpret_cast<LPSTR>(c); };
    EXPECT_EQ(AnsiUpper(asPointer('q')), asPointer('Q'));
    EXPECT_EQ(AnsiLower(asPointer(0xC9)), asPointer(0xE9));
}

TEST(AnsiCompare, CaseBlindComparisonTable) {
    struct Case {
        const char *a, *b;
        int sign;  // of lstrcmpi(a, b)
    };
    const Case cases[] = {
        {"/s", "/S", 0},
        {"ScreenSaver.Marivelle", "SCREENSAVER.marivelle", 0},
        {"\xE9t\xE9", "\xC9T\xC9", 0},
        {"\xFF", "\x9F", 0},
        {"", "", 0},
        {nullptr, "", 0},
        {"/s ", "/s", 1},
        {" /s", "/s", -1},
        {"a", "B", -1},  // letters compare as their capitals...
        {"[", "a", 1},   // ...so '[' sorts after 'A'
        {"\xDF", "SS", 1},
        {"\xE9", "e", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "(null)") << " vs " << c.b);
        int r = lstrcmpi(c.a, c.b);
        // Only the sign is compared, so the size of the result is left open: 32 becomes 1 and -7
        // becomes -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        // Swapping the arguments must flip the sign, which also puts the null string on the
        // right-hand side once.
        int back = lstrcmpi(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    // The case-blind table orders the same two letters the other way round; here 'B' is 0x42 and
    // 'a' is 0x61.
    EXPECT_LT(lstrcmp("B", "a"), 0);  // bytes as they are
    EXPECT_NE(lstrcmp("a", "A"), 0);
    EXPECT_EQ(lstrcmp("same", "same"), 0);
    // 0xE9 is 233 against 122 for 'z'; read as a signed char it would be -23 and sort first.
    EXPECT_GT(lstrcmp("\xE9", "z"), 0);  // unsigned bytes
}

TEST(AnsiText, LengthAndCopy) {
    EXPECT_EQ(lstrlen("Marivelle"), 9);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen(nullptr), 0);
    char buffer[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
    EXPECT_STREQ(buffer, "abc");
    // "abc" and its zero fill indexes 0 to 3, so index 4 shows that the copy stops at the
    // terminator and does not pad.
    EXPECT_EQ(buffer[4], 'x');
    EXPECT_EQ(lstrcpy(buffer, nullptr), buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(Wsprintf, ConversionsFlagsWidthAndPrecision) {
    // Each case wraps its own call, because a table cannot hold argument lists of differing types
    // and lengths.
    struct Case {
        const char* expected;
        std::function<int16_t(char*)> format;
    };
    // Without 'l' only the low 16 bits count: 40000 - 65536 gives -25536, and 65536 gives 0. With
    // "%05d" the sign is part of the width, so -42 gets two zeros, placed after the minus.
    const Case cases[] = {
        {"B3", [](char* b) { return wsprintf(b, "B%d", 3); }},
        {"-5 7", [](char* b) { return wsprintf(b, "%d %i", -5, 7); }},
        {"-25536", [](char* b) { return wsprintf(b, "%d", 40000); }},  // a 16-bit int
        {"65535 0", [](char* b) { return wsprintf(b, "%u %u", 65535, 65536); }},
        {"ff FF", [](char* b) { return wsprintf(b, "%x %X", 255, 255); }},
        {"0x0", [](char* b) { return wsprintf(b, "0x%lx", DWORD{0}); }},
        {"0xffffff", [](char* b) { return wsprintf(b, "0x%lx", DWORD{0xFFFFFF}); }},
        {"4000000000", [](char* b) { return wsprintf(b, "%lu", DWORD{4000000000u}); }},
        {"-2147483648", [](char* b) { return wsprintf(b, "%ld", LONG{-2147483647 - 1}); }},
        {"[   42]", [](char* b) { return wsprintf(b, "[%5d]", 42); }},
        {"[42   ]", [](char* b) { return wsprintf(b, "[%-5d]", 42); }},
        {"[-0042]", [](char* b) { return wsprintf(b, "[%05d]", -42); }},
        {"[42   ]", [](char* b) { return wsprintf(b, "[%-05d]", 42); }},  // '-' wins over '0'
        {"[  007]", [](char* b) { return wsprintf(b, "[%05.3d]", 7); }},  // precision wins over '0'
        {"[00ff]", [](char* b) { return wsprintf(b, "[%04x]", 255); }},
        {"[]", [](char* b) { return wsprintf(b, "[%.0u]", 0); }},
        {"[ab][  abc][abc  ]", [](char* b) { return wsprintf(b, "[%.2s][%5s][%-5s]", "abc", "abc", "abc"); }},
        {"x%", [](char* b) { return wsprintf(b, "%c%%", 'x'); }},
        {"[]", [](char* b) { return wsprintf(b, "[%s]", static_cast<const char*>(nullptr)); }},
        {"%q 5", [](char* b) { return wsprintf(b, "%q %d", 5); }},  // unknown: copied, no argument
        {"end%", [](char* b) { return wsprintf(b, "end%"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char buffer[64];
        int16_t n = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected);
        // The count returned leaves out the terminating zero.
        EXPECT_EQ(n, static_cast<int16_t>(std::strlen(c.expected)));
    }
}

TEST(Wsprintf, OutputStopsAt1024BytesWithTheZero) {
    std::string longText(3000, 'a');
    // The buffer is longer than the cap and filled with '#', so a write past byte 1023 shows up at
    // index 1024 while still inside the string's storage.
    std::string buffer(1100, '#');
    // The 3000 letters use up the cap alone, so "%d" must add nothing, and the result is the 1023
    // characters kept, not the length wanted.
    int16_t n = wsprintf(buffer.data(), "%s%d", longText.c_str(), 12345);
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], '#');
    // A width past the cap pads up to it.
    EXPECT_EQ(wsprintf(buffer.data(), "%-2000d|", 1), 1023);
    EXPECT_EQ(buffer[0], '1');
    // One digit and 1022 spaces make 1023 characters; index 1022 is the last of them, and the '|'
    // after the field no longer fits.
    EXPECT_EQ(buffer[1022], ' ');
}

TEST(CodePage, EveryDefinedByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    // Zero is left out because it would end the string handed to the converter.
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) all += static_cast<char>(c);
    std::string utf8, back;
    // An assertion that stops the test, since the way back has no meaning if this step failed.
    ASSERT_TRUE(plat::AnsiToUtf8(all.c_str(), utf8));
    ASSERT_TRUE(plat::Utf8ToAnsi(utf8.c_str(), back));
    EXPECT_EQ(back, all);
}

TEST(CodePage, ConversionTable) {
    struct Case {
        const char* utf8;
        const char* ansi;
        bool complete;
    };
    const Case cases[] = {
        {"Marivelle", "Marivelle", true},
        {"\u00E9\u20AC\u2026\u0178\u2122", "\xE9\x80\x85\x9F\x99", true},  // é € … Ÿ ™
        {"\u00A0\u00FF", "\xA0\xFF", true},
        {"a\u2603b", "ab", false},      // a snowman has no byte
        {"\u0081", "", false},          // nor has a C1 control where the page has a gap
        {"x\xC3", "x", false},          // cut off inside a sequence
        {"\xC0\xAFz", "z", false},      // overlong form of '/'
        {"\xED\xA0\x80!", "!", false},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ansi);
        // Starting from old text shows that the converter replaces the output instead of appending
        // to it.
        std::string out = "stale";
        EXPECT_EQ(plat::Utf8ToAnsi(c.utf8, out), c.complete);
        EXPECT_EQ(out, c.ansi);
    }
    std::string out;
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \x81 escape.
    EXPECT_FALSE(plat::AnsiToUtf8("a\x81" "b\x9D", out));
    EXPECT_EQ(out, "ab");
    EXPECT_TRUE(plat::AnsiToUtf8("\x80", out));
    EXPECT_EQ(out, "\u20AC");
    // Null counts as an empty string: the conversion is complete, and the euro sign left in the
    // output by the previous call must be cleared.
    EXPECT_TRUE(plat::Utf8ToAnsi(nullptr, out));
    EXPECT_EQ(out, "");
}

}  // namespace
