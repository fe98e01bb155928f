// The old profile calls: thin wrappers over ProfileFile and the profile store, plus the
// overrides that tools use. Whatever is missing or cannot be read gives the default; a read
// that could not read its file says so through GetLastError.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/profile_store.h"
#include "platform/win16.h"

namespace plat::profile {
namespace {

struct Override {
    std::string section;
    std::string key;
    std::string value;
};

struct Overrides {
    std::mutex mutex;
    std::vector<Override> entries;
};

Overrides& TheOverrides() {
    static Overrides overrides;
    return overrides;
}

std::optional<std::string> FindOverride(std::string_view section, std::string_view key) {
    Overrides& o = TheOverrides();
    std::lock_guard<std::mutex> hold(o.mutex);
    for (const Override& entry : o.entries) {
        if (NamesEqual(entry.section, section) && NamesEqual(entry.key, key)) return entry.value;
    }
    return std::nullopt;
}

// The value, or nothing when it is missing; a file that could not be read sets the error.
std::optional<std::string> LookUp(LPCSTR section, LPCSTR key, LPCSTR file) {
    if (!section || !key) return std::nullopt;
    if (std::optional<std::string> forced = FindOverride(section, key)) return forced;
    if (!file) return std::nullopt;
    bool failed = false;
    std::string text = ReadProfileText(file, &failed);
    if (failed) SetLastError(ERROR_READ_FAULT);
    return ProfileFile(std::move(text)).Find(section, key);
}

// Runs a lookup as the old calls promise it: it cannot throw, and every way it fails is
// kept for GetLastError.
std::optional<std::string> SafeLookUp(LPCSTR section, LPCSTR key, LPCSTR file) {
    SetLastError(ERROR_SUCCESS);
    try {
        return LookUp(section, key, file);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        SetLastError(ERROR_READ_FAULT);
    }
    return std::nullopt;
}

// A decimal whole number with an optional leading minus, up to the first other character,
// kept to its low 16 bits; text with no digits is 0.
UINT ParseProfileInt(std::string_view text) {
    size_t i = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<uint32_t>(text[i] - '0')) & 0xFFFF;
    if (negative) value = (0x10000 - value) & 0xFFFF;
    return static_cast<UINT>(value);
}

}  // namespace

void SetOverride(std::string_view section, std::string_view key, std::string_view value) {
    Overrides& o = TheOverrides();
    std::lock_guard<std::mutex> hold(o.mutex);
    auto same = [&](const Override& e) { return NamesEqual(e.section, section) && NamesEqual(e.key, key); };
    o.entries.erase(std::remove_if(o.entries.begin(), o.entries.end(), same), o.entries.end());
    o.entries.push_back({std::string(section), std::string(key), std::string(value)});
}

void ClearOverrides() {
    Overrides& o = TheOverrides();
    std::lock_guard<std::mutex> hold(o.mutex);
    o.entries.clear();
}

}  // namespace plat::profile

// Every entry point catches everything: the callers were written for a service that
// cannot throw. A read that fails gives the default and leaves its reason for
// GetLastError; a write that fails returns FALSE.

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file) {
    if (std::optional<std::string> value = plat::profile::SafeLookUp(section, key, file))
        return plat::profile::ParseProfileInt(*value);
    return static_cast<UINT>(static_cast<uint16_t>(defaultValue));
}

int16_t GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int16_t size,
                                LPCSTR file) {
    SetLastError(ERROR_SUCCESS);
    if (!buffer || size <= 0) return 0;
    std::optional<std::string> value = plat::profile::SafeLookUp(section, key, file);
    const char* text = value ? value->c_str() : (defaultValue ? defaultValue : "");
    size_t length = value ? value->size() : std::strlen(text);
    size_t count = std::min(length, static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section || !file) return FALSE;
    try {
        bool done = plat::profile::UpdateProfile(file, [&](plat::profile::ProfileFile& profile) {
            if (!key) {
                profile.RemoveSection(section);
                return true;
            }
            if (!value) {
                profile.RemoveKey(section, key);
                return true;
            }
            return profile.Set(section, key, value);
        });
        if (!done && plat::profile::ReportingWriteFailures()) {
            plat::profile::WriteFailure failure = plat::profile::LastWriteFailure();
            std::fprintf(stderr, "%s: could not write %s: %s\n", program_invocation_short_name, failure.file.c_str(),
                         failure.reason.c_str());
        }
        return done ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}
