// The screen changing size under the program (a monitor added or removed, or its scale
// changed): a window that covered the whole screen covers the whole new one, a window the
// new screen no longer shows whole comes back onto it, and everything is composed again.

#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::user {

void FollowScreenSize(int oldWidth, int oldHeight) {
    Backend& b = Display();
    const IRect old{0, 0, oldWidth, oldHeight};
    std::vector<HWND> covering, others;
    for (HWND h : State().zorder) {
        if (Window* w = Get(h)) (w->rect == old ? covering : others).push_back(h);
    }
    for (HWND h : covering)
        MoveWindow(h, 0, 0, static_cast<int16_t>(b.ScreenWidth()), static_cast<int16_t>(b.ScreenHeight()), TRUE);
    // A prompt left past the new edge, or on a monitor that went, could not be read or
    // reached; it keeps its size and moves as little as it must.
    // A window as large as the screen (one that covered an earlier size, when changes come
    // in a row) is not shoved aside by a monitor's edge.
    const IRect now{0, 0, b.ScreenWidth(), b.ScreenHeight()};
    auto spans = [](const IRect& r, const IRect& screen) { return r.Intersect(screen) == screen; };
    for (HWND h : others) {
        Window* w = Get(h);
        if (!w || !(w->style & WS_VISIBLE) || spans(w->rect, now) || spans(w->rect, old)) continue;
        const IRect placed = dialogs::KeepOnScreen(w->rect);
        if (placed.left != w->rect.left || placed.top != w->rect.top)
            MoveWindow(h, static_cast<int16_t>(placed.left), static_cast<int16_t>(placed.top),
                       static_cast<int16_t>(w->rect.Width()), static_cast<int16_t>(w->rect.Height()), TRUE);
    }
    Damage({0, 0, b.ScreenWidth(), b.ScreenHeight()});
}

}  // namespace plat::user
