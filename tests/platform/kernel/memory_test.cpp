// Global memory, the local heap and procedure instances: what callers rely on (zeroed
// blocks, handles that are near pointers, the segment part of a far pointer, refused stale
// handles, injected failures) and that every count returns to zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/local_heap.h"
#include "platform/win16.h"

namespace {

using plat::kernel::LocalHeap;

class KernelMemory : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearFaults();
        plat::kernel::ResetForTests();
    }
    void TearDown() override {
        plat::ClearFaults();
        plat::kernel::ResetForTests();
    }
};

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::all_of(b, b + n, [](uint8_t v) { return v == 0; });
}

// ---- global memory ---------------------------------------------------------------------

TEST_F(KernelMemory, GlobalZeroInitClearsTheBlockAndOnlyWhenAsked) {
    HGLOBAL zeroed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 552);
    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 552);
    ASSERT_NE(zeroed, 0);
    ASSERT_NE(plain, 0);
    EXPECT_EQ(GlobalSize(zeroed), 552u);
    EXPECT_TRUE(AllZero(GlobalLock(zeroed), 552));
    // Without the flag the bytes are not promised to be zero, and here they are not.
    EXPECT_FALSE(AllZero(GlobalLock(plain), 552));
    GlobalFree(zeroed);
    GlobalFree(plain);
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), 0u);
}

TEST_F(KernelMemory, GlobalLockCountsNest) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    void* first = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), first);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // unlocking an unlocked block changes nothing
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(KernelMemory, GlobalHandleOfFindsTheBlockAnyPointerLiesIn) {
    HGLOBAL a = GlobalAlloc(GHND, 100);
    HGLOBAL b = GlobalAlloc(GHND, 1);
    auto* pa = static_cast<uint8_t*>(GlobalLock(a));
    auto* pb = static_cast<uint8_t*>(GlobalLock(b));
    EXPECT_EQ(GlobalHandleOf(pa), a);
    EXPECT_EQ(GlobalHandleOf(pa + 57), a);
    EXPECT_EQ(GlobalHandleOf(pa + 99), a);
    EXPECT_EQ(GlobalHandleOf(pa + 100), 0);  // one past the end belongs to no block
    EXPECT_EQ(SELECTOROF(pb), b);
    int onTheStack = 0;
    EXPECT_EQ(GlobalHandleOf(&onTheStack), 0);
    EXPECT_EQ(GlobalHandleOf(nullptr), 0);

    // The old teardown idiom: unlock and free by the segment part of the pointer.
    GlobalUnlock(SELECTOROF(pa));
    EXPECT_EQ(GlobalFree(SELECTOROF(pa)), 0);
    EXPECT_EQ(GlobalHandleOf(pa + 57), 0);
    GlobalFree(b);
}

TEST_F(KernelMemory, StaleZeroAndForeignGlobalHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(h), 0);
    HLOCAL local = LocalAlloc(LPTR, 8);
    for (HGLOBAL bad : {h, HGLOBAL(0), HGLOBAL(local), HGLOBAL(0x7000), HGLOBAL(0xFFFF)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_FALSE(GlobalUnlock(bad));
        // GlobalFree answers a refusal with the handle itself; 0 is "nothing to do".
        EXPECT_EQ(GlobalFree(bad), bad);
    }
    LocalFree(local);
}

TEST_F(KernelMemory, GlobalAllocRefusesEmptyAndOversizedRequests) {
    EXPECT_EQ(GlobalAlloc(GHND, 0), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFFu), 0);
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), 0u);
}

TEST_F(KernelMemory, InjectedGlobalFailuresFailOnlyTheirCall) {
    plat::InjectFault(plat::Fault::GlobalAlloc, 1);
    EXPECT_EQ(GlobalAlloc(GHND, 552), 0);
    HGLOBAL h = GlobalAlloc(GHND, 552);
    ASSERT_NE(h, 0);

    plat::InjectFault(plat::Fault::GlobalLock, 1);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalFree(h);
    EXPECT_EQ(plat::kernel::LiveGlobalBlocks(), 0u);
}

// ---- the local heap --------------------------------------------------------------------

TEST_F(KernelMemory, FixedLocalHandleIsTheNearPointerOfItsBlock) {
    HLOCAL a = LocalAlloc(LPTR, 12);
    HLOCAL b = LocalAlloc(LMEM_ZEROINIT, 12);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    auto* pa = static_cast<uint8_t*>(LocalPointer(a));
    auto* pb = static_cast<uint8_t*>(LocalPointer(b));
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pa) % 4, 0u);
    EXPECT_EQ(a % 4, 0);
    // One arena: the distance between two blocks is the distance between their handles.
    EXPECT_EQ(pb - pa, static_cast<ptrdiff_t>(b) - static_cast<ptrdiff_t>(a));
    EXPECT_TRUE(AllZero(pa, 12));
    EXPECT_EQ(LocalLock(a), pa);
    EXPECT_EQ(LocalHandleOf(pa), a);
    EXPECT_EQ(LocalHandleOf(pa + 11), a);
    LocalFree(a);
    LocalFree(b);
}

// The dirty-rectangle list's way of using the heap: nodes that link by near pointer.
TEST_F(KernelMemory, NodesLinkedByNearPointersWalkAndFreeCleanly) {
    struct Node {
        uint16_t prev, next;
        RECT rect;
    };
    static_assert(sizeof(Node) == 12);
    uint16_t head = 0;
    for (int16_t i = 0; i < 100; ++i) {
        HLOCAL h = LocalAlloc(LMEM_ZEROINIT, sizeof(Node));
        ASSERT_NE(h, 0);
        auto* n = static_cast<Node*>(LocalPointer(h));
        n->rect = {i, i, static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
        n->next = head;
        if (head) static_cast<Node*>(LocalPointer(head))->prev = h;
        head = h;
    }
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), 100u);
    int16_t expected = 99;
    for (uint16_t h = head; h; h = static_cast<Node*>(LocalPointer(h))->next)
        EXPECT_EQ(static_cast<Node*>(LocalPointer(h))->rect.left, expected--);
    EXPECT_EQ(expected, -1);
    while (head) {
        uint16_t next = static_cast<Node*>(LocalPointer(head))->next;
        EXPECT_EQ(LocalFree(head), 0);
        head = next;
    }
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), 0u);
}

TEST_F(KernelMemory, MoveableLocalBlockIsReachedThroughLockOnly) {
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE, 1032);
    ASSERT_NE(h, 0);
    auto* p = static_cast<uint8_t*>(LocalLock(h));
    ASSERT_NE(p, nullptr);
    // Its handle is not an address, and no fixed block's handle can equal it.
    EXPECT_EQ(LocalPointer(h), nullptr);
    EXPECT_NE(h % 4, 0);
    EXPECT_EQ(LocalHandleOf(p + 1031), h);
    std::memset(p, 0x5A, 1032);
    EXPECT_FALSE(LocalUnlock(h));
    EXPECT_EQ(LocalFree(h), 0);
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), 0u);
}

TEST_F(KernelMemory, BadLocalHandlesAreRefused) {
    HLOCAL fixed = LocalAlloc(LPTR, 64);
    HLOCAL moveable = LocalAlloc(LHND, 64);
    HLOCAL freed = LocalAlloc(LPTR, 8);
    LocalFree(freed);
    const HLOCAL bad[] = {
        freed,
        HLOCAL(fixed + 4),     // a near pointer into the middle of a block
        HLOCAL(fixed + 1),     // not aligned
        HLOCAL(moveable - 2),  // the moveable block's address taken as a fixed handle
        HLOCAL(0xFFFC),
    };
    for (HLOCAL h : bad) {
        SCOPED_TRACE(h);
        EXPECT_EQ(LocalLock(h), nullptr);
        EXPECT_EQ(LocalPointer(h), nullptr);
        EXPECT_FALSE(LocalUnlock(h));
        EXPECT_EQ(LocalFree(h), h);
    }
    EXPECT_EQ(LocalFree(0), 0);
    EXPECT_EQ(LocalPointer(0), nullptr);
    EXPECT_EQ(LocalHandleOf(nullptr), 0);
    int outside = 0;
    EXPECT_EQ(LocalHandleOf(&outside), 0);
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), 2u);
}

TEST_F(KernelMemory, InjectedLocalFailureFailsOneAllocation) {
    plat::InjectFault(plat::Fault::LocalAlloc, 1, 1);
    HLOCAL first = LocalAlloc(LPTR, 12);
    EXPECT_NE(first, 0);
    EXPECT_EQ(LocalAlloc(LPTR, 12), 0);
    HLOCAL third = LocalAlloc(LPTR, 12);
    EXPECT_NE(third, 0);
    LocalFree(first);
    LocalFree(third);
    EXPECT_EQ(plat::kernel::LiveLocalBlocks(), 0u);
}

TEST(LocalHeap, FreedNeighboursMergeAndFirstFitReusesTheHole) {
    LocalHeap heap;
    uint16_t block[5];
    for (uint16_t& h : block) ASSERT_NE(h = heap.Allocate(100, false, false), 0);

    // c, then b: b's range merges with the free range after it.
    ASSERT_TRUE(heap.Free(block[2]));
    ASSERT_TRUE(heap.Free(block[1]));
    uint16_t bc = heap.Allocate(200, false, false);
    EXPECT_EQ(bc, block[1]);

    // Then a with bc freed after it: bc's range merges with the one before it.
    ASSERT_TRUE(heap.Free(block[0]));
    ASSERT_TRUE(heap.Free(bc));
    uint16_t abc = heap.Allocate(300, false, false);
    EXPECT_EQ(abc, block[0]);

    // A small request takes the first hole that fits: the one left by a, not the space after e.
    ASSERT_TRUE(heap.Free(abc));
    EXPECT_EQ(heap.Allocate(8, false, false), block[0]);
    ASSERT_TRUE(heap.Free(block[0]));

    // d freed between two free ranges joins both: one range spans the arena again.
    ASSERT_TRUE(heap.Free(block[4]));
    ASSERT_TRUE(heap.Free(block[3]));
    EXPECT_EQ(heap.LargestFreeRange(), LocalHeap::kMaxBlockBytes);
}

TEST(LocalHeap, FillingAndFreeingInAnyOrderLeavesOneRangeOfTheWholeArena) {
    LocalHeap heap;
    std::vector<uint16_t> blocks;
    std::mt19937 random(7);
    // Blocks of mixed sizes until the arena is full.
    for (;;) {
        uint16_t h = heap.Allocate(4u * (1 + random() % 40), random() % 2 == 0, false);
        if (!h) h = heap.Allocate(4, false, false);
        if (!h) break;
        blocks.push_back(h);
    }
    EXPECT_EQ(heap.FreeBytes(), 0u);
    EXPECT_EQ(heap.Allocate(1, false, false), 0);

    std::shuffle(blocks.begin(), blocks.end(), random);
    for (uint16_t h : blocks) ASSERT_TRUE(heap.Free(h));
    EXPECT_EQ(heap.LiveCount(), 0u);
    EXPECT_EQ(heap.LargestFreeRange(), LocalHeap::kMaxBlockBytes);
    uint16_t whole = heap.Allocate(LocalHeap::kMaxBlockBytes, false, true);
    EXPECT_EQ(whole, LocalHeap::kFirstOffset);
    EXPECT_EQ(heap.Allocate(LocalHeap::kMaxBlockBytes + 1, false, false), 0);
}

// Against a plain model of the arena, one flag per 4 bytes: every block lands at the lowest
// offset with room for it, across blocks that span many words of the heap's own map.
TEST(LocalHeap, EveryBlockTakesTheLowestRoomThatFits) {
    LocalHeap heap;
    constexpr uint32_t kUnits = LocalHeap::kArenaBytes / 4;
    std::vector<bool> taken(kUnits, false);
    std::fill(taken.begin(), taken.begin() + LocalHeap::kFirstOffset / 4, true);
    auto lowestFit = [&](uint32_t units) -> uint32_t {
        for (uint32_t p = 0, run = 0; p < kUnits; ++p) {
            run = taken[p] ? 0 : run + 1;
            if (run == units) return (p + 1 - units) * 4;
        }
        return 0;
    };
    std::vector<std::pair<uint16_t, uint32_t>> live;  // handle, offset
    std::mt19937 random(11);
    for (int step = 0; step < 4000; ++step) {
        if (live.empty() || random() % 3 != 0) {
            const uint32_t bytes = random() % 8 == 0 ? 1 + random() % 3000 : 1 + random() % 40;
            const bool moveable = random() % 4 == 0;
            const uint32_t units = (bytes + 3) / 4;
            const uint32_t expected = lowestFit(units);
            const uint16_t h = heap.Allocate(bytes, moveable, false);
            ASSERT_EQ(h == 0, expected == 0) << "step " << step;
            if (!h) continue;
            const uint32_t offset = moveable ? h - 2u : h;
            ASSERT_EQ(offset, expected) << "step " << step;
            ASSERT_EQ(heap.Size(h), bytes);
            std::fill(taken.begin() + offset / 4, taken.begin() + offset / 4 + units, true);
            live.emplace_back(h, offset);
        } else {
            const size_t k = random() % live.size();
            const auto [h, offset] = live[k];
            const uint32_t units = (heap.Size(h) + 3) / 4;
            ASSERT_TRUE(heap.Free(h));
            ASSERT_FALSE(heap.Free(h));
            std::fill(taken.begin() + offset / 4, taken.begin() + offset / 4 + units, false);
            live.erase(live.begin() + static_cast<ptrdiff_t>(k));
        }
        ASSERT_EQ(heap.LiveCount(), live.size());
    }
    uint32_t free = 0, longest = 0;
    for (uint32_t p = 0, run = 0; p < kUnits; ++p) {
        run = taken[p] ? 0 : run + 1;
        free += !taken[p];
        longest = std::max(longest, run);
    }
    EXPECT_EQ(heap.FreeBytes(), free * 4);
    EXPECT_EQ(heap.LargestFreeRange(), longest * 4);
}

// ---- procedure instances ---------------------------------------------------------------

int g_calls = 0;
void CountingProc() { ++g_calls; }
void OtherProc() {}

TEST_F(KernelMemory, ProcInstancesAreCallableAndCountedPerProcedure) {
    FARPROC a1 = MakeProcInstance(CountingProc, plat::ranges::kInstanceHandle);
    FARPROC a2 = MakeProcInstance(CountingProc, plat::ranges::kInstanceHandle);
    FARPROC b = MakeProcInstance(OtherProc, plat::ranges::kInstanceHandle);
    ASSERT_NE(a1, nullptr);
    g_calls = 0;
    a1();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(plat::kernel::LiveProcInstances(), 3u);
    EXPECT_EQ(plat::kernel::LiveProcInstances(CountingProc), 2u);

    FreeProcInstance(a1);
    FreeProcInstance(b);
    FreeProcInstance(b);  // one too many: ignored
    EXPECT_EQ(plat::kernel::LiveProcInstances(), 1u);
    FreeProcInstance(a2);
    EXPECT_EQ(plat::kernel::LiveProcInstances(), 0u);
}

TEST_F(KernelMemory, InjectedProcInstanceFailureGivesNullAndCountsNothing) {
    plat::InjectFault(plat::Fault::ProcInstance, 1);
    EXPECT_EQ(MakeProcInstance(CountingProc, plat::ranges::kInstanceHandle), nullptr);
    EXPECT_EQ(plat::kernel::LiveProcInstances(), 0u);
    EXPECT_EQ(MakeProcInstance(nullptr, plat::ranges::kInstanceHandle), nullptr);
}

TEST_F(KernelMemory, NoModuleExportsAnything) {
    EXPECT_EQ(GetProcAddress(0, "RegisterPenApp"), nullptr);
    EXPECT_EQ(GetProcAddress(plat::ranges::kInstanceHandle, "RegisterPenApp"), nullptr);
}

}  // namespace
