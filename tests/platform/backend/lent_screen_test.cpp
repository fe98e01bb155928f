// A screen lent from buffers the display may still be reading: moving on to another buffer
// before anything is drawn, and taking the screen back, write nothing to the one it leaves,
// and every buffer shown afterwards holds the whole picture.

#include "platform/backend/lent_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using plat::IRect;
using plat::LentBuffer;
using plat::LentScreen;
using plat::Surface;

constexpr int kWidth = 80, kHeight = 24;

struct Buffer {
    Surface memory;
    LentBuffer lent;
    Buffer() {
        memory.ResizeCleared(kWidth, kHeight);
        memory.Fill(memory.Bounds(), 0xDEAD);
        lent.pixels = memory.Pixels();
        lent.width = kWidth;
        lent.height = kHeight;
        lent.stride = memory.Stride();
        lent.stale.Reset(kWidth, kHeight, true);
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < kHeight; ++y) out.insert(out.end(), memory.Row(y), memory.Row(y) + kWidth);
        return out;
    }
};

std::vector<uint32_t> PixelsOf(const Surface& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.Row(y), s.Row(y) + s.Width());
    return out;
}

class LentScreenTest : public ::testing::Test {
protected:
    LentScreenTest() {
        screen.Resize(kWidth, kHeight);
        screen.Fill(screen.Bounds(), 1);
        picture.Resize(kWidth, kHeight);
        picture.Fill(picture.Bounds(), 1);
        for (auto& b : buffers) b = std::make_unique<Buffer>();
    }
    // Draws as the drawing layer does, through the gate, and marks the change on every
    // buffer but the screen's, as a display does when it is presented.
    void Draw(const IRect& r, uint32_t colour) {
        plat::BringUpToDate(screen, r);
        screen.Fill(r, colour);
        picture.Fill(r, colour);
        for (auto& b : buffers)
            if (&b->lent != lend.Target()) b->lent.stale.Add(r);
    }
    LentBuffer& Lent(int i) { return buffers[i]->lent; }

    Surface screen, picture;
    LentScreen lend{screen};
    std::unique_ptr<Buffer> buffers[3];
};

TEST_F(LentScreenTest, MovingOnBeforeDrawingLeavesTheBufferStillReadAlone) {
    lend.Lend(Lent(0));
    Draw({3, 2, 40, 9}, 2);
    EXPECT_EQ(&lend.Commit(Lent(1)), &Lent(0));
    EXPECT_EQ(buffers[0]->Pixels(), PixelsOf(picture));
    Draw({10, 10, 70, 20}, 3);
    EXPECT_EQ(&lend.Commit(Lent(0)), &Lent(1));  // back to the one the display may still read
    EXPECT_EQ(buffers[1]->Pixels(), PixelsOf(picture));

    const auto stillRead = buffers[0]->Pixels();
    lend.Retarget(Lent(2));
    Draw({0, 0, 5, 24}, 4);
    EXPECT_EQ(buffers[0]->Pixels(), stillRead) << "drawn into the buffer the display was reading";
    EXPECT_EQ(&lend.Commit(Lent(0)), &Lent(2));
    EXPECT_EQ(buffers[2]->Pixels(), PixelsOf(picture)) << "the buffer moved on to lacks part of the picture";

    // The one left behind still knows what it lacks when it is the screen again.
    Draw({60, 0, 80, 3}, 5);
    EXPECT_EQ(&lend.Commit(Lent(1)), &Lent(0));
    EXPECT_EQ(buffers[0]->Pixels(), PixelsOf(picture));
}

TEST_F(LentScreenTest, TakingTheScreenBackWritesNothingToTheBufferItWas) {
    lend.Lend(Lent(0));
    Draw({3, 2, 40, 9}, 2);
    lend.Commit(Lent(1));
    Draw({30, 5, 33, 6}, 3);
    lend.Commit(Lent(0));  // lacks the second change until it is drawn on
    const auto stillRead = buffers[0]->Pixels();
    lend.Reclaim();
    EXPECT_FALSE(screen.Borrowed());
    EXPECT_EQ(PixelsOf(screen), PixelsOf(picture));
    EXPECT_EQ(buffers[0]->Pixels(), stillRead);

    // Lent again later, a buffer takes the whole picture whatever it lacked.
    lend.Lend(Lent(0));
    EXPECT_EQ(buffers[0]->Pixels(), PixelsOf(picture));
}

}  // namespace
