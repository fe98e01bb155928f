// The headless display: its virtual clock, the order scripted input comes out in, the
// pointer, and what it records of the program's presenting.

#include "platform/backend/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/lent_pixels.h"

namespace plat {
namespace {

Event At(uint64_t t, EventType type, int x = 0, int y = 0) {
    Event e;
    e.type = type;
    e.timeMs = t;
    e.x = x;
    e.y = y;
    return e;
}

Event Key(uint64_t t, uint16_t vk) {
    Event e = At(t, EventType::KeyDown);
    e.vk = vk;
    return e;
}

TEST(HeadlessClock, WaitJumpsToTheDeadlineOrToTheNextEventWhicheverIsFirst) {
    HeadlessBackend b;
    Event e;
    EXPECT_EQ(b.NowMs(), 0u);
    EXPECT_FALSE(b.WaitEvent(e, 600000));  // ten minutes, in no real time
    EXPECT_EQ(b.NowMs(), 600000u);

    b.Script(Key(600250, 'A'));
    EXPECT_FALSE(b.WaitEvent(e, 600100));  // the event lies beyond this deadline
    EXPECT_EQ(b.NowMs(), 600100u);
    ASSERT_TRUE(b.WaitEvent(e, 601000));  // and before this one
    EXPECT_EQ(e.vk, 'A');
    EXPECT_EQ(e.timeMs, 600250u);
    EXPECT_EQ(b.NowMs(), 600250u);

    // A deadline already behind the clock neither moves it back nor hides input due now.
    b.Script(Key(600250, 'B'));
    ASSERT_TRUE(b.WaitEvent(e, 10));
    EXPECT_EQ(e.vk, 'B');
    EXPECT_FALSE(b.WaitEvent(e, 10));
    EXPECT_EQ(b.NowMs(), 600250u);
}

TEST(HeadlessClock, PollTakesOnlyWhatIsDueAndAdvanceMakesItDue) {
    HeadlessBackend b;
    b.Script(Key(50, 'A'));
    Event e;
    EXPECT_FALSE(b.PollEvent(e));
    b.Advance(49);
    EXPECT_FALSE(b.PollEvent(e));
    b.Advance(1);
    ASSERT_TRUE(b.PollEvent(e));
    EXPECT_EQ(e.vk, 'A');
    EXPECT_EQ(b.NowMs(), 50u);
}

TEST(HeadlessScript, EventsComeOutInTimeOrderAndEqualTimesInScriptOrder) {
    HeadlessBackend b;
    b.Script(Key(30, 'D'));
    b.Script(Key(10, 'A'));
    b.Script(Key(20, 'C'));
    b.Script(Key(10, 'B'));
    std::string order;
    std::vector<uint64_t> times;
    Event e;
    while (b.WaitEvent(e, 1000)) {
        order += static_cast<char>(e.vk);
        times.push_back(e.timeMs);
    }
    EXPECT_EQ(order, "ABCD");
    EXPECT_EQ(times, (std::vector<uint64_t>{10, 10, 20, 30}));
    EXPECT_EQ(b.NowMs(), 1000u);
}

TEST(HeadlessScript, AnEventScriptedInThePastComesAtOnceAtTheCurrentTime) {
    HeadlessBackend b;
    b.Advance(500);
    b.Script(Key(600, 'L'));  // later, scripted first
    b.Script(Key(100, 'P'));  // in the past
    Event e;
    ASSERT_TRUE(b.PollEvent(e));
    EXPECT_EQ(e.vk, 'P');
    EXPECT_EQ(e.timeMs, 500u);
    EXPECT_FALSE(b.PollEvent(e));
    ASSERT_TRUE(b.WaitEvent(e, UINT64_MAX));
    EXPECT_EQ(e.vk, 'L');
}

TEST(HeadlessPointer, FollowsInputOnlyWhenItIsDelivered) {
    HeadlessBackend b(640, 480);
    int x, y;
    b.GetPointer(x, y);
    EXPECT_EQ(x, 320);  // starts in the middle, as an X server does
    EXPECT_EQ(y, 240);
    b.Script(At(10, EventType::MouseMove, 5, 6));
    b.Script(At(20, EventType::ButtonDown, 7, 8));
    b.GetPointer(x, y);
    EXPECT_EQ(x, 320);
    Event e;
    ASSERT_TRUE(b.WaitEvent(e, 15));
    b.GetPointer(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    ASSERT_TRUE(b.WaitEvent(e, 25));
    b.GetPointer(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(HeadlessPointer, WarpStaysOnTheScreenAndComesBackAsMotion) {
    struct Case {
        int x, y, wantX, wantY;
    };
    const Case cases[] = {
        {100, 200, 100, 200}, {640, 480, 639, 479}, {-1, -7, 0, 0}, {639, 500, 639, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        HeadlessBackend b(640, 480);
        b.Advance(70);
        b.WarpPointer(c.x, c.y);
        int x, y;
        b.GetPointer(x, y);  // read back at once, before any event is taken
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
        Event e;
        ASSERT_TRUE(b.PollEvent(e));
        EXPECT_EQ(e.type, EventType::MouseMove);
        EXPECT_EQ(e.x, c.wantX);
        EXPECT_EQ(e.y, c.wantY);
        EXPECT_EQ(e.timeMs, 70u);
    }
    HeadlessBackend quiet;
    quiet.SetWarpReportsMotion(false);
    quiet.WarpPointer(3, 4);
    Event e;
    EXPECT_FALSE(quiet.PollEvent(e));
    int x, y;
    quiet.GetPointer(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST(HeadlessIdle, AnEndlessWaitOnAnEmptyScriptEndsInTerminate) {
    HeadlessBackend none;
    Event e;
    ASSERT_TRUE(none.WaitEvent(e, UINT64_MAX));
    EXPECT_EQ(e.type, EventType::Terminate);

    // A handler that scripts input keeps the run going; its events come at their times.
    HeadlessBackend b;
    int calls = 0;
    b.SetIdleHandler([&calls](HeadlessBackend& hb) {
        if (++calls > 2) return false;
        hb.Script(Key(hb.NowMs() + 100, static_cast<uint16_t>('0' + calls)));
        return true;
    });
    std::string keys;
    while (b.WaitEvent(e, UINT64_MAX) && e.type != EventType::Terminate) keys += static_cast<char>(e.vk);
    EXPECT_EQ(keys, "12");
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(b.NowMs(), 200u);

    // Carrying on without scripting anything would wait for ever: that ends the run too.
    HeadlessBackend idle;
    idle.SetIdleHandler([](HeadlessBackend&) { return true; });
    ASSERT_TRUE(idle.WaitEvent(e, UINT64_MAX));
    EXPECT_EQ(e.type, EventType::Terminate);
}

TEST(HeadlessPresent, RecordsTheDamagedRectanglesUntilReset) {
    HeadlessBackend b;
    int seen = 0;
    b.SetPresentHandler([&seen](HeadlessBackend& hb) { seen = hb.PresentCount(); });
    const IRect first[] = {{10, 10, 20, 20}, {100, 5, 110, 8}};
    const IRect second[] = {{0, 50, 4, 60}};
    b.Present(first, 2);
    b.Present(second, 1);
    EXPECT_EQ(b.PresentCount(), 2);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(b.LastPresented(), (std::vector<IRect>{{0, 50, 4, 60}}));
    EXPECT_EQ(b.PresentedUnion(), (IRect{0, 5, 110, 60}));
    b.ResetPresented();
    EXPECT_EQ(b.PresentCount(), 0);
    EXPECT_TRUE(b.PresentedUnion().Empty());
    b.Present(nullptr, 0);
    EXPECT_EQ(b.PresentCount(), 1);
    EXPECT_TRUE(b.LastPresented().empty());
}

TEST(HeadlessScreen, StartsBlackAtTheRequestedSize) {
    HeadlessBackend b(320, 200);
    EXPECT_EQ(b.ScreenWidth(), 320);
    EXPECT_EQ(b.ScreenHeight(), 200);
    EXPECT_EQ(b.Screen().At(0, 0), 0u);
    EXPECT_EQ(b.Screen().At(319, 199), 0u);
    EXPECT_TRUE(b.PointerVisible());
    b.SetPointerVisible(false);
    EXPECT_FALSE(b.PointerVisible());
    b.Beep();
    b.Beep();
    EXPECT_EQ(b.BeepCount(), 2);
}

// The guard the frame tests rely on is real: after a present the shared screen takes a write
// only once the gate has announced it, and keeps its picture when sharing ends.
TEST(HeadlessScreen, ASharedScreenFaultsOnAWriteNobodyAnnouncedAfterAPresent) {
    HeadlessBackend b(64, 48);
    b.Screen().Fill(b.Screen().Bounds(), 0x123456);
    b.SetSharedScreen(true);
    Surface& screen = b.Screen();
    ASSERT_TRUE(screen.Borrowed());
    EXPECT_EQ(screen.At(63, 47), 0x123456u);
    const IRect all = screen.Bounds();
    b.Present(&all, 1);
    EXPECT_EQ(screen.At(5, 5), 0x123456u);  // reading needs no word
    EXPECT_DEATH(screen.Row(5)[5] = 1, "");
    BringUpToDate(screen, {5, 5, 6, 6});
    screen.Row(5)[5] = 1;
    b.Present(&all, 1);
    WillOverwrite(screen, all);
    screen.Fill(all, 0x00FF00);
    b.SetSharedScreen(false);
    EXPECT_FALSE(b.Screen().Borrowed());
    EXPECT_EQ(b.Screen().At(5, 5), 0x00FF00u);
}

}  // namespace
}  // namespace plat
