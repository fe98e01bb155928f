// A libFuzzer target for the profile service: each input becomes control.ini, which is then
// read, written and pruned while the target checks that reads answer and edits stay local.
// Not part of the normal build. From the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//       fuzz/profile_fuzz.cpp platform/profile/*.cpp -o /tmp/profile_fuzz
//   /tmp/profile_fuzz -max_total_time=60 /tmp/profile_corpus
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile/profile_store.h"
#include "platform/win16.h"

namespace {

char g_windowsDir[] = "/tmp/marivelle-fuzz-XXXXXX";

void RemoveWindowsDir() { std::filesystem::remove_all(g_windowsDir); }

std::string WindowsDir() {
    static const bool made = [] {
        if (!::mkdtemp(g_windowsDir)) __builtin_trap();
        ::setenv("MARIVELLE_WINDIR", g_windowsDir, 1);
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

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WindowsDir() + "/control.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    // A key name taken from the input, so that names the file itself holds get written too.
    std::string key;
    for (size_t i = 0; i < size && key.size() < 12; ++i) {
        char c = static_cast<char>(data[i]);
        if (c > ' ' && c != '=' && c != '[' && c != ';' && c != ']' && c != 0x7F) key += c;
    }
    if (key.empty()) key = "k";

    const std::string probeBefore = Read("S", "k");
    GetPrivateProfileInt("S", key.c_str(), 5, "control.ini");
    Read(key.c_str(), key.c_str());

    const bool fits = size + 256 <= plat::profile::kMaxProfileBytes;
    const char* section = "fuzz target section";
    BOOL written = WritePrivateProfileString(section, key.c_str(), "value one", "control.ini");
    Check(written == (fits ? TRUE : FALSE));
    if (!written) return 0;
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
