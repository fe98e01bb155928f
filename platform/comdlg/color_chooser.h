// The control ids of the colour chooser's dialog, for the chooser itself and for tests that
// drive it the way a user would.
#pragma once

#include <cstdint>

namespace plat::comdlg {

inline constexpr int16_t kBasicLabelId = 0x2C0;
inline constexpr int16_t kBasicGridId = 0x2C1;
inline constexpr int16_t kCustomLabelId = 0x2C2;
inline constexpr int16_t kCustomGridId = 0x2C3;
inline constexpr int16_t kDefineId = 0x2C4;
inline constexpr int16_t kHelpId = 0x2C5;
inline constexpr int16_t kSpectrumId = 0x2C6;
inline constexpr int16_t kLumBarId = 0x2C7;
inline constexpr int16_t kSampleId = 0x2C8;
inline constexpr int16_t kHueLabelId = 0x2D0;
inline constexpr int16_t kHueEditId = 0x2D1;
inline constexpr int16_t kSatLabelId = 0x2D2;
inline constexpr int16_t kSatEditId = 0x2D3;
inline constexpr int16_t kLumLabelId = 0x2D4;
inline constexpr int16_t kLumEditId = 0x2D5;
inline constexpr int16_t kRedLabelId = 0x2D6;
inline constexpr int16_t kRedEditId = 0x2D7;
inline constexpr int16_t kGreenLabelId = 0x2D8;
inline constexpr int16_t kGreenEditId = 0x2D9;
inline constexpr int16_t kBlueLabelId = 0x2DA;
inline constexpr int16_t kBlueEditId = 0x2DB;
inline constexpr int16_t kAddId = 0x2DC;

}  // namespace plat::comdlg
