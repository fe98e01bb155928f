// The protected saver's hold on an X desk, through an X connection of its own beside SDL's.
// Grabs belong to a connection, not to a window: SDL lets go of its own connection's grabs
// whenever it sees the focus move, and the server ends a grab whose window stops being
// viewable. So the keyboard and pointer are grabbed on the root window, by this connection,
// and every key and pointer event of the saver arrives here and is turned into the
// platform's events. The same connection keeps the saver window mapped, at the desktop's
// size, on the root window and on top, and covers every other X screen of the display.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend/backend.h"

struct SDL_Window;

namespace plat::x11 {

class SaverDesk {
public:
    // Null when the window is not an X window (Wayland, say) or no second connection opens.
    static std::unique_ptr<SaverDesk> Attach(SDL_Window* window);
    ~SaverDesk();
    SaverDesk(const SaverDesk&) = delete;
    SaverDesk& operator=(const SaverDesk&) = delete;

    // Notes the keys down now, covers the other screens, maps and raises the saver window,
    // takes both grabs and reports where the pointer is (a motion of no distance).
    void Take();
    // The next input event of the desk (keys, text, buttons, motion; positions on the
    // default screen's root window, in display pixels), after answering whatever else the
    // server reported: the saver window unmapped, moved, resized, reparented or covered.
    bool Next(Event& out);
    // Waits up to `ms` until this connection or SDL's has something to read. False when the
    // wait ran out with nothing queued or sent on either: there is nothing to read then.
    bool Wait(uint64_t ms);
    // True when neither connection has anything queued or sent, and no input is waiting:
    // one poll of both, where reading them costs several system calls each.
    bool Quiet();
    // The part of Quiet that needs no system call: nothing read and left waiting, and no
    // request made on either connection since the last ReadingBoth.
    bool NothingQueued();
    // Said just before both connections are read in full (this one through Next, SDL's by
    // pumping it).
    void ReadingBoth();
    // Whether a wait or Quiet found SDL's socket readable since the last call.
    bool TakeSdlSpoke();
    // A cheap check that both grabs are still held, taken again when they are not (another
    // client held one when the saver started, say). Does work at most every `kCheckMs`.
    void Keep(uint64_t nowMs);
    uint64_t NextCheckMs() const;
    // True when the default screen's root window changed size since the last call.
    bool TakeScreenChange();

    // The pointer, while grabbed: blank unless shown (for the prompt).
    void ShowPointer(bool visible);
    bool QueryPointer(int& x, int& y);
    void WarpPointer(int x, int y);
    // The colour (0xRRGGBB) the other screens' covers show.
    void PaintCovers(uint32_t rgb);
    // Forgets a dead key or Compose sequence half typed.
    void DropComposeSequence();

    static constexpr uint64_t kCheckMs = 1000, kRetryMs = 10;

private:
    SaverDesk() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::x11
