// The module as a program hands it to the platform: its entry point, its reset and its
// resources (binary resources by type and name, the string table and the dialog templates,
// all compiled-in data).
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

// What a program hands the platform to run (see Boot): the module's entry point, the step
// that puts its process-wide state back to what a new process starts with, and its resources.
struct Module {
    int16_t (*entry)(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int16_t show) = nullptr;
    void (*reset)() = nullptr;
    const ModuleResources* resources = nullptr;
};

// The module's dialog template, or null.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);

}  // namespace plat
