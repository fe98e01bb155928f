// Compose sequences through xkbcommon's compose tables, which read the same Compose files
// as Xlib's own input method.

#include "platform/backend/key_compose.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::keys {

const char* ComposeLocaleFor(const char* locale, char* out, size_t size) {
    if (size == 0) return out;
    size_t n = locale ? std::strcspn(locale, ".@") : 0;
    if (n == 0 || (n == 1 && locale[0] == 'C') || (n == 5 && std::strncmp(locale, "POSIX", 5) == 0)) {
        std::snprintf(out, size, "C.UTF-8");
        return out;
    }
    // A modifier such as "@euro" names no other table for UTF-8.
    std::snprintf(out, size, "%.*s.UTF-8", static_cast<int>(n), locale);
    return out;
}

struct Composer::Impl {
    char locale[64] = {};
    bool built = false;
    xkb_context* context = nullptr;
    xkb_compose_table* table = nullptr;
    xkb_compose_state* state = nullptr;

    // The table is compiled when a key first asks for it: it takes a few hundred kilobytes,
    // and a saver that ends at its first key never needs it.
    void Build();

    ~Impl() {
        if (state) xkb_compose_state_unref(state);
        if (table) xkb_compose_table_unref(table);
        if (context) xkb_context_unref(context);
    }
};

namespace {

const char* EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

}  // namespace

void Composer::Impl::Build() {
    if (built) return;
    built = true;
    context = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) return;
    // A locale with no table of its own is no error worth a line on every start.
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
    table = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    // A language with no table of its own still gets the common one.
    if (!table && std::strcmp(locale, "C.UTF-8") != 0)
        table = xkb_compose_table_new_from_locale(context, "C.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table) state = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
}

Composer::Composer(const char* locale) : impl_(std::make_unique<Impl>()) {
    ComposeLocaleFor(locale ? locale : EnvironmentLocale(), impl_->locale, sizeof impl_->locale);
}

Composer::~Composer() = default;

bool Composer::HasTable() const {
    impl_->Build();
    return impl_->state != nullptr;
}

void Composer::Reset() {
    if (impl_->state) xkb_compose_state_reset(impl_->state);
}

Composer::Result Composer::Feed(uint32_t symbol, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    if (symbol != 0) impl_->Build();
    xkb_compose_state* state = impl_->state;
    if (!state || symbol == 0) return Result::Pass;
    // Modifier keys and the like leave a sequence as it was.
    if (xkb_compose_state_feed(state, symbol) == XKB_COMPOSE_FEED_IGNORED) {
        return xkb_compose_state_get_status(state) == XKB_COMPOSE_COMPOSING ? Result::Held : Result::Pass;
    }
    switch (xkb_compose_state_get_status(state)) {
    case XKB_COMPOSE_NOTHING: return Result::Pass;
    case XKB_COMPOSE_COMPOSING: return Result::Held;
    case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(state); return Result::Held;
    case XKB_COMPOSE_COMPOSED: {
        char text[64];
        int n = xkb_compose_state_get_utf8(state, text, sizeof text);
        xkb_compose_state_reset(state);
        // A sequence that makes a control character, or more than fits, types nothing.
        auto first = static_cast<unsigned char>(text[0]);
        if (n <= 0 || static_cast<size_t>(n) >= size || first < 0x20 || first == 0x7F) return Result::Held;
        std::memcpy(out, text, static_cast<size_t>(n) + 1);
        return Result::Composed;
    }
    }
    return Result::Pass;
}

}  // namespace plat::keys
