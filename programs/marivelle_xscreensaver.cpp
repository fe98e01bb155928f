// marivelle-xscreensaver: the saver's animation as a display mode of xscreensaver. It runs
// the saver window in a window that xscreensaver owns (or its own), with the settings the
// saver reads; no input reaches it, so only its host ends it, by SIGTERM or by destroying
// the window.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/sdl/host_window_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/profile/profile.h"
#include "programs/command_line.h"
#include "programs/program_info.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

constexpr int kUsageError = 2;

const char kHelp[] =
    "usage: marivelle-xscreensaver [--root | --window-id ID | --window] [OPTIONS]\n"
    "\n"
    "Draws the dancers of the Marivelle screen saver as a display mode of\n"
    "xscreensaver.\n"
    "\n"
    "  --root              into the window named by $XSCREENSAVER_WINDOW,\n"
    "                      else the root window\n"
    "  --window-id ID      into the X window ID (decimal, or hexadecimal after\n"
    "                      0x); it wins over --root, as xscreensaver's preview\n"
    "                      adds it\n"
    "  --window            into a window of its own (the default)\n"
    "  --rows N            rows of dancers, 0 to 100\n"
    "  --delay MS          milliseconds between frames, 1 to 65535\n"
    "  --background COLOR  background colour as 0xRRGGBB or #RRGGBB, six hex\n"
    "                      digits\n"
    "  --help, --version   print this text, or the version\n"
    "\n"
    "Options may start with one dash as well (-root). What is not given is read\n"
    "as the saver reads it: from $MARIVELLE_WINDIR/control.ini, else\n"
    "$XDG_CONFIG_HOME/marivelle/control.ini, else ~/.config/marivelle/control.ini.\n"
    "It takes no input and hides no pointer; it ends on SIGTERM or when its\n"
    "window is destroyed.\n"
    "\n"
    "Exit status: 0 when its window was destroyed or closed; 1 when the display\n"
    "or the window cannot be had; 2 for a bad command line (one line on standard\n"
    "error).\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "marivelle-xscreensaver: %s (try --help)\n", message.c_str());
    return kUsageError;
}

// An X window id: decimal, or hexadecimal after "0x"; never 0.
bool ParseWindowId(const std::string& text, unsigned long& out) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    if (!*digits || *digits == '-' || *digits == '+' || *digits == ' ' || text.size() > 18) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(digits, &end, hex ? 16 : 10);
    if (*end || v == 0 || v > 0xFFFFFFFFul) return false;
    out = v;
    return true;
}

// "0xRRGGBB" or "#RRGGBB", exactly six digits, as the saver's colour, 0x00BBGGRR. Fewer
// digits are refused rather than guessed at: "#123" means 0x112233 to a web page.
bool ParseColor(const std::string& text, COLORREF& out) {
    size_t skip = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : text.rfind('#', 0) == 0 ? 1 : 0;
    std::string digits = text.substr(skip);
    if (!skip || digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    unsigned long rgb = std::strtoul(digits.c_str(), nullptr, 16);
    out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (plat::AnswerInfoOption(argc, argv, "marivelle-xscreensaver", kHelp)) return 0;

    bool root = false, own = false;
    std::string windowId;
    long rows = -1, delay = -1;
    std::string background;
    bool backgroundGiven = false;
    const std::vector<plat::CommandOption> table = {
        plat::FlagOption("root", root),
        plat::TextOption("window-id", windowId),
        plat::FlagOption("window", own),
        plat::NumberOption("rows", 0, 100, rows),
        plat::NumberOption("delay", 1, 65535, delay),
        {"background", true, [&](const std::string& v) {
             background = v;
             backgroundGiven = true;
             return true;
         }},
    };
    std::string error;
    switch (plat::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), table, true, error)) {
    case plat::CommandLine::Ok: break;
    case plat::CommandLine::Help: std::fputs(kHelp, stdout); return 0;
    case plat::CommandLine::Error: return UsageError(error);
    }

    plat::HostWindow where;
    if (own && (root || !windowId.empty())) return UsageError("--window draws into a window of its own: drop --root and --window-id");
    // The settings' preview runs the listed command ("... --root") with --window-id added:
    // the window id wins.
    if (!windowId.empty()) {
        where.kind = plat::HostWindow::Kind::Id;
        if (!ParseWindowId(windowId, where.id)) return UsageError("bad window id '" + windowId + "'");
    } else if (root) {
        // xscreensaver names the window it made for the display mode; without it, the root.
        where.kind = plat::HostWindow::Kind::Root;
        if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named && *named) {
            where.kind = plat::HostWindow::Kind::Id;
            if (!ParseWindowId(named, where.id))
                return UsageError("XSCREENSAVER_WINDOW holds no window id: '" + std::string(named) + "'");
        }
    }
    COLORREF color = 0;
    if (backgroundGiven && !ParseColor(background, color))
        return UsageError("bad colour '" + background + "' for --background (0xRRGGBB or #RRGGBB)");

    // Whatever the caller left set, these signals end a display mode at once.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);

    auto backend = plat::HostWindowBackend::Open(where, error);
    if (!backend) {
        std::fprintf(stderr, "marivelle-xscreensaver: %s\n", error.c_str());
        return 1;
    }
    plat::Boot(std::move(backend), SaverModule());

    StartSaverModule(plat::ranges::kInstanceHandle);
    if (rows >= 0) plat::profile::SetOverride(SaverTexts.sectionName, "Trelvos", std::to_string(rows));
    if (delay >= 0) plat::profile::SetOverride(SaverTexts.sectionName, "Refresh Speed", std::to_string(delay));
    if (backgroundGiven) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(color));
        plat::profile::SetOverride(SaverTexts.sectionName, "Background Color", text);
    }
    // The saver window covers the platform's screen, which is the window it draws into, and
    // follows its size; only the window's owner ends the loop.
    if (!CreateSaverWindow(AppInstance, 0)) {
        std::fprintf(stderr, "marivelle-xscreensaver: the animation could not be started\n");
        return 1;
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
