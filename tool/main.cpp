// marivelle-tool: prints the settings as the saver reads them, runs the saver window
// headless to list the dancers or render frames, scrambles a password for checks, and
// runs the benchmarks.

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
#include "platform/core/platform.h"
#include "platform/kernel/codepage.h"
#include "platform/profile/profile.h"
#include "platform/user/user_internal.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tool/tool.h"

namespace {

constexpr int kUsageError = 2;

const char kHelp[] =
    "usage: marivelle-tool COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  settings                 print the saver's settings as it reads them\n"
    "  dancers --size WxH --rows N --clock SECONDS [--no-preroll] [--ticks K]\n"
    "                           create the saver window headless and list the dancers:\n"
    "                           one line 'i x y dx dy pose' per live dancer\n"
    "  render --size WxH --rows N --clock SECONDS --ticks K --out FILE.png\n"
    "         [--gif FILE.gif --every M] [--prompt]\n"
    "                           the screen after K ticks as a PNG; optionally an animated\n"
    "                           GIF of every M-th frame; --prompt shows the password prompt\n"
    "  scramble                 read one password from standard input and print its\n"
    "                           stored form as hexadecimal bytes\n"
    "  bench [--size WxH] [--rows N]\n"
    "                           time the animation tick against a memcpy floor and an\n"
    "                           SDL2 blitting peer\n"
    "\n"
    "The profile file is the saver's own: $MARIVELLE_WINDIR/control.ini, else\n"
    "$XDG_CONFIG_HOME/marivelle/control.ini, else ~/.config/marivelle/control.ini.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "marivelle-tool: %s (try --help)\n", message.c_str());
    return kUsageError;
}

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

// Parses the options a command allows; on error prints one line and returns false.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& allowed, Options& o,
                  std::string& error) {
    auto allowedHas = [&](const std::string& a) {
        for (const auto& x : allowed)
            if (x == a) return true;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!allowedHas(a)) {
            error = "unknown option '" + a + "'";
            return false;
        }
        bool flag = a == "--no-preroll" || a == "--prompt";
        if (flag) {
            if (a == "--no-preroll") o.preRoll = false;
            if (a == "--prompt") o.prompt = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "option '" + a + "' needs a value";
            return false;
        }
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--size") {
            ok = tool::ParseSize(v, o.size);
            o.haveSize = ok;
        } else if (a == "--rows") {
            ok = tool::ParseInt(v, 0, 100, o.rows);
        } else if (a == "--clock") {
            ok = tool::ParseInt(v, 0, 4294967295L, o.clock);
        } else if (a == "--ticks") {
            ok = tool::ParseInt(v, 0, 10000000, o.ticks);
        } else if (a == "--every") {
            ok = tool::ParseInt(v, 1, 1000000, o.every);
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--gif") {
            o.gif = v;
        }
        if (!ok) {
            error = "bad value '" + v + "' for " + a;
            return false;
        }
    }
    return true;
}

int CmdSettings(const std::vector<std::string>& args) {
    if (!args.empty()) return Usage("settings takes no options");
    plat::BootHeadless(640, 480);
    AppInstance = 0x8001;
    LoadString(AppInstance, 1007, SaverTexts.sectionName, sizeof SaverTexts.sectionName);
    LoadSaverTexts();
    ReadSaverSettings();
    std::printf("refreshMs=%u\n", static_cast<unsigned>(SaverSettings.refreshMs));
    std::printf("passwordProtected=%u\n", static_cast<unsigned>(static_cast<uint16_t>(SaverSettings.passwordProtected)));
    std::printf("backgroundColor=0x%08X\n", static_cast<unsigned>(SaverSettings.backgroundColor));
    std::printf("clearFirst=%u\n", static_cast<unsigned>(static_cast<uint16_t>(SaverSettings.clearFirst)));
    std::printf("dancerCount=%d\n", static_cast<int>(SaverSettings.dancerCount));
    return 0;
}

int CmdDancers(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, {"--size", "--rows", "--clock", "--no-preroll", "--ticks"}, o, error)) return Usage(error);
    if (!o.haveSize || o.rows < 0 || o.clock < 0) return Usage("dancers needs --size, --rows and --clock");
    if (!tool::StartSaverHeadless(o.size, static_cast<int>(o.rows), o.clock, o.preRoll)) {
        std::fprintf(stderr, "marivelle-tool: the saver window could not be created\n");
        return 1;
    }
    if (o.ticks > 0) tool::RunTicks(o.ticks);
    for (int i = 0; i < SaverSettings.dancerCount; ++i) {
        const DANCER& d = Dancers[i];
        std::printf("%d %d %d %d %d %d\n", i, d.x, d.y, d.dx, d.dy, d.pose);
    }
    return 0;
}

int CmdRender(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, {"--size", "--rows", "--clock", "--ticks", "--out", "--gif", "--every", "--prompt"}, o, error))
        return Usage(error);
    if (!o.haveSize || o.rows < 0 || o.clock < 0 || o.ticks < 0 || o.out.empty())
        return Usage("render needs --size, --rows, --clock, --ticks and --out");
    if (!tool::StartSaverHeadless(o.size, static_cast<int>(o.rows), o.clock, true)) {
        std::fprintf(stderr, "marivelle-tool: the saver window could not be created\n");
        return 1;
    }
    auto* backend = static_cast<plat::HeadlessBackend*>(plat::ActiveBackend());
    std::unique_ptr<plat::GifWriter> gif;
    if (!o.gif.empty()) {
        gif = std::make_unique<plat::GifWriter>();
        int delay = std::max(1, static_cast<int>(SaverSettings.refreshMs * o.every / 10));
        if (!gif->open(o.gif, o.size.width, o.size.height, delay)) {
            std::fprintf(stderr, "marivelle-tool: cannot write %s\n", o.gif.c_str());
            return 1;
        }
    }
    for (long t = 0; t < o.ticks; ++t) {
        tool::RunTicks(1);
        if (gif && (t + 1) % o.every == 0) {
            tool::FlushScreen();
            gif->addFrame(backend->Screen());
        }
    }
    plat::Surface shot;
    if (o.prompt) {
        if (!tool::ShowPromptHeadless(shot)) {
            std::fprintf(stderr, "marivelle-tool: the password prompt could not be shown\n");
            return 1;
        }
    } else {
        tool::FlushScreen();
        shot.Resize(backend->Screen().Width(), backend->Screen().Height());
        shot.CopyFrom(backend->Screen(), backend->Screen().Bounds(), 0, 0);
    }
    if (gif) gif->close();
    if (!plat::WritePng(shot, o.out)) {
        std::fprintf(stderr, "marivelle-tool: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}

int CmdScramble(const std::vector<std::string>& args) {
    if (!args.empty()) return Usage("scramble takes no options");
    std::string line;
    if (!std::getline(std::cin, line)) line.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string ansi;
    if (!plat::Utf8ToAnsi(line.c_str(), ansi)) {
        std::fprintf(stderr, "marivelle-tool: the password has a character outside the Windows-1252 code page\n");
        return kUsageError;
    }
    if (ansi.size() > 20) {
        std::fprintf(stderr, "marivelle-tool: a password has at most 20 characters\n");
        return kUsageError;
    }
    plat::BootHeadless(64, 64);
    char buffer[21] = {};
    std::memcpy(buffer, ansi.data(), ansi.size());
    ScramblePassword(buffer);
    for (size_t i = 0; i < ansi.size(); ++i) std::printf("%02x", static_cast<unsigned char>(buffer[i]));
    std::printf("\n");
    volatile char* wipe = buffer;
    for (size_t i = 0; i < sizeof buffer; ++i) wipe[i] = 0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    std::string cmd = args.front();
    args.erase(args.begin());
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (cmd == "settings") return CmdSettings(args);
    if (cmd == "dancers") return CmdDancers(args);
    if (cmd == "render") return CmdRender(args);
    if (cmd == "scramble") return CmdScramble(args);
    if (cmd == "bench") return tool::RunBench(args);
    return Usage("unknown command '" + cmd + "'");
}
