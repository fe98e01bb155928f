// The module's resources, as the module (resources/) supplies them: binary resources by
// type and name, the string table and the dialog templates, all compiled-in data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win16.h"

namespace plat {

struct ResourceData {
    LPCSTR type;  // MAKEINTRESOURCE(n) or a name
    LPCSTR name;  // MAKEINTRESOURCE(n) or a name, matched without regard to case
    const uint8_t* data;
    uint32_t size;
};

struct StringEntry {
    uint16_t id;
    const char* text;
};

struct DialogItem {
    int16_t id;
    const char* className;  // "button", "static", "edit", "scrollbar" or a registered class
    uint32_t style;
    int16_t x, y, cx, cy;  // dialog units
    const char* text;      // for SS_ICON statics a resource name or "#100"
};

struct DialogTemplate {
    uint16_t id;
    uint32_t style;
    int16_t x, y, cx, cy;  // dialog units
    const char* caption;
    int16_t pointSize;
    const char* faceName;
    const DialogItem* items;
    uint16_t itemCount;
};

struct ModuleResources {
    const char* description;
    const ResourceData* resources;
    size_t resourceCount;
    const StringEntry* strings;
    size_t stringCount;
    const DialogTemplate* dialogs;
    size_t dialogCount;
};

// Defined by the module that is linked in.
extern const ModuleResources g_ModuleResources;

// The module's dialog template, or null.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);

}  // namespace plat
