// The live count of every handle table the platform keeps, taken at once, so that a test
// can prove that a saver run or a dialog gave back everything it took.
#pragma once

#include <ostream>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"

struct LiveCounts {
    size_t windows, timers, hooks, classes, menus;
    size_t gdiObjects, dcs, icons;
    size_t globalBlocks, localBlocks, procInstances, loadedResources;

    static LiveCounts Now() {
        return {plat::user::LiveWindowCount(),  plat::user::LiveTimerCount(),   plat::user::LiveHookCount(),
                plat::user::LiveClassCount(),   plat::user::LiveMenuCount(),    plat::gdi::LiveObjectCount(),
                plat::gdi::LiveDCCount(),       plat::gdi::LiveIconCount(),     plat::kernel::LiveGlobalBlocks(),
                plat::kernel::LiveLocalBlocks(), plat::kernel::LiveProcInstances(), plat::kernel::LiveLoadedResources()};
    }
    bool operator==(const LiveCounts&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
    return out << "windows " << c.windows << ", timers " << c.timers << ", hooks " << c.hooks << ", classes "
               << c.classes << ", menus " << c.menus << ", GDI objects " << c.gdiObjects << ", DCs " << c.dcs
               << ", icons " << c.icons << ", global blocks " << c.globalBlocks << ", local blocks " << c.localBlocks
               << ", procedure instances " << c.procInstances << ", loaded resources " << c.loadedResources;
}
