// What a top-level window with a native window of its own tells the desktop about itself:
// its caption as the title, the window it belongs to and whether it blocks that one, the
// program's icon and where its caption is; and taking over moves the desktop made.

#include "platform/kernel/codepage.h"
#include "platform/kernel/resources.h"
#include "platform/user/icon_images.h"
#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

constexpr uint16_t kProgramIcon = 100;

// Icon 100 of the module with its mask as alpha, decoded once; empty when the module has none.
const Surface& ProgramIcon() {
    static Surface icon = [] {
        Surface s;
        gdi::IconImage image;
        const ResourceData* r = kernel::FindModuleResource(MAKEINTRESOURCE(kProgramIcon), RT_ICON);
        if (!r || !DecodeIconResource(r->data, r->size, image)) return s;
        s.Resize(image.width, image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                size_t i = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
                s.Row(y)[x] = image.mask[i] ? 0u : (0xFF000000u | (image.color[i] & 0x00FFFFFFu));
            }
        return s;
    }();
    return icon;
}

}  // namespace

WindowRole RoleOf(const Window& w) {
    WindowRole role;
    AnsiToUtf8(w.text.c_str(), role.title);
    if (Window* o = Get(w.owner)) {
        role.owner = o->native;
        // A modal dialog disables its owner before it shows, and enables it before it goes.
        role.modal = (o->style & WS_DISABLED) != 0;
    }
    if (ProgramIcon().Width() > 0) role.icon = &ProgramIcon();
    role.caption = CaptionDragArea(w);
    return role;
}

void DescribeNative(HWND hwnd) {
    if (Window* w = Get(hwnd); w && w->native) Display().DescribeWindow(w->native, RoleOf(*w));
}

void DescribeOwnedNatives(HWND owner) {
    std::vector<HWND> owned;
    State().windows.ForEach([&](HWND h, const Window& w) {
        if (w.owner == owner && w.native) owned.push_back(h);
    });
    for (HWND h : owned) DescribeNative(h);
}

void FollowDesktopMove(HWND hwnd, int x, int y) {
    Window* w = Get(hwnd);
    if (!w || (w->rect.left == x && w->rect.top == y)) return;
    MoveWindow(hwnd, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w->rect.Width()),
               static_cast<int16_t>(w->rect.Height()), FALSE);
}

}  // namespace plat::user
