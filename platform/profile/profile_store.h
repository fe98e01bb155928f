// Where profile files live and how they are read and replaced: capped reads that never
// fail, and locked read-modify-write updates that swap in a complete new file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile/profile_file.h"

namespace plat::profile {

// Reads look at no more than this much of a file; a larger file is never rewritten,
// because rewriting what was not read would lose its tail.
inline constexpr size_t kMaxProfileBytes = 1u << 20;

// The full path of a bare profile name in the Windows directory, or nothing for a name
// that is empty, holds a directory separator or "..", or when no directory can be found.
std::optional<std::string> ProfilePath(std::string_view name);

// The text of the bare profile name, at most kMaxProfileBytes of it; empty when it is
// missing, unreadable, not a regular file, or a symbolic link that may not be followed
// (which is told once on standard error). `failed`, when given, tells the empty text of a
// file that could not be read for want of memory, file handles or a working disk, which
// may hold values after all. Running out of memory throws std::bad_alloc.
std::string ReadProfileText(std::string_view name, bool* failed = nullptr);

// Runs `edit` on the file's current text while holding the file's lock, and replaces the
// file with the result through a synced temporary file and a rename. False, with the old
// file left as it was and the reason kept for LastWriteFailure, when the name is refused,
// `edit` refuses, or any step fails.
bool UpdateProfile(std::string_view name, const std::function<bool(ProfileFile&)>& edit);

// Whether failed writes are told on standard error (ReportWriteFailures).
bool ReportingWriteFailures();

}  // namespace plat::profile
