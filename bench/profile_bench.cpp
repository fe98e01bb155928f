// Benchmarks of hostile profiles at the size cap (1 MiB): the saver's settings read at
// window creation, from an empty file, a million blank lines, 130,000 small sections and
// one value a megabyte long.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/profile/profile_store.h"
#include "platform/win16.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

enum Shape { kEmpty, kBlankLines, kSections, kLongLine };

std::string Profile(Shape shape) {
    const size_t cap = plat::profile::kMaxProfileBytes;
    std::string text;
    switch (shape) {
    case kEmpty: break;
    case kBlankLines: text.assign(cap, '\n'); break;
    case kSections:
        for (int i = 0; text.size() < cap - 32; ++i) text += "[S" + std::to_string(i) + "]\nk=v\n";
        break;
    case kLongLine: text = "[ScreenSaver.Marivelle]\nTrelvos=" + std::string(cap - 40, '7') + "\n"; break;
    }
    return text;
}

// A Windows directory of its own with the profile in it, for the benchmark's lifetime.
class ProfileDir {
public:
    explicit ProfileDir(Shape shape) {
        char pattern[] = "/tmp/marivelle-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::ofstream(dir_ + "/control.ini", std::ios::binary) << Profile(shape);
        ::setenv("MARIVELLE_WINDIR", dir_.c_str(), 1);
    }
    ~ProfileDir() {
        ::unsetenv("MARIVELLE_WINDIR");
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

void BM_ReadSaverSettings(benchmark::State& state) {
    ProfileDir dir(static_cast<Shape>(state.range(0)));
    plat::BootHeadless(64, 64, SaverModule());
    StartSaverModule(plat::ranges::kInstanceHandle);
    LoadSaverTexts();
    for (auto _ : state) {
        ReadSaverSettings();
        benchmark::DoNotOptimize(SaverSettings);
    }
}
BENCHMARK(BM_ReadSaverSettings)->Arg(kEmpty)->Arg(kBlankLines)->Arg(kSections)->Arg(kLongLine)->Unit(benchmark::kMillisecond);

}  // namespace
