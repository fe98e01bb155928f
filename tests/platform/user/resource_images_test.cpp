// LoadIcon, LoadCursor and LoadBitmap against a small module of the tests' own: icons decoded
// and cached, made afresh for a new module; the system's icons and cursors; whole DIBs only.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/win16.h"
#include "tests/platform/kernel/module_fixture.h"

namespace {

constexpr HINSTANCE kApp = module_fixture::kApp;

class ResourceImages : public module_fixture::ModuleTest {};

TEST_F(ResourceImages, ModuleIconIsDecodedTopDownWithItsMask) {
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

TEST_F(ResourceImages, EachIconIsMadeOnceWhicheverWayItIsNamed) {
    HICON icon = LoadIcon(kApp, MAKEINTRESOURCE(100));
    EXPECT_EQ(LoadIcon(kApp, "#100"), icon);
    EXPECT_EQ(LoadIcon(kApp, MAKEINTRESOURCE(100)), icon);
    EXPECT_EQ(LoadIcon(kApp, "#101"), 0);  // its bytes stop short of the mask
    EXPECT_EQ(LoadIcon(kApp, "Sheet"), 0);
    EXPECT_EQ(LoadIcon(0x1234, MAKEINTRESOURCE(100)), 0);
}

TEST_F(ResourceImages, SystemIconsAreDistinctOpaqueShapesOnATransparentGround) {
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

TEST_F(ResourceImages, SystemCursorsAreTheirOwnObjects) {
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

TEST_F(ResourceImages, LoadBitmapMakesADeviceBitmapOfAWholeDib) {
    HBITMAP bitmap = LoadBitmap(kApp, "tiny");
    EXPECT_NE(bitmap, 0);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LoadBitmap(kApp, "Short"), 0);  // pixels cut short
    EXPECT_EQ(LoadBitmap(kApp, "Sheet"), 0);  // too small for a header
    EXPECT_EQ(LoadBitmap(kApp, "Missing"), 0);
    EXPECT_EQ(LoadBitmap(0x1234, "Tiny"), 0);
}

// The icons are made from the module's resources, so a change of module makes them stale:
// the next load destroys them and makes its own afresh.
TEST_F(ResourceImages, IconsOfAModuleThatWasReplacedAreDestroyedAtTheNextLoad) {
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
