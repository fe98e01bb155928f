// Loading FreeType and fontconfig by their run-time names, the ones their Debian packages
// (libfreetype6, libfontconfig1) install and the program was built against.
#include "platform/gdi/font_calls.h"

#include <dlfcn.h>

#include <cstdio>

namespace plat::text {

namespace {

// The library handles are not closed on any path, because the returned table points into their
// code.
const FontCalls* Load() {
    static FontCalls calls;
    void* freetype = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    // Tried only once FreeType is in, so a single null check covers both libraries and dlerror
    // still describes the one that failed.
    void* fontconfig = freetype ? dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!fontconfig) {
        std::fprintf(stderr, "marivelle: cannot load the font libraries (%s); text will not be drawn\n", dlerror());
        return nullptr;
    }
    // Keeps just the first name not found, though the lookups go on to the end.
    const char* missing = nullptr;
#define MARIVELLE_LOAD_CALL(library, name)                                           \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, #name)); \
    if (!calls.name && !missing) missing = #name;
#define MARIVELLE_LOAD_FREETYPE(name) MARIVELLE_LOAD_CALL(freetype, name)
#define MARIVELLE_LOAD_FONTCONFIG(name) MARIVELLE_LOAD_CALL(fontconfig, name)
    MARIVELLE_FREETYPE_CALLS(MARIVELLE_LOAD_FREETYPE)
    MARIVELLE_FONTCONFIG_CALLS(MARIVELLE_LOAD_FONTCONFIG)
#undef MARIVELLE_LOAD_FONTCONFIG
#undef MARIVELLE_LOAD_FREETYPE
#undef MARIVELLE_LOAD_CALL
    if (missing) {
        std::fprintf(stderr, "marivelle: the font libraries lack %s; text will not be drawn\n", missing);
        return nullptr;
    }
    return &calls;
}

}  // namespace

const FontCalls* Fonts() {
    // The static runs Load once and keeps its result, null included: a failure is reported a
    // single time and loading is not tried again.
    static const FontCalls* const calls = Load();
    return calls;
}

}  // namespace plat::text
