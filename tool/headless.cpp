// The saver window run headless: created as saver mode creates it, then driven tick by
// tick on the virtual clock.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "animation/animation.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/calendar.h"
#include "platform/core/handle_ranges.h"
#include "platform/profile/profile.h"
#include "platform/user/user.h"
#include "programs/command_line.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tool/tool.h"

namespace tool {

// Boots the platform without a display, creates the saver window and pumps its messages, so a
// command can advance the saver by a counted number of timer ticks. StartSaverHeadless has to run
// first, because RunTicks and ShowPromptHeadless work on the window and active backend it leaves
// behind. A size is written only once both sides have parsed.
bool ParseSize(const std::string& text, Size& out) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w, h;
    if (!ParseInt(text.substr(0, x), 64, 8192, w) || !ParseInt(text.substr(x + 1), 64, 8192, h)) return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

bool ParseInt(const std::string& text, long minValue, long maxValue, long& out) {
    return plat::ParseWholeNumber(text, minValue, maxValue, out);
}

bool StartSaverHeadless(const Size& size, int rows, long clockSeconds, bool preRoll) {
    plat::BootHeadless(size.width, size.height, SaverModule());
    plat::SetCalendarClock(static_cast<DWORD>(clockSeconds));
    StartSaverModule(plat::ranges::kInstanceHandle);
    // A negative row count sets no override, so the profile's own value stands.
    if (rows >= 0) plat::profile::SetOverride(SaverTexts.sectionName, "Trelvos", std::to_string(rows));
    PreRollSteps = preRoll ? 1000 : 0;
    return CreateSaverWindow(AppInstance, 0) != 0;
}

// Counts only WM_TIMER messages for the saver window; others are dispatched but not counted. The
// last counted tick is still dispatched before the loop ends, and WM_QUIT ends it early.
void RunTicks(long ticks) {
    long seen = 0;
    MSG msg;
    while (seen < ticks && GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_TIMER && msg.hwnd == SaverWindow) ++seen;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void FlushScreen() { plat::user::FlushScreen(); }

bool ShowPromptHeadless(plat::Surface& capture, int frames) {
    auto* backend = static_cast<plat::HeadlessBackend*>(plat::ActiveBackend());
    plat::profile::SetOverride(SaverTexts.sectionName, SaverTexts.passwordFlagKey, "1");
    int seen = 0;
    bool shown = false;
    backend->SetPresentHandler([&](plat::HeadlessBackend& b) {
        // The prompt is up once the active window is no longer the saver window.
        HWND active = GetActiveWindow();
        if (!active || active == SaverWindow) return;
        shown = true;
        // Equality rather than >= makes the copy happen once, even if more frames are presented
        // before the loop ends.
        if (++seen == frames) {
            capture.Resize(b.Screen().Width(), b.Screen().Height());
            capture.CopyFrom(b.Screen(), b.Screen().Bounds(), 0, 0);
            plat::Event stop;
            stop.type = plat::EventType::Terminate;
            b.Script(stop);
        }
    });
    plat::Event key;
    key.type = plat::EventType::KeyDown;
    key.vk = VK_SPACE;
    key.timeMs = backend->NowMs();
    backend->Script(key);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The handler captures this function's locals by reference, so it must be removed before they
    // go out of scope.
    backend->SetPresentHandler(nullptr);
    return shown;
}

}  // namespace tool
