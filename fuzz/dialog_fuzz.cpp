// A libFuzzer target for the dialog manager: the change-password dialog (2000) or the
// configuration dialog (2003) runs its modal loop while the input drives it with keys,
// typed text, pointer moves and clicks, and messages sent or posted to the active window,
// the focus and their children. Afterwards every dialog must be gone and every window,
// timer, hook, DC and GDI object given back.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "config/configure.h"
#include "password/change_password.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/user/user_internal.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/event_script.h"
#include "tests/live_counts.h"

namespace {

constexpr UINT kTimerId = 0xF022;
constexpr int kOpsPerTick = 4;
constexpr int kGraceTicks = 200;

const uint16_t kKeys[] = {VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME,
                          VK_END, VK_DELETE, VK_BACK, VK_F1, VK_F4, VK_MENU, VK_SHIFT, VK_CONTROL, 'A', 'C', 'O',
                          'P', 'R', 'T', '1', '5', VK_F10, VK_INSERT, VK_PRIOR, VK_NEXT};
// Messages whose parameters hold no pointers, so any value is fair.
const UINT kMessages[] = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_LBUTTONDOWN,
                          WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_COMMAND,
                          WM_SYSCOMMAND, WM_ENABLE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_NCACTIVATE,
                          WM_CANCELMODE, WM_CLOSE, WM_ERASEBKGND, WM_CTLCOLOR, WM_SETFONT, WM_GETFONT, WM_HSCROLL,
                          WM_VSCROLL, WM_NEXTDLGCTL, WM_GETTEXTLENGTH, WM_SHOWWINDOW, WM_NCLBUTTONDOWN,
                          DM_SETDEFID, DM_GETDEFID, BM_SETCHECK, BM_GETCHECK, BM_SETSTATE, BM_SETSTYLE, EM_LIMITTEXT,
                          EM_SETSEL, EM_GETSEL, STM_GETICON, WM_USER + 7, 0x7FFF};
const WPARAM kCommands[] = {SC_CLOSE, SC_MOVE, SC_KEYMENU, 0xF000, 0xF020, 0xF030, 0xF040, 0xF050, 0xF120,
                            0xF130, 0xF150, IDOK, IDCANCEL, 100, 104, 105, 106, 109, 202, 204, 205, 207};

struct Run {
    std::vector<uint8_t> ops;
    size_t next = 0;
    int graceTicks = 0;
    bool forcedQuit = false;
};
Run* g_run = nullptr;

uint8_t Take() { return g_run->next < g_run->ops.size() ? g_run->ops[g_run->next++] : 0; }

void Script(plat::Event ev) {
    events::Script(*static_cast<plat::HeadlessBackend*>(plat::ActiveBackend()), ev);
}

HWND Pick(uint8_t which) {
    HWND base = which & 1 ? GetFocus() : GetActiveWindow();
    plat::user::Window* w = plat::user::Get(base);
    if (!w || w->children.empty() || (which >> 1) == 0) return base;
    return w->children[(which >> 1) % w->children.size()];
}

void ApplyOne() {
    const uint8_t op = Take();
    const uint8_t a = Take(), b = Take(), c = Take();
    const int width = plat::ActiveBackend()->ScreenWidth(), height = plat::ActiveBackend()->ScreenHeight();
    const int x = a * width / 256, y = b * height / 256;
    switch (op % 9) {
    case 0: Script(events::KeyDown(kKeys[a % std::size(kKeys)], static_cast<uint16_t>(b & 7))); break;
    case 1: Script(events::KeyUp(kKeys[a % std::size(kKeys)], static_cast<uint16_t>(b & 7))); break;
    case 2: {
        // Any bytes, well formed UTF-8 or not.
        const char text[] = {static_cast<char>(a ? a : 'x'), static_cast<char>(b & 0x80 ? b : 0), 0};
        Script(events::Text(text));
        break;
    }
    case 3: Script(events::MouseMove(x, y)); break;
    case 4: Script(events::ButtonDown(x, y, static_cast<uint8_t>(c % 3 + 1))); break;
    case 5: Script(events::ButtonUp(x, y, static_cast<uint8_t>(c % 3 + 1))); break;
    case 6: {
        UINT msg = kMessages[a % std::size(kMessages)];
        WPARAM wParam = msg == WM_SYSCOMMAND || msg == WM_COMMAND ? kCommands[b % std::size(kCommands)] : b;
        LPARAM lParam = static_cast<LPARAM>(c) * 0x10001;
        if (HWND target = Pick(c)) (op & 0x10 ? PostMessage(target, msg, wParam, lParam) : SendMessage(target, msg, wParam, lParam));
        break;
    }
    case 7: {
        char text[40] = {};
        for (size_t i = 0; i < sizeof text - 1 && i < a % 40; ++i) text[i] = static_cast<char>(Take() | 1);
        if (HWND target = Pick(c)) SendMessage(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        char back[40];
        if (HWND target = Pick(b)) SendMessage(target, WM_GETTEXT, a % sizeof back, reinterpret_cast<LPARAM>(back));
        break;
    }
    case 8: Script(events::Of(a & 1 ? plat::EventType::FocusLost : plat::EventType::FocusGained)); break;
    }
}

void CALLBACK Tick(HWND, UINT, UINT, DWORD) {
    if (!g_run) return;
    if (g_run->next < g_run->ops.size()) {
        for (int i = 0; i < kOpsPerTick && g_run->next < g_run->ops.size(); ++i) ApplyOne();
        return;
    }
    if (++g_run->graceTicks > kGraceTicks) {
        g_run->forcedQuit = true;
        KillTimer(0, kTimerId);
        PostQuitMessage(0);
        return;
    }
    // The input is spent: bring the display's focus back, let go of the buttons and ask
    // every dialog to go, as a person pressing Esc would.
    Script(events::Of(plat::EventType::FocusGained));
    Script(events::KeyUp(VK_MENU));
    int x = 0, y = 0;
    plat::ActiveBackend()->GetPointer(x, y);
    for (uint8_t button : {plat::kButtonLeft, plat::kButtonMiddle, plat::kButtonRight})
        Script(events::ButtonUp(x, y, button));
    Script(events::KeyDown(VK_ESCAPE));
    Script(events::KeyUp(VK_ESCAPE));
    if (HWND active = GetActiveWindow()) PostMessage(active, WM_COMMAND, IDCANCEL, 0);
}

void Setup() {
    static bool done = [] {
        char dir[] = "/tmp/marivelle-fuzz-dialog-XXXXXX";
        if (!::mkdtemp(dir)) __builtin_trap();
        ::setenv("MARIVELLE_WINDIR", dir, 1);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup();
    plat::BootHeadless(640, 480, SaverModule());
    StartSaverModule(plat::ranges::kInstanceHandle);
    LoadSaverTexts();
    // Icons are shared and loaded once per process: load those the dialogs use beforehand.
    for (LPCSTR icon : {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION}) LoadIcon(0, icon);
    LoadIcon(AppInstance, MAKEINTRESOURCE(100));
    const LiveCounts before = LiveCounts::Now();

    Run run;
    run.ops.assign(data + (size ? 1 : 0), data + size);
    g_run = &run;
    SetTimer(0, kTimerId, 30, Tick);
    const bool configuration = size && (data[0] & 1);
    if (configuration)
        DialogBox(AppInstance, MAKEINTRESOURCE(2003), 0, SCREENSAVERCONFIGUREDIALOG);
    else
        DialogBox(AppInstance, MAKEINTRESOURCE(2000), 0, DLGCHANGEPASSWORD);
    KillTimer(0, kTimerId);
    g_run = nullptr;

    // A dialog that Esc and Cancel cannot end would be a fault of its own.
    if (run.forcedQuit) __builtin_trap();
    if (const LiveCounts after = LiveCounts::Now(); !(after == before)) {
        std::cerr << "before: " << before << "\nafter:  " << after << "\n";
        __builtin_trap();
    }
    std::filesystem::remove(std::string(std::getenv("MARIVELLE_WINDIR")) + "/control.ini");
    return 0;
}
