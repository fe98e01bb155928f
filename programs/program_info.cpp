// --help and --version for the programs; the version comes from the build.

#include "programs/program_info.h"

#include <cstdio>
#include <cstring>

namespace plat {

const char* ProgramVersion() { return MARIVELLE_VERSION; }

bool AnswerInfoOption(int argc, char** argv, const char* name, const char* help) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Marivelle) %s\n", name, ProgramVersion());
        return true;
    }
    return false;
}

}  // namespace plat
