// System menus: a per-window copy of the default items that a program may grey out, and
// its revert.

#include "platform/user/menu.h"

#include <memory>

#include "platform/core/handle_ranges.h"
#include "platform/core/handle_table.h"
#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

HandleTable<Menu>& Menus() {
    static HandleTable<Menu> t(ranges::kMenuBase, ranges::kMenuCap);
    return t;
}

// Only what the platform does is offered: Move and Close. Windows here never change size
// or state, and no task list runs, so those items show greyed and cannot be chosen.
std::unique_ptr<Menu> DefaultSystemMenu(const Window& w) {
    auto m = std::make_unique<Menu>();
    bool dialogFrame = (w.style & DS_MODALFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME);
    if (!dialogFrame) m->items.push_back({SC_RESTORE, "&Restore", MF_GRAYED});
    m->items.push_back({SC_MOVE, "&Move", 0});
    m->items.push_back({SC_SIZE, "&Size", MF_GRAYED});
    if (!dialogFrame) {
        m->items.push_back({SC_MINIMIZE, "Mi&nimize", MF_GRAYED});
        m->items.push_back({SC_MAXIMIZE, "Ma&ximize", MF_GRAYED});
        m->items.push_back({0, "", MF_SEPARATOR});
    }
    m->items.push_back({SC_CLOSE, "&Close\tAlt+F4", 0});
    m->items.push_back({0, "", MF_SEPARATOR});
    m->items.push_back({SC_TASKLIST, "S&witch To...\tCtrl+Esc", MF_GRAYED});
    return m;
}

}  // namespace

Menu* GetMenuObject(HMENU menu) { return Menus().Get(menu); }
size_t LiveMenuCount() { return Menus().LiveCount(); }
void FreeMenu(HMENU menu) { Menus().Remove(menu); }

}  // namespace plat::user

using namespace plat::user;

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = Get(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert) {
        if (w->sysMenu) FreeMenu(w->sysMenu);
        w->sysMenu = 0;
        return 0;
    }
    if (!w->sysMenu) w->sysMenu = Menus().Add(DefaultSystemMenu(*w));
    return w->sysMenu;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    Menu* m = GetMenuObject(menu);
    if (!m) return -1;
    MenuItem* item = nullptr;
    if (flags & MF_BYPOSITION) {
        if (id < m->items.size()) item = &m->items[id];
    } else {
        for (MenuItem& i : m->items)
            if (i.id == id && !(i.flags & MF_SEPARATOR)) item = &i;
    }
    if (!item) return -1;
    BOOL previous = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}
