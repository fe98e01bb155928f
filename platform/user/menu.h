// Menus: the system menu of captioned windows, kept as data the popup draws from.
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace plat::user {

struct MenuItem {
    UINT id = 0;  // 0 for a separator
    std::string text;
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_SEPARATOR
};

struct Menu {
    std::vector<MenuItem> items;
};

Menu* GetMenuObject(HMENU menu);
size_t LiveMenuCount();

}  // namespace plat::user
