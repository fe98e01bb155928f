// Where each kind of 16-bit handle starts, so that no two kinds share a value.
#pragma once

#include <cstdint>

namespace plat::ranges {
constexpr uint16_t kWindowBase = 0x0100, kWindowCap = 0x1F00;
constexpr uint16_t kGdiBase = 0x2000, kGdiCap = 0x1F00;
constexpr uint16_t kDcBase = 0x4000, kDcCap = 0x0F00;
constexpr uint16_t kGlobalBase = 0x5000, kGlobalCap = 0x1F00;
constexpr uint16_t kResourceBase = 0x7000, kResourceCap = 0x0800;
constexpr uint16_t kIconBase = 0x7800, kIconCap = 0x0400;
constexpr uint16_t kMenuBase = 0x7C00, kMenuCap = 0x0400;
constexpr uint16_t kInstanceHandle = 0x8001;  // the one module this process runs
constexpr uint16_t kPreviousInstanceHandle = 0x8003;
}  // namespace plat::ranges
