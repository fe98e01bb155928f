// The password scrambler: its byte step, the two passes with their neighbour rule, and the
// properties the stored form must keep to live in the profile file.
#include "password/scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

std::string Scrambled(std::string text) {
    char buffer[21] = {};
    std::memcpy(buffer, text.data(), text.size());
    ScramblePassword(buffer);
    return buffer;
}

// The acceptance rule as ranges of the bytes that a step may not produce.
bool Rejected(int t) {
    return t <= 0x20 || t == 0x3D || t == 0x5B || t == 0x5D || (t >= 0x7F && t <= 0x90) ||
           (t >= 0x93 && t <= 0x9F);
}

TEST(MixPasswordByte, KeepsTheResultOnlyWhenTheRuleAcceptsIt) {
    int mismatches = 0;
    for (int b = 0; b < 256; ++b) {
        for (int op = 0; op < 256; ++op) {
            BYTE byte = static_cast<BYTE>(b);
            // Only the operand's low byte takes part.
            MixPasswordByte(&byte, static_cast<WORD>(0x5A00 | op));
            int t = b ^ op;
            if (byte != (Rejected(t) ? b : t)) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ScramblePassword, EmptyTextStaysEmpty) {
    char buffer[4] = {'\0', 'x', 'y', 'z'};
    ScramblePassword(buffer);
    EXPECT_EQ(std::string(buffer, 4), std::string("\0xyz", 4));
}

TEST(ScramblePassword, OneCharacterGetsTheLengthStepAndTheKeyStepOnly) {
    static_assert(kPasswordKeyByte == 0xA5, "the expected forms below were worked out for this key byte");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"A", "\xE5"},  // 41^01 = 40, 40^A5 = E5
        {"a", "\xE5"},  // upper-cased first
        {"!", "!"},     // 21^01 = 20 and 21^A5 = 84 are both rejected: the byte stays
        {"<", "<"},     // 3D and 99 rejected
        {"\xFF", ":"},  // y-diaeresis upper-cases to 9F; 9E rejected, 9F^A5 = 3A
    };
    for (const auto& c : cases) EXPECT_EQ(Scrambled(c.typed), c.stored) << c.typed;
}

TEST(ScramblePassword, EachPassMixesInTheNeighbourItHasJustWritten) {
    // "KEY", n = 3. Forward: K 4B ^3 48 ^A5 ED; E 45 ^3 46 ^1 47 ^ED AA; Y 59 ^3 5A ^2 58
    // ^AA F2. Backward: F2 ^3 F1 ^A5 54; AA ^3 A9 ^1 A8 ^54 FC; ED ^3 EE ^0 EE, ^FC would
    // be 12, rejected. A forward pass that mixed in the typed neighbour would give
    // "V\xB8\xFD"; a backward pass that mixed in the forward pass's neighbour "DZT".
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"KEY", "\xEE\xFCT"},
        {"AB", "A\xA5"},
        {"pass", "\xF5\xE6V\xB0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Scrambled(c.typed), c.stored) << c.typed;
}

TEST(ScramblePassword, LettersOfEitherCaseGiveTheSameStoredForm) {
    const struct {
        const char* a;
        const char* b;
    } cases[] = {
        {"Secret", "sEcReT"},
        {"password12345678wxyz", "PASSWORD12345678WXYZ"},
        {"\xE9t\xE9", "\xC9T\xC9"},        // e-acute
        {"\x9A\xFF\x9C", "\x8A\x9F\x8C"},  // s-caron, y-diaeresis, oe
    };
    for (const auto& c : cases) EXPECT_EQ(Scrambled(c.a), Scrambled(c.b)) << c.a;
}

TEST(ScramblePassword, TheStoredFormKeepsItsLengthAndHasNoZeroByte) {
    for (int a = 1; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            char text[3] = {static_cast<char>(a), static_cast<char>(b), 0};
            size_t length = std::strlen(text);
            ScramblePassword(text);
            ASSERT_EQ(std::strlen(text), length) << a << " " << b;
        }
    }
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 20000; ++round) {
        size_t length = 1 + round % 20;
        std::string typed;
        for (size_t i = 0; i < length; ++i) typed += static_cast<char>(byte(random));
        ASSERT_EQ(Scrambled(typed).size(), length);
    }
}

TEST(ScramblePassword, NoSpaceOrEqualsSignSurvivesUpToTwentyCharacters) {
    // Each position's first step XORs in the length, which turns a space or "=" into an
    // accepted byte, and an accepted step never yields a rejected one; so neither can be
    // trimmed or split off when the stored form is read back from the profile file.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 20000; ++round) {
        size_t length = 1 + round % 20;
        std::string typed;
        for (size_t i = 0; i < length; ++i)
            typed += random() % 3 ? (random() % 2 ? ' ' : '=') : static_cast<char>(byte(random));
        std::string stored = Scrambled(typed);
        ASSERT_EQ(stored.find_first_of(" ="), std::string::npos) << length;
    }
}

}  // namespace
