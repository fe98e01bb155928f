// marivelle-tool spin: the spin-arrow test dialog drawn headless to a PNG, with its control
// of 15 by 15 pixels and its larger one of an even width; --pressed holds the larger one's
// upper half down, as the picture shows it while the button is held.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/image_io.h"
#include "platform/boot/boot.h"
#include "shell/shell.h"
#include "tool/options.h"
#include "tool/spin_dialog.h"
#include "tool/tool.h"

namespace {

// RunSpin boots the headless screen and runs the dialog modally; the dialog's init hook queues any
// press and starts a timer. When that fires inside the dialog's message loop, TakeShot copies the
// window into g_shot and ends the dialog, so RunSpin can go on to write the PNG.
constexpr UINT kShotTimer = 0x5917;
constexpr UINT kShotDelayMs = 100;

struct Shot {
    plat::HeadlessBackend* backend = nullptr;
    plat::Surface picture;
    bool pressed = false;
    bool taken = false;
};
Shot g_shot;

void CALLBACK TakeShot(HWND, UINT, UINT, DWORD) {
    KillTimer(0, kShotTimer);
    HWND dlg = GetActiveWindow();
    // Composes pending drawing first, since the copy below reads the screen's pixels.
    tool::FlushScreen();
    RECT r;
    GetWindowRect(dlg, &r);
    plat::IRect area{r.left, r.top, r.right, r.bottom};
    // Clips to the screen, so a dialog reaching past an edge gives a smaller picture.
    area = area.Intersect(g_shot.backend->Screen().Bounds());
    g_shot.picture.Resize(area.Width(), area.Height());
    g_shot.picture.CopyFrom(g_shot.backend->Screen(), area, 0, 0);
    g_shot.taken = true;
    EndDialog(dlg, IDOK);
}

void PressLargeUpperHalf(HWND dlg) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, spin_dialog::kLargeSpin), &r);
    plat::Event ev;
    ev.x = (r.left + r.right) / 2;
    // A quarter down is the middle of the upper half: with a height of 40, 10 pixels below the
    // top.
    ev.y = r.top + (r.bottom - r.top) / 4;
    ev.timeMs = g_shot.backend->NowMs();
    ev.type = plat::EventType::MouseMove;
    g_shot.backend->Script(ev);
    // No button-up follows, so the arrow is still held when the timer fires.
    ev.type = plat::EventType::ButtonDown;
    ev.button = plat::kButtonLeft;
    g_shot.backend->Script(ev);
}

}  // namespace

namespace tool {

int RunSpin(const std::vector<std::string>& args) {
    std::string out;
    const std::vector<Option> table = {TextValue("out", out), Flag("pressed", g_shot.pressed)};
    if (int rc; !ParseOptions(args, table, rc)) return rc;
    if (out.empty()) return UsageError("spin needs --out");
    g_shot.backend = &plat::BootHeadless(320, 160, SaverModule());
    spin_dialog::Use();
    spin_dialog::OnInit = [](HWND dlg) {
        // The dialog has already resized its controls when this hook runs, so the press is aimed
        // at the final rectangle.
        if (g_shot.pressed) PressLargeUpperHalf(dlg);
        SetTimer(0, kShotTimer, kShotDelayMs, TakeShot);
    };
    spin_dialog::Run();
    spin_dialog::OnInit = nullptr;
    // Stays false if the dialog failed to open or closed before the timer fired.
    if (!g_shot.taken) {
        std::fprintf(stderr, "marivelle-tool: the spin-arrow dialog could not be shown\n");
        return 1;
    }
    if (!plat::WritePng(g_shot.picture, out)) {
        std::fprintf(stderr, "marivelle-tool: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tool
