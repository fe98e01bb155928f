// Resources against a small module of the test's own: lookup by name in any case, by number
// and by "#n"; loading without copying, releasing by the segment part; injected failures;
// the string table cut to fit; icons decoded and cached; the system's icons and cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace {

constexpr HINSTANCE kApp = plat::ranges::kInstanceHandle;

// A 2 by 2 icon of 4 bits, written out by hand: the colour rows and the mask rows are each
// stored bottom row first and padded to 4 bytes.
//   top row:    index 3 (transparent), index 4
//   bottom row: index 1,               index 2 (transparent)
std::vector<uint8_t> TinyIcon() {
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
std::vector<uint8_t> TinyDib() {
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

const uint8_t kBlob[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const uint8_t kOther[] = {42};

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

class KernelResources : public ::testing::Test {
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
    // The bytes a name and type lead to through the three calls, or null.
    static const void* Locate(LPCSTR name, LPCSTR type) {
        HRSRC r = FindResource(kApp, name, type);
        HGLOBAL g = r ? LoadResource(kApp, r) : 0;
        return g ? LockResource(g) : nullptr;
    }

    Fixture fixture_;
};

TEST_F(KernelResources, NamesMatchInAnyCaseNumbersMatchInEitherForm) {
    struct Case {
        LPCSTR name, type;
        const void* expected;
    };
    const Case cases[] = {
        {"Sheet", RT_BITMAP, kBlob},
        {"SHEET", RT_BITMAP, kBlob},
        {"sHeEt", "#2", kBlob},  // a numbered type written as text
        {MAKEINTRESOURCE(7), MAKEINTRESOURCE(300), kOther},
        {"#7", "#300", kOther},
        {"\xE9LAN", "CUSTOM", kOther},  // upper- and lower-case E acute
        {"Sheet", RT_ICON, nullptr},    // right name, wrong type
        {"Sheets", RT_BITMAP, nullptr},
        {"#07x", MAKEINTRESOURCE(300), nullptr},  // not a number, so a name
        {MAKEINTRESOURCE(0), MAKEINTRESOURCE(300), nullptr},
        {"#", RT_BITMAP, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IS_INTRESOURCE(c.name) ? "(number)" : c.name);
        EXPECT_EQ(Locate(c.name, c.type), c.expected);
    }
    EXPECT_EQ(FindResource(0, "Sheet", RT_BITMAP), 0);
    EXPECT_EQ(FindResource(0x1234, "Sheet", RT_BITMAP), 0);
}

TEST_F(KernelResources, FindingTwiceGivesTheSameHandle) {
    HRSRC a = FindResource(kApp, "Sheet", RT_BITMAP);
    EXPECT_EQ(FindResource(kApp, "SHEET", MAKEINTRESOURCE(2)), a);
    EXPECT_GE(a, plat::ranges::kResourceBase);
    EXPECT_LT(a, plat::ranges::kResourceBase + plat::ranges::kResourceCap);
    EXPECT_NE(FindResource(kApp, "Tiny", RT_BITMAP), a);
}

TEST_F(KernelResources, LoadedDataIsTheModulesOwnBytesReleasedBySegmentPart) {
    HRSRC r = FindResource(kApp, "Sheet", RT_BITMAP);
    HGLOBAL first = LoadResource(kApp, r);
    HGLOBAL second = LoadResource(kApp, r);
    // Loading again shares the block, so each pointer has exactly one block to free.
    EXPECT_EQ(second, first);
    const auto* p = static_cast<const uint8_t*>(LockResource(first));
    EXPECT_EQ(p, kBlob);
    EXPECT_EQ(GlobalSize(first), sizeof kBlob);
    EXPECT_EQ(SELECTOROF(p + 9), first);
    EXPECT_EQ(plat::kernel::LiveLoadedResources(), 1u);

    for (int load = 0; load < 2; ++load) {
        GlobalUnlock(SELECTOROF(p));
        EXPECT_EQ(GlobalFree(SELECTOROF(p)), 0);
    }
    EXPECT_EQ(SELECTOROF(p), 0);
    EXPECT_EQ(plat::kernel::LiveLoadedResources(), 0u);
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), 0u);
}

TEST_F(KernelResources, FreeResourceReleasesLoadedDataOnly) {
    HGLOBAL g = LoadResource(kApp, FindResource(kApp, "Sheet", RT_BITMAP));
    HGLOBAL owned = GlobalAlloc(GHND, 4);
    EXPECT_FALSE(FreeResource(g));     // released
    EXPECT_TRUE(FreeResource(g));      // stale
    EXPECT_TRUE(FreeResource(owned));  // not a resource: refused, and kept
    EXPECT_NE(GlobalLock(owned), nullptr);
    GlobalFree(owned);
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), 0u);
}

TEST_F(KernelResources, InjectedFailuresBreakTheirStepOnce) {
    for (plat::Fault f : {plat::Fault::FindResource, plat::Fault::LoadResource, plat::Fault::LockResource}) {
        SCOPED_TRACE(static_cast<int>(f));
        plat::InjectFault(f, 1);
        EXPECT_EQ(Locate("Sheet", RT_BITMAP), nullptr);
        EXPECT_EQ(Locate("Sheet", RT_BITMAP), kBlob);
    }
    EXPECT_EQ(LoadResource(kApp, 0), 0);
    EXPECT_EQ(LoadResource(kApp, plat::ranges::kResourceBase + 100), 0);
    EXPECT_EQ(LockResource(0), nullptr);
}

TEST_F(KernelResources, LoadStringCutsToTheBufferAndZeroTerminates) {
    struct Case {
        UINT id;
        int16_t size;
        const char* text;
        int16_t count;
    };
    const Case cases[] = {
        {1007, 40, "ScreenSaver.Marivelle", 21},
        {1007, 22, "ScreenSaver.Marivelle", 21},
        {1007, 21, "ScreenSaver.Marivell", 20},
        {1007, 2, "S", 1},
        {1007, 1, "", 0},
        {1, 10, "", 0},
        {9999, 10, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " into " << c.size);
        char buffer[48];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadString(kApp, c.id, buffer, c.size), c.count);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], '#');  // nothing written past the buffer
    }
    char untouched[4] = "abc";
    EXPECT_EQ(LoadString(kApp, 1007, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
    char foreign[8] = "abc";
    EXPECT_EQ(LoadString(0x1234, 1007, foreign, 8), 0);
    EXPECT_STREQ(foreign, "");
}

TEST_F(KernelResources, ModuleIconIsDecodedTopDownWithItsMask) {
    HICON icon = LoadIcon(kApp, MAKEINTRESOURCE(100));
    ASSERT_NE(icon, 0);
    const plat::gdi::IconImage* image = plat::gdi::GetIconImage(icon);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 2);
    ASSERT_EQ(image->height, 2);
    auto color = [](uint32_t i) { return (16 * i) << 16 | i << 8; };
    EXPECT_EQ(image->color, (std::vector<uint32_t>{color(3), color(4), color(1), color(2)}));
    EXPECT_EQ(image->mask, (std::vector<uint8_t>{1, 0, 0, 1}));
}

TEST_F(KernelResources, EachIconIsMadeOnceWhicheverWayItIsNamed) {
    HICON icon = LoadIcon(kApp, MAKEINTRESOURCE(100));
    EXPECT_EQ(LoadIcon(kApp, "#100"), icon);
    EXPECT_EQ(LoadIcon(kApp, MAKEINTRESOURCE(100)), icon);
    EXPECT_EQ(LoadIcon(kApp, "#101"), 0);  // its bytes stop short of the mask
    EXPECT_EQ(LoadIcon(kApp, "Sheet"), 0);
    EXPECT_EQ(LoadIcon(0x1234, MAKEINTRESOURCE(100)), 0);
}

TEST_F(KernelResources, SystemIconsAreDistinctOpaqueShapesOnATransparentGround) {
    LPCSTR names[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    std::vector<HICON> seen;
    for (LPCSTR name : names) {
        HICON icon = LoadIcon(0, name);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(LoadIcon(0, name), icon);
        for (HICON other : seen) EXPECT_NE(other, icon);
        seen.push_back(icon);
        const plat::gdi::IconImage* image = plat::gdi::GetIconImage(icon);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, 32);
        ASSERT_EQ(image->height, 32);
        EXPECT_EQ(image->mask[0], 1);             // the corner shows the screen
        EXPECT_EQ(image->mask[16 * 32 + 16], 0);  // the centre is drawn
        for (size_t i = 0; i < image->mask.size(); ++i) {
            if (image->mask[i]) {
                ASSERT_EQ(image->color[i], 0u) << "transparent pixels must be black";
            }
        }
    }
    auto count = [](HICON icon, uint32_t rgb) {
        const auto& c = plat::gdi::GetIconImage(icon)->color;
        return std::count(c.begin(), c.end(), rgb);
    };
    EXPECT_GT(count(seen[1], 0xFF0000), 200);  // the stop sign is red
    EXPECT_GT(count(seen[1], 0xFFFFFF), 50);   // with a white cross
    EXPECT_GT(count(seen[3], 0xFFFF00), 200);  // the warning is yellow
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(100)), 0);
    EXPECT_EQ(LoadIcon(kApp, IDI_HAND), 0);  // the module has no such icon
}

TEST_F(KernelResources, SystemCursorsAreTheirOwnObjects) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR beam = LoadCursor(0, IDC_IBEAM);
    ASSERT_NE(arrow, 0);
    ASSERT_NE(beam, 0);
    EXPECT_NE(arrow, beam);
    // IDC_ARROW and IDI_APPLICATION share a number but are different images.
    EXPECT_NE(arrow, LoadIcon(0, IDI_APPLICATION));
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
    EXPECT_EQ(plat::gdi::GetIconImage(arrow)->mask[0], 0);  // the tip is the hot spot
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadCursor(kApp, IDC_ARROW), 0);
}

TEST_F(KernelResources, LoadBitmapMakesADeviceBitmapOfAWholeDib) {
    HBITMAP bitmap = LoadBitmap(kApp, "tiny");
    EXPECT_NE(bitmap, 0);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LoadBitmap(kApp, "Short"), 0);  // pixels cut short
    EXPECT_EQ(LoadBitmap(kApp, "Sheet"), 0);  // too small for a header
    EXPECT_EQ(LoadBitmap(kApp, "Missing"), 0);
    EXPECT_EQ(LoadBitmap(0x1234, "Tiny"), 0);
}

TEST_F(KernelResources, DialogTemplatesAreFoundByNumber) {
    const plat::DialogTemplate* dialog = plat::FindDialogTemplate(kApp, MAKEINTRESOURCE(2001));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, 2001);
    EXPECT_EQ(plat::FindDialogTemplate(kApp, "#2001"), dialog);
    EXPECT_EQ(plat::FindDialogTemplate(kApp, MAKEINTRESOURCE(2002)), nullptr);
    EXPECT_EQ(plat::FindDialogTemplate(kApp, "Marivelle"), nullptr);
    EXPECT_EQ(plat::FindDialogTemplate(0x1234, MAKEINTRESOURCE(2001)), nullptr);
}

TEST_F(KernelResources, ResetReleasesEverythingTheKernelMade) {
    LoadResource(kApp, FindResource(kApp, "Sheet", RT_BITMAP));
    plat::kernel::ResetForTests();
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), 0u);
}

// The icons are made from the module's resources, so a change of module makes them stale:
// the next load destroys them and makes its own afresh.
TEST_F(KernelResources, IconsOfAModuleThatWasReplacedAreDestroyedAtTheNextLoad) {
    HICON old = LoadIcon(kApp, MAKEINTRESOURCE(100));
    ASSERT_NE(LoadIcon(0, IDI_HAND), 0);
    size_t made = plat::gdi::LiveIconCount();
    plat::kernel::UseModuleResources(&fixture_.module);
    HICON fresh = LoadIcon(kApp, MAKEINTRESOURCE(100));
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(plat::gdi::LiveIconCount(), made - 1);
    EXPECT_TRUE(plat::gdi::GetIconImage(old) == nullptr || old == fresh);
}

}  // namespace
