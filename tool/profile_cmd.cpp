// marivelle-tool profile: reads and writes one key of the saver's profile through the same
// calls the saver makes, for scripts and for the tests that drive writes from outside.
// Text on the command line and on standard output is UTF-8; the file holds Windows-1252.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/profile/profile.h"
#include "platform/win16.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace tool {
namespace {

constexpr const char* kProfile = "control.ini";

bool ToAnsi(const std::string& utf8, const char* what, std::string& out) {
    if (plat::Utf8ToAnsi(utf8.c_str(), out)) return true;
    std::fprintf(stderr, "marivelle-tool: the %s has a character outside the Windows-1252 code page\n", what);
    return false;
}

int ProfileGet(const std::string& section, const std::string& key) {
    // Two different defaults tell a missing key from one whose value equals a default.
    static char value[32767], probe[2];
    GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", value, sizeof value, kProfile);
    GetPrivateProfileString(section.c_str(), key.c_str(), "\x02", probe, sizeof probe, kProfile);
    if (value[0] == '\x01' && value[1] == 0 && probe[0] == '\x02') return 1;
    std::string utf8;
    plat::AnsiToUtf8(value, utf8);
    std::printf("%s\n", utf8.c_str());
    return 0;
}

int ProfileSet(const std::string& section, const std::string& key, const std::string& value) {
    // The line below says what was being written as well as why it failed.
    plat::profile::ReportWriteFailures(false);
    if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kProfile)) {
        plat::profile::WriteFailure failure = plat::profile::LastWriteFailure();
        std::fprintf(stderr, "marivelle-tool: could not write [%s] %s to %s: %s\n", section.c_str(), key.c_str(),
                     failure.file.empty() ? kProfile : failure.file.c_str(), failure.reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int RunProfile(const std::vector<std::string>& words) {
    // Values such as "-1" are operands, not options: only a leading --help is one.
    if (!words.empty() && words[0] == "--help") {
        PrintHelp();
        return 0;
    }
    std::vector<std::string> args(words.begin() + (!words.empty() && words[0] == "--" ? 1 : 0), words.end());
    if (args.empty()) return UsageError("profile needs 'get SECTION KEY' or 'set SECTION KEY VALUE'");
    const std::string& verb = args[0];
    const size_t operands = verb == "get" ? 2 : verb == "set" ? 3 : 0;
    if (operands == 0) return UsageError("profile needs 'get' or 'set'");
    if (args.size() != operands + 1) {
        return UsageError(verb == "get" ? "profile get needs SECTION and KEY"
                                          : "profile set needs SECTION, KEY and VALUE");
    }
    std::string section, key, value;
    if (!ToAnsi(args[1], "section name", section) || !ToAnsi(args[2], "key name", key)) return kUsageError;
    if (verb == "get") return ProfileGet(section, key);
    if (!ToAnsi(args[3], "value", value)) return kUsageError;
    return ProfileSet(section, key, value);
}

}  // namespace tool
