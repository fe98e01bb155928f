// The platform's one code page, Windows-1252: its case mapping and its conversion to and from
// UTF-8 (the host's text), for the text helpers, the edit control, fonts and the tool.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Case mapping by Windows-1252: a-z, the accented letters and the few letters in 0x80-0x9F.
// Characters without a case partner (0xB5, 0xDF, 0xF7 among them) map to themselves.
uint8_t AnsiUpperChar(uint8_t c);
uint8_t AnsiLowerChar(uint8_t c);

// The Unicode code point of one byte; false for the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool AnsiCharToUnicode(uint8_t c, char32_t& out);
// The byte of one code point; false when the code page has no such character.
bool UnicodeToAnsiChar(char32_t cp, uint8_t& out);

// Whole-text conversions. `out` receives every character that converts; characters outside
// the code page (and malformed UTF-8) are left out, and the result is then false.
bool Utf8ToAnsi(const char* utf8, std::string& out);
bool AnsiToUtf8(const char* ansi, std::string& out);

}  // namespace plat
