// Resources against a small module of the test's own: lookup by name in any case, by number
// and by "#n"; loading without copying, releasing by the segment part; injected failures;
// the string table cut to fit; dialog templates; the reset. The icons and bitmaps made from
// the same module are tested with the windowing layer (tests/platform/user/resource_images_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "platform/win16.h"
#include "tests/platform/kernel/module_fixture.h"

namespace {

constexpr HINSTANCE kApp = module_fixture::kApp;
using module_fixture::kBlob;
using module_fixture::kOther;

class KernelResources : public module_fixture::ModuleTest {
protected:
    // The bytes a name and type lead to through the three calls, or null.
    static const void* Locate(LPCSTR name, LPCSTR type) {
        HRSRC r = FindResource(kApp, name, type);
        HGLOBAL g = r ? LoadResource(kApp, r) : 0;
        return g ? LockResource(g) : nullptr;
    }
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

}  // namespace
