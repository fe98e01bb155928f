// Dead keys and Compose sequences: the key symbols of presses turned into the text a
// sequence makes, by the tables of the user's locale (and their ~/.XCompose), as other
// programs of the desktop read them. Needs no input-method daemon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::keys {

class Composer {
public:
    // The table of `locale` (nullptr: the locale of the environment, LC_ALL, LC_CTYPE, then
    // LANG), compiled at the first key. Without a table every key types its own text.
    explicit Composer(const char* locale = nullptr);
    ~Composer();
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    enum class Result {
        Pass,      // no sequence: the key types what it types alone
        Held,      // a sequence goes on or was given up: no text
        Composed,  // the sequence is complete: `out` holds its text
    };
    // Feeds the symbol of a key press, modifiers applied. For Composed, `out` gets the UTF-8
    // text, at most `size` - 1 bytes, NUL-terminated; a sequence whose text is a control
    // character or would not fit counts as given up.
    Result Feed(uint32_t symbol, char* out, size_t size);
    // Forgets a sequence half typed.
    void Reset();

    bool HasTable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The compose locale for a locale name from the environment: its language and territory in
// UTF-8, since the platform's text is UTF-8 whatever the locale's own character set.
// "C", "POSIX" and empty names give "C.UTF-8".
const char* ComposeLocaleFor(const char* locale, char* out, size_t size);

}  // namespace plat::keys
