// The profile service's own controls, beside the old calls in platform/win16.h: where bare
// profile names live, and overrides through which tools force a value without a file.
#pragma once

#include <string>
#include <string_view>

namespace plat::profile {

// The "Windows directory": $MARIVELLE_WINDIR when set, else $XDG_CONFIG_HOME/marivelle,
// else ~/.config/marivelle. Read from the environment at each call; empty when no home
// directory can be found.
std::string WindowsDirectory();

// Why the latest profile write of this thread failed: the file (the full path where it is
// known) and the reason as one phrase, such as "No space left on device" or a symbolic link
// that was not followed. Empty after a write that succeeded.
struct WriteFailure {
    std::string file;
    std::string reason;
};
WriteFailure LastWriteFailure();
// A failed write is told on standard error, one line naming the file and the reason, unless
// the program tells it itself (off).
void ReportWriteFailures(bool on);

// Reads of this section and key, in any profile file, return `value` before looking at the
// file. Writes still go to the file.
void SetOverride(std::string_view section, std::string_view key, std::string_view value);
void ClearOverrides();

}  // namespace plat::profile
