// The screen changing size under the program (a monitor added or removed): a window that
// covered the whole screen covers the whole new one, and everything is composed again.

#include "platform/user/user_internal.h"

namespace plat::user {

void FollowScreenSize(int oldWidth, int oldHeight) {
    Backend& b = Display();
    const IRect old{0, 0, oldWidth, oldHeight};
    std::vector<HWND> covering;
    for (HWND h : State().zorder)
        if (Window* w = Get(h); w && w->rect == old) covering.push_back(h);
    for (HWND h : covering)
        MoveWindow(h, 0, 0, static_cast<int16_t>(b.ScreenWidth()), static_cast<int16_t>(b.ScreenHeight()), TRUE);
    Damage({0, 0, b.ScreenWidth(), b.ScreenHeight()});
}

}  // namespace plat::user
