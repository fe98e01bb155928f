// The password scrambler: turns a typed password into the stored form that lives in the
// profile file and against which typed passwords are compared.
#pragma once

#include "platform/win16.h"

// Mixed into the first byte of each pass, where every other byte mixes in its neighbour.
// Stored forms made under one value are not accepted under another.
inline constexpr BYTE kPasswordKeyByte = 0xA5;

// Upper-cases the text in place and scrambles it; the length never changes.
void ScramblePassword(LPSTR text);
// One byte step: byte XOR the operand's low 8 bits, kept only when the acceptance rule
// allows the result.
void MixPasswordByte(BYTE* byte, WORD operand);
