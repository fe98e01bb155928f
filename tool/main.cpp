// marivelle-tool: prints the settings as the saver reads them, runs the saver window
// headless to list the dancers or render frames, scrambles a password for checks, and
// runs the benchmarks.

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "password/scrambler.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/image_io.h"
#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/kernel/codepage.h"
#include "platform/profile/profile.h"
#include "platform/user/user.h"
#include "programs/program_info.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace {

// Turns a command line into one run of one command, whose result becomes the exit status. main
// deals with options ahead of the command word, then finds the handler in kCommands and passes it
// the remaining words. The handlers defined here check their options before booting the headless
// platform, so a bad command line ends early. The dancers and render commands both start the saver
// through StartSaverHeadless, advance it with RunTicks, and then read the result from the saver's
// globals or the backend's screen.
const char kHelp[] =
    "usage: marivelle-tool COMMAND [OPTIONS]\n"
    "       marivelle-tool --help | --version\n"
    "\n"
    "Commands:\n"
    "  settings                 print the saver's settings as it reads them\n"
    "  dancers --size WxH --rows N --clock SECONDS [--no-preroll] [--ticks K]\n"
    "                           create the saver window headless and list the\n"
    "                           dancers: one line 'i x y dx dy pose' per live\n"
    "                           dancer\n"
    "  render --size WxH --rows N --clock SECONDS --ticks K --out FILE.png\n"
    "         [--gif FILE.gif --every M] [--prompt]\n"
    "                           the screen after K ticks as a PNG; optionally an\n"
    "                           animated GIF of every M-th frame; --prompt shows\n"
    "                           the password prompt\n"
    "  scramble                 read one password from standard input and print\n"
    "                           its stored form as hexadecimal bytes\n"
    "  bench [--size WxH]... [--rows N]... [--ticks K] [--repeat R]\n"
    "                           time the animation tick against a streaming-write\n"
    "                           floor and an SDL2 blitting peer: every size with\n"
    "                           every row count (default 800x600, 1920x1080,\n"
    "                           3840x2160 by 1, 10, 25, 50, 100 rows), R samples\n"
    "                           (default 7) of K timed ticks (default 100) each;\n"
    "                           prints the medians and the picture's hash\n"
    "  profile get SECTION KEY  print one value of the profile (exit 1 when it\n"
    "                           is missing)\n"
    "  profile set SECTION KEY VALUE\n"
    "                           write one value, as the saver writes its settings\n"
    "  soak [--frames N] [--rows R] [--size WxH] [--reports K]\n"
    "                           run N frames (default 1000000) of R rows (default\n"
    "                           100) headless and print the resident memory K\n"
    "                           times\n"
    "  spin --out FILE.png [--pressed]\n"
    "                           the spin-arrow test dialog (arrows 15 x 15 and\n"
    "                           24 x 40); --pressed holds the larger one's upper\n"
    "                           half down\n"
    "\n"
    "Options take their value as the next word or after '=' (--size=800x600).\n"
    "\n"
    "The profile file is the saver's own: $MARIVELLE_WINDIR/control.ini, else\n"
    "$XDG_CONFIG_HOME/marivelle/control.ini, else ~/.config/marivelle/control.ini.\n"
    "\n"
    "Exit status: 0 on success; 1 when a file cannot be written, the saver window\n"
    "cannot be created, or (profile get) the key is missing; 2 for a bad command\n"
    "line (one line on standard error).\n";

// The -1 defaults mean "not given": the tables accept nothing below 0 for these numbers, so a user
// cannot enter that value. The size has its own flag instead.
struct Options {
    tool::Size size;
    bool haveSize = false;
    long rows = -1;
    long clock = -1;
    long ticks = -1;
    long every = 1;
    bool preRoll = true;
    bool prompt = false;
    std::string out, gif;
};

int CmdSettings(const std::vector<std::string>& args) {
    if (int rc; !tool::ParseOptions(args, {}, rc)) return rc;
    plat::BootHeadless(640, 480, SaverModule());
    StartSaverModule(plat::ranges::kInstanceHandle);
    // SaverTexts carries the profile section and key names, so it is loaded ahead of the settings.
    LoadSaverTexts();
    ReadSaverSettings();
    std::printf("refreshMs=%u\n", static_cast<unsigned>(SaverSettings.refreshMs));
    // Going through uint16_t keeps a negative 16-bit flag from being widened: -1 prints as 65535,
    // not 4294967295.
    std::printf("passwordProtected=%u\n", static_cast<unsigned>(static_cast<uint16_t>(SaverSettings.passwordProtected)));
    std::printf("backgroundColor=0x%08X\n", static_cast<unsigned>(SaverSettings.backgroundColor));
    std::printf("clearFirst=%u\n", static_cast<unsigned>(static_cast<uint16_t>(SaverSettings.clearFirst)));
    std::printf("dancerCount=%d\n", static_cast<int>(SaverSettings.dancerCount));
    return 0;
}

int CmdDancers(const std::vector<std::string>& args) {
    Options o;
    // The clock's upper limit is the largest 32-bit unsigned value, so the cast to DWORD in
    // StartSaverHeadless loses nothing.
    const std::vector<tool::Option> table = {
        tool::SizeValue("size", o.size, o.haveSize),   tool::IntValue("rows", 0, 100, o.rows),
        tool::IntValue("clock", 0, 4294967295L, o.clock), tool::Flag("no-preroll", o.preRoll, false),
        tool::IntValue("ticks", 0, 10000000, o.ticks),
    };
    if (int rc; !tool::ParseOptions(args, table, rc)) return rc;
    if (!o.haveSize || o.rows < 0 || o.clock < 0) return tool::UsageError("dancers needs --size, --rows and --clock");
    if (!tool::StartSaverHeadless(o.size, static_cast<int>(o.rows), o.clock, o.preRoll)) {
        std::fprintf(stderr, "marivelle-tool: the saver window could not be created\n");
        return 1;
    }
    // Ticks are optional here: both 0 and the -1 default list the dancers as they stand right
    // after the window is created.
    if (o.ticks > 0) tool::RunTicks(o.ticks);
    for (int i = 0; i < SaverSettings.dancerCount; ++i) {
        const DANCER& d = Dancers[i];
        std::printf("%d %d %d %d %d %d\n", i, d.x, d.y, d.dx, d.dy, d.pose);
    }
    return 0;
}

// Runs the saver tick by tick, adding GIF frames on the way, then takes the final picture from
// either the screen or the prompt. Pre-roll is always on here, unlike in the dancers command.
int CmdRender(const std::vector<std::string>& args) {
    Options o;
    const std::vector<tool::Option> table = {
        tool::SizeValue("size", o.size, o.haveSize),     tool::IntValue("rows", 0, 100, o.rows),
        tool::IntValue("clock", 0, 4294967295L, o.clock), tool::IntValue("ticks", 0, 10000000, o.ticks),
        tool::TextValue("out", o.out),                    tool::TextValue("gif", o.gif),
        tool::IntValue("every", 1, 1000000, o.every),     tool::Flag("prompt", o.prompt),
    };
    if (int rc; !tool::ParseOptions(args, table, rc)) return rc;
    if (!o.haveSize || o.rows < 0 || o.clock < 0 || o.ticks < 0 || o.out.empty())
        return tool::UsageError("render needs --size, --rows, --clock, --ticks and --out");
    if (!tool::StartSaverHeadless(o.size, static_cast<int>(o.rows), o.clock, true)) {
        std::fprintf(stderr, "marivelle-tool: the saver window could not be created\n");
        return 1;
    }
    auto* backend = static_cast<plat::HeadlessBackend*>(plat::ActiveBackend());
    std::unique_ptr<plat::GifWriter> gif;
    if (!o.gif.empty()) {
        gif = std::make_unique<plat::GifWriter>();
        // GIF delays are in hundredths of a second, hence the division by 10. A refresh of 50 ms
        // with every third frame gives 50 * 3 / 10 = 15; a 5 ms refresh with every frame gives 0,
        // which is raised to 1.
        int delay = std::max(1, static_cast<int>(SaverSettings.refreshMs * o.every / 10));
        // Opened before any tick runs, so a path that cannot be written fails before the rendering
        // work is spent.
        if (!gif->open(o.gif, o.size.width, o.size.height, delay)) {
            std::fprintf(stderr, "marivelle-tool: cannot write %s\n", o.gif.c_str());
            return 1;
        }
    }
    for (long t = 0; t < o.ticks; ++t) {
        tool::RunTicks(1);
        // Counting from t + 1 puts the first frame after a full interval: with 10 ticks and every
        // = 3, frames are taken after ticks 3, 6 and 9. Fewer ticks than the interval add no
        // frame.
        if (gif && (t + 1) % o.every == 0) {
            tool::FlushScreen();
            gif->addFrame(backend->Screen());
        }
    }
    plat::Surface shot;
    if (o.prompt) {
        // Runs after the tick loop, so the prompt appears in the PNG but adds no frames to the
        // GIF.
        if (!tool::ShowPromptHeadless(shot)) {
            std::fprintf(stderr, "marivelle-tool: the password prompt could not be shown\n");
            return 1;
        }
    } else {
        tool::FlushScreen();
        shot.Resize(backend->Screen().Width(), backend->Screen().Height());
        shot.CopyFrom(backend->Screen(), backend->Screen().Bounds(), 0, 0);
    }
    // Closed before the PNG is written, so a PNG failure does not leave the GIF open.
    if (gif) gif->close();
    if (!plat::WritePng(shot, o.out)) {
        std::fprintf(stderr, "marivelle-tool: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}

int CmdScramble(const std::vector<std::string>& args) {
    if (int rc; !tool::ParseOptions(args, {}, rc)) return rc;
    std::string line;
    // End of input without a line counts as an empty password, which prints just a newline.
    if (!std::getline(std::cin, line)) line.clear();
    // getline strips only the line feed, so input with CRLF endings would otherwise carry the
    // carriage return into the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string ansi;
    if (!plat::Utf8ToAnsi(line.c_str(), ansi)) {
        std::fprintf(stderr, "marivelle-tool: the password has a character outside the Windows-1252 code page\n");
        return tool::kUsageError;
    }
    // The limit applies to the converted bytes, not the UTF-8 input: 20 accented letters that take
    // 40 bytes in UTF-8 are 20 here and pass.
    if (ansi.size() > 20) {
        std::fprintf(stderr, "marivelle-tool: a password has at most 20 characters\n");
        return tool::kUsageError;
    }
    plat::BootHeadless(64, 64, SaverModule());
    // Room for 20 characters and a terminator; the zero fill ends the string at any accepted
    // length.
    char buffer[21] = {};
    std::memcpy(buffer, ansi.data(), ansi.size());
    ScramblePassword(buffer);
    // Prints as many bytes as the password has, without looking for a terminator. The unsigned
    // cast keeps a byte such as 0xE9 as "e9" instead of a sign-extended "ffffffe9".
    for (size_t i = 0; i < ansi.size(); ++i) std::printf("%02x", static_cast<unsigned char>(buffer[i]));
    std::printf("\n");
    // Writing through a volatile pointer keeps the compiler from dropping these stores, since the
    // buffer is not read again.
    volatile char* wipe = buffer;
    for (size_t i = 0; i < sizeof buffer; ++i) wipe[i] = 0;
    return 0;
}

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

// main searches this table by exact name. A new command needs a row here and its own text in
// kHelp, which is not built from the table.
const Command kCommands[] = {
    {"settings", CmdSettings}, {"dancers", CmdDancers}, {"render", CmdRender},
    {"scramble", CmdScramble}, {"bench", tool::RunBench}, {"profile", tool::RunProfile},
    {"soak", tool::RunSoak},
    {"spin", tool::RunSpin},
};

}  // namespace

namespace tool {

void PrintHelp() { std::fputs(kHelp, stdout); }

void PrintVersion() { std::printf("marivelle-tool (Marivelle) %s\n", plat::ProgramVersion()); }

}  // namespace tool

int main(int argc, char** argv) {
    // Options before the command are the tool's own; the first other word names the command.
    static const struct option kToolOptions[] = {
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
    // Silences getopt's own messages, leaving UsageError's single line as the output.
    opterr = 0;
    for (;;) {
        // The leading '+' stops parsing at the first word that is not an option, so options after
        // the command stay untouched for its handler.
        int c = getopt_long(argc, argv, "+:h", kToolOptions, nullptr);
        if (c == -1) break;
        if (c == 'h') {
            tool::PrintHelp();
            return 0;
        }
        if (c == 'V') {
            tool::PrintVersion();
            return 0;
        }
        // An unknown short option leaves its letter in optopt; an unknown long one leaves 0 and is
        // taken from argv below.
        if (optopt != 0) return tool::UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        std::string word = argv[optind - 1];
        // Cuts any value off the reported word: "--size=800x600" ahead of the command is named as
        // '--size'.
        return tool::UsageError("unknown option '" + word.substr(0, word.find('=')) + "'");
    }
    if (optind >= argc) return tool::UsageError("no command given");
    std::string cmd = argv[optind];
    std::vector<std::string> args(argv + optind + 1, argv + argc);
    if (cmd == "help") {
        tool::PrintHelp();
        return 0;
    }
    for (const Command& c : kCommands)
        if (cmd == c.name) return c.run(args);
    return tool::UsageError("unknown command '" + cmd + "'");
}
