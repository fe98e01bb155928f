// The program's start-up on a real display: open the display, learn whether another
// instance runs, and call the module's entry point with the rest of the command line.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <signal.h>
#include <strings.h>

#include "platform/backend/instance_token.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/wayland/wayland_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/user/user.h"
#include "programs/program_info.h"
#include "shell/shell.h"

namespace {

const char kHelp[] =
    "usage: marivelle /s | /c | [OTHER]\n"
    "\n"
    "  /s, -s, s   run the screen saver full-screen; input ends it, after the\n"
    "              password when password protection is on\n"
    "  /c, -c, c   open the settings, owned by the window that is active\n"
    "  OTHER       an empty command line or any other text: open the settings\n"
    "              without an owner\n"
    "  --help      print this text\n"
    "  --version   print the version\n"
    "\n"
    "Switches are compared whole, letter case ignored. The settings live in\n"
    "$MARIVELLE_WINDIR/control.ini, else $XDG_CONFIG_HOME/marivelle/control.ini,\n"
    "else ~/.config/marivelle/control.ini. marivelle-xscreensaver draws the\n"
    "animation as a display mode of xscreensaver.\n"
    "\n"
    "Exit status: 0 when the saver ran and was ended, when another saver runs for\n"
    "this user on this display, or when no display is available (one line on\n"
    "standard error says so); 1 after the settings, when the X display is lost,\n"
    "and when a display is there but cannot be used for too few file descriptors\n"
    "or too little memory (one line on standard error says why). SIGTERM and\n"
    "SIGINT end the saver at once.\n";

// The switches that select saver mode, compared whole and without regard to letter case, as
// the module's entry point compares them.
bool IsSaverSwitch(const std::string& cmd) {
    const char* c = cmd.c_str();
    return strcasecmp(c, "/s") == 0 || strcasecmp(c, "-s") == 0 || strcasecmp(c, "s") == 0;
}

// The dialogs the saver shows over its window: the password prompt and the notice of a
// wrong password.
const std::vector<uint16_t> kSaverDialogs = {2001, 2002};
constexpr HINSTANCE kModuleInstance = plat::ranges::kInstanceHandle;

// A running saver holds the desk, so only a deliberate stop may end it. Closing the terminal
// or ssh session that started it (SIGHUP), a broken pipe on standard error (SIGPIPE) and the
// signals programs use among themselves (SIGUSR1, SIGUSR2, SIGALRM) would otherwise end it
// and hand the unattended desk back. This holds with or without a password: the module reads
// that setting later and afresh, and an unprotected saver that dies with 129 looks like a
// crash to its launcher. SIGTERM and SIGINT end it at once whatever the starter left set
// (a background job of a shell script starts with SIGINT ignored), because session managers
// and locker launchers stop a saver with them.
void HoldSaverSignals() {
    for (int sig : {SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}) std::signal(sig, SIG_IGN);
    sigset_t ends;
    sigemptyset(&ends);
    for (int sig : {SIGTERM, SIGINT}) {
        std::signal(sig, SIG_DFL);
        sigaddset(&ends, sig);
    }
    sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}

// Whether the saver will ask for a password, read as the saver reads it.
bool PasswordProtected() {
    return static_cast<uint16_t>(GetPrivateProfileInt("ScreenSaver.Marivelle", "PWProtected", 0, "control.ini")) != 0;
}

// A Wayland session's compositor, for saver mode: its session lock when it has one. Null to
// go on through SDL (no Wayland session, or no lock and nothing to protect); sets `refuse`
// when a protected saver must not start at all.
std::unique_ptr<plat::WaylandBackend> OpenSessionLock(bool& refuse) {
    refuse = false;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return nullptr;
    plat::WaylandBackend::Refusal why;
    std::string error;
    auto backend = plat::WaylandBackend::Open(why, error);
    if (backend || why != plat::WaylandBackend::Refusal::NoSessionLock || !PasswordProtected()) return backend;
    // Under XWayland the compositor's own shortcuts and any keyboard plugged in later would
    // walk around the password.
    std::fprintf(stderr,
                 "marivelle: a password cannot protect this Wayland session: %s; use a compositor that "
                 "offers it (sway 1.10, labwc 0.8) or turn password protection off\n",
                 error.c_str());
    refuse = true;
    return nullptr;
}

// Memory that cannot be had, where nothing caught the failure, ends the program with the
// cause on one line and exit 1, as a launcher expects of a saver that cannot go on; any
// other uncaught exception still aborts, as a fault to be found.
[[noreturn]] void EndOnUncaught() {
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "marivelle: cannot go on: out of memory\n");
        std::_Exit(1);
    } catch (...) {
    }
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(EndOnUncaught);
    // A deliberate extension of the saver's command line: no caller of a screen saver passes
    // these two, and they must not open the settings.
    if (plat::AnswerInfoOption(argc, argv, "marivelle", kHelp)) return 0;
    // The command-line text is what follows the program name, blanks between the words.
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmd += ' ';
        cmd += argv[i];
    }
    // One saver per user and display. The settings dialog takes no token: it may run beside
    // a saver, and one left open must not keep the desk from locking.
    bool previous = false;
    if (IsSaverSwitch(cmd)) {
        HoldSaverSignals();
        std::string problem;
        previous = !plat::AcquireInstanceToken(plat::SaverTokenKey(), &problem);
        if (!problem.empty())
            std::fprintf(stderr, "marivelle: cannot tell whether another saver runs (%s); running anyway\n",
                         problem.c_str());
    }

    auto launched = std::chrono::steady_clock::now();
    std::unique_ptr<plat::Backend> backend;
    plat::WaylandBackend* lock = nullptr;
    if (IsSaverSwitch(cmd)) {
        bool refuse = false;
        auto wayland = OpenSessionLock(refuse);
        if (refuse) return 1;
        lock = wayland.get();
        backend = std::move(wayland);
    }
    if (!backend) {
        std::string error;
        plat::SdlBackend::OpenFailure why{};
        backend = plat::SdlBackend::Open(error, why, IsSaverSwitch(cmd));
        if (!backend) {
            // No display is a normal end for a saver that has nowhere to show; a display that
            // could not be used is a failure its launcher must hear of.
            if (why == plat::SdlBackend::OpenFailure::NoDisplay) {
                std::fprintf(stderr, "marivelle: no display available (%s)\n", error.c_str());
                return 0;
            }
            std::fprintf(stderr, "marivelle: cannot start: %s\n", error.c_str());
            return 1;
        }
    }
    uint64_t startMs = backend->NowMs();
    auto openMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - launched).count();
    plat::Boot(std::move(backend), SaverModule());
    // The saver's window covers the screen from the start and keeps its size, so the scale
    // it is shown at must already let the password prompt and its notice fit a monitor.
    if (IsSaverSwitch(cmd)) plat::user::FitScaleToDialogs(kModuleInstance, kSaverDialogs);
    int16_t code = plat::RunModule(cmd, previous);
    // The saver ended as it ends after the right password (or the first input when it has
    // none): the session is the user's again. Any other end leaves it locked.
    if (lock) lock->Unlock();
    // Figures for measuring the saver, on request.
    if (std::getenv("MARIVELLE_STATS")) {
        uint64_t now = plat::ActiveBackend()->NowMs();
        uint64_t first = plat::user::FirstPresentMs();
        std::fprintf(stderr, "marivelle: stats: run_ms=%llu timer_messages=%llu first_frame_ms=%lld\n",
                     static_cast<unsigned long long>(now - startMs),
                     static_cast<unsigned long long>(plat::user::TimerMessageCount()),
                     first ? static_cast<long long>(first - startMs + static_cast<uint64_t>(openMs)) : -1LL);
    }
    return code;
}
