// The program's start-up on a real display: open the display, learn whether another
// instance runs, and call the module's entry point with the rest of the command line.

#include <cstdio>
#include <string>

#include "platform/backend/instance_token.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/core/platform.h"
#include "platform/profile/profile.h"

int main(int argc, char** argv) {
    // The command-line text is what follows the program name, blanks between the words.
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmd += ' ';
        cmd += argv[i];
    }
    bool previous = !plat::AcquireInstanceToken(plat::profile::WindowsDirectory());

    std::string error;
    auto backend = plat::SdlBackend::Open(error);
    if (!backend) {
        std::fprintf(stderr, "marivelle: no display available (%s)\n", error.c_str());
        return 0;
    }
    plat::Boot(std::move(backend));
    return plat::RunModule(cmd, previous);
}
