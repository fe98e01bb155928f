// A small module of the tests' own, for the kernel's resource calls and the windowing
// layer's icons and bitmaps made from them: an icon and a DIB written out by hand, each also
// cut short, a few blobs, a string table and a dialog template.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace module_fixture {

constexpr HINSTANCE kApp = plat::ranges::kInstanceHandle;

// A 2 by 2 icon of 4 bits, written out by hand: the colour rows and the mask rows are each
// stored bottom row first and padded to 4 bytes.
//   top row:    index 3 (transparent), index 4
//   bottom row: index 1,               index 2 (transparent)
inline std::vector<uint8_t> TinyIcon() {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 4;  // colour and mask together
    h.biPlanes = 1;
    h.biBitCount = 4;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int i = 0; i < 16; ++i) {
        // Entry i is blue 0, green i, red 16 * i.
        bytes.insert(bytes.end(), {0, static_cast<uint8_t>(i), static_cast<uint8_t>(16 * i), 0});
    }
    bytes.insert(bytes.end(), {0x12, 0, 0, 0, 0x34, 0, 0, 0});  // colour: bottom, top
    bytes.insert(bytes.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0});  // mask: bottom, top
    return bytes;
}

// A 4 by 2 DIB of 8 bits with a 2-entry colour table.
inline std::vector<uint8_t> TinyDib() {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = 2;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    bytes.insert(bytes.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    bytes.insert(bytes.end(), {0, 1, 0, 1, 1, 0, 1, 0});
    return bytes;
}

inline const uint8_t kBlob[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline const uint8_t kOther[] = {42};

struct Fixture {
    std::vector<uint8_t> icon = TinyIcon();
    std::vector<uint8_t> truncatedIcon = std::vector<uint8_t>(icon.begin(), icon.end() - 1);
    std::vector<uint8_t> dib = TinyDib();
    std::vector<uint8_t> truncatedDib = std::vector<uint8_t>(dib.begin(), dib.end() - 1);
    std::vector<plat::ResourceData> resources{
        {RT_BITMAP, "Sheet", kBlob, sizeof kBlob},
        {MAKEINTRESOURCE(300), MAKEINTRESOURCE(7), kOther, sizeof kOther},
        {"Custom", "\xC9lan", kOther, sizeof kOther},  // "Élan", a Windows-1252 name
        {RT_ICON, MAKEINTRESOURCE(100), icon.data(), static_cast<uint32_t>(icon.size())},
        {RT_ICON, "#101", truncatedIcon.data(), static_cast<uint32_t>(truncatedIcon.size())},
        {RT_BITMAP, "Tiny", dib.data(), static_cast<uint32_t>(dib.size())},
        {RT_BITMAP, "Short", truncatedDib.data(), static_cast<uint32_t>(truncatedDib.size())},
    };
    std::vector<plat::StringEntry> strings{{1007, "ScreenSaver.Marivelle"}, {1, ""}};
    std::vector<plat::DialogTemplate> dialogs{{2001, 0, 0, 0, 100, 50, "Marivelle", 8, "Helv", nullptr, 0}};
    plat::ModuleResources module{"SCRNSAVE :Test", resources.data(), resources.size(), strings.data(),
                                 strings.size(),      dialogs.data(),   dialogs.size()};
};

// A test whose module is the fixture, with no fault or kernel state left from another.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearFaults();
        plat::kernel::ResetForTests();
        plat::kernel::UseModuleResources(&fixture_.module);
    }
    void TearDown() override {
        plat::ClearFaults();
        plat::kernel::ResetForTests();
    }

    Fixture fixture_;
};

}  // namespace module_fixture
