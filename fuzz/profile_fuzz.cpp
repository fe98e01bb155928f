// A libFuzzer target for the profile service: each input becomes control.ini, which is then
// read, written and pruned while the target checks that reads answer and edits stay local.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/profile/profile.h"
#include "platform/profile/profile_store.h"
#include "platform/win16.h"

namespace {

// On tmpfs where there is one: each input is written four times, and syncs to a disk would
// bound the target to a few hundred runs a second.
char g_windowsDir[32] = "/dev/shm/marivelle-fuzz-XXXXXX";

void RemoveWindowsDir() { std::filesystem::remove_all(g_windowsDir); }

std::string WindowsDir() {
    static const bool made = [] {
        if (!::mkdtemp(g_windowsDir)) {
            std::strcpy(g_windowsDir, "/tmp/marivelle-fuzz-XXXXXX");
            if (!::mkdtemp(g_windowsDir)) __builtin_trap();
        }
        ::setenv("MARIVELLE_WINDIR", g_windowsDir, 1);
        // Refused writes are expected here by the million; the checks below look at them.
        plat::profile::ReportWriteFailures(false);
        std::atexit(RemoveWindowsDir);
        return true;
    }();
    (void)made;
    return g_windowsDir;
}

std::string Read(const char* section, const char* key) {
    char buffer[300];
    GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer, "control.ini");
    return buffer;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    // Inputs that start with 0xFE stand for a file near the size cap: a comment fills it to
    // within a few hundred bytes of the cap, chosen by the next byte, and the rest follows.
    // That is where the writer must tell what fits from what does not.
    std::string text(reinterpret_cast<const char*>(input), inputSize);
    if (inputSize >= 2 && input[0] == 0xFE) {
        size_t filled = plat::profile::kMaxProfileBytes - 300 + static_cast<size_t>(input[1]) * 2;
        std::string filler = ";" + std::string(filled - 2, 'f') + "\n";
        text = filler + text.substr(2);
    }
    const size_t size = text.size();

    const std::string path = WindowsDir() + "/control.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));

    // A key name taken from the input, so that names the file itself holds get written too.
    std::string key;
    for (size_t i = 0; i < inputSize && key.size() < 12; ++i) {
        char c = static_cast<char>(input[i]);
        if (c > ' ' && c != '=' && c != '[' && c != ';' && c != ']' && c != 0x7F) key += c;
    }
    if (key.empty()) key = "k";

    const std::string probeBefore = Read("S", "k");
    GetPrivateProfileInt("S", key.c_str(), 5, "control.ini");
    Read(key.c_str(), key.c_str());

    // The write adds at most: a line ending for an unfinished last line, a blank line, the
    // header and the key line, each ending in CR LF. It must succeed whenever that fits, may
    // fail only when it might not, and then must leave the file as it was.
    const char* section = "fuzz target section";
    const size_t mostAdded = 2 + 2 + (std::strlen(section) + 2 + 2) + (key.size() + 1 + 9 + 2);
    const bool surelyFits = size + mostAdded <= plat::profile::kMaxProfileBytes;
    const bool readWhole = size <= plat::profile::kMaxProfileBytes;
    BOOL written = WritePrivateProfileString(section, key.c_str(), "value one", "control.ini");
    if (surelyFits) Check(written == TRUE);
    if (!readWhole) Check(written == FALSE);
    if (!written) {
        Check(FileText(path) == text);
        return 0;
    }
    Check(Read(section, key.c_str()) == "value one");
    Check(Read("S", "k") == probeBefore);

    Check(WritePrivateProfileString(section, key.c_str(), "2", "control.ini") == TRUE);
    Check(GetPrivateProfileInt(section, key.c_str(), 9, "control.ini") == 2);
    Check(WritePrivateProfileString(section, key.c_str(), nullptr, "control.ini") == TRUE);
    Check(Read(section, key.c_str()) == "<none>");
    Check(WritePrivateProfileString(section, nullptr, nullptr, "control.ini") == TRUE);
    Check(Read("S", "k") == probeBefore);
    return 0;
}
