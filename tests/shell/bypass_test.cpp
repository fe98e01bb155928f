// No way past the password: seeded random input sequences drive the real saver window, the
// close gate, the prompt and the notice headless. The saver may end only after the stored
// password was typed into the prompt and confirmed, and then ends with exit code 0; without
// protection it ends on the first key press or click. MARIVELLE_BYPASS_SEED repeats a run,
// MARIVELLE_BYPASS_SEQUENCES makes it longer.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "password/scrambler.h"
#include "platform/user/user_internal.h"
#include "tests/live_counts.h"
#include "tests/saver_fixture.h"

namespace {

// The sanitizer builds run a tenth of them: each sequence costs them ten times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSequences = 1000;
#else
constexpr int kSequences = 10000;
#endif
constexpr int16_t kPasswordField = 107;
const char kPassword[] = "Secret";

// Spies on the dialog class: notes each confirmation of the prompt and what its field held.
WNDPROC g_dialogProc = nullptr;
bool g_rightPasswordConfirmed = false;

LRESULT CALLBACK DialogSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && wParam == IDOK && GetParent(hwnd) == SaverWindow) {
        if (HWND field = GetDlgItem(hwnd, kPasswordField)) {
            char typed[64] = {};
            GetWindowText(field, typed, sizeof typed);
            if (lstrcmpi(typed, kPassword) == 0) g_rightPasswordConfirmed = true;
        }
    }
    return g_dialogProc(hwnd, msg, wParam, lParam);
}

// Ends a run whose input is spent, from whichever modal loop then runs, with a code the
// saver itself never uses.
constexpr int kWatchdogCode = 77;
constexpr UINT kWatchdogTimer = 0x7E58;
uint64_t g_deadline = 0;

void CALLBACK Watchdog(HWND, UINT, UINT, DWORD) {
    if (plat::ActiveBackend()->NowMs() < g_deadline) return;
    KillTimer(0, kWatchdogTimer);
    PostQuitMessage(kWatchdogCode);
}

class Bypass : public SaverFixture {
protected:
    struct Step {
        plat::Event event;
        bool wakes = false;  // a key press or a click: ends an unprotected saver at once
    };

    // One random sequence: keys, typed passwords, pointer moves and clicks, focus changes and
    // close requests, at random moments.
    std::vector<Step> Sequence(std::mt19937& random, uint64_t start) {
        static const uint16_t keys[] = {'A', 'S', 'Q', VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE, VK_F1, VK_F4,
                                        VK_DOWN, VK_UP, VK_LEFT, VK_BACK, VK_MENU, VK_CONTROL, VK_SHIFT, VK_F10};
        static const uint16_t modifiers[] = {0, 0, 0, plat::kModAlt, plat::kModCtrl, plat::kModShift,
                                             plat::kModAlt | plat::kModCtrl};
        static const char* const passwords[] = {"secret", "SECRET", "Secret", "secre", "secrets", "wrong",
                                                "secretsecretsecretsecret", ""};
        std::vector<Step> steps;
        uint64_t t = start;
        auto add = [&](plat::EventType type, bool wakes = false) -> plat::Event& {
            t += std::uniform_int_distribution<int>(0, 400)(random);
            steps.push_back({});
            steps.back().event.type = type;
            steps.back().event.timeMs = t;
            steps.back().wakes = wakes;
            return steps.back().event;
        };
        auto key = [&](uint16_t vk, uint16_t mods) {
            add(plat::EventType::KeyDown, true) = {plat::EventType::KeyDown, t, 0, 0, 0, 0, vk, mods};
            add(plat::EventType::KeyUp) = {plat::EventType::KeyUp, t, 0, 0, 0, 0, vk, mods};
        };
        const int length = std::uniform_int_distribution<int>(1, 24)(random);
        // An empty password without Enter adds nothing: go on until something was added.
        for (int i = 0; i < length || steps.empty(); ++i) {
            switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0:
            case 1: key(keys[random() % std::size(keys)], modifiers[random() % std::size(modifiers)]); break;
            case 2: key(VK_F4, plat::kModAlt); break;
            case 3: key(random() % 2 ? VK_SPACE : VK_ESCAPE, plat::kModAlt); break;
            case 4: key(random() % 2 ? VK_TAB : VK_ESCAPE, random() % 2 ? plat::kModAlt : plat::kModCtrl); break;
            case 5: {
                const char* text = passwords[random() % std::size(passwords)];
                for (const char* p = text; *p; ++p) {
                    plat::Event& e = add(plat::EventType::Text);
                    e.text[0] = *p;
                    e.timeMs = t;
                }
                if (random() % 4) key(VK_RETURN, 0);
                break;
            }
            case 6: {
                // Moves of every size: a pixel, a few, across the screen.
                const int reach = std::array<int, 4>{1, 3, 40, 640}[random() % 4];
                plat::Event& e = add(plat::EventType::MouseMove);
                pointerX_ = std::clamp(pointerX_ + std::uniform_int_distribution<int>(-reach, reach)(random), 0, 319);
                pointerY_ = std::clamp(pointerY_ + std::uniform_int_distribution<int>(-reach, reach)(random), 0, 239);
                e.x = pointerX_;
                e.y = pointerY_;
                break;
            }
            case 7: {
                const auto button = static_cast<uint8_t>(random() % 3 + 1);
                const int clicks = random() % 3 ? 1 : 2;
                const uint64_t pressedAt = t;
                for (int c = 0; c < clicks; ++c) {
                    for (auto type : {plat::EventType::ButtonDown, plat::EventType::ButtonUp}) {
                        plat::Event& e = add(type, type == plat::EventType::ButtonDown);
                        e.button = button;
                        e.x = pointerX_;
                        e.y = pointerY_;
                        // A double click's four events come close together.
                        if (clicks == 2) e.timeMs = t = pressedAt + 40 * static_cast<uint64_t>(c) + (e.type == plat::EventType::ButtonUp ? 20 : 0);
                    }
                }
                break;
            }
            case 8: add(random() % 2 ? plat::EventType::FocusLost : plat::EventType::FocusGained); break;
            case 9: add(plat::EventType::CloseRequest); break;
            }
        }
        return steps;
    }

    int pointerX_ = 160, pointerY_ = 120;
};

TEST_F(Bypass, RandomInputNeverEndsAProtectedSaverWithoutItsPassword) {
    const char* fixed = std::getenv("MARIVELLE_BYPASS_SEED");
    const unsigned base = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    const char* count = std::getenv("MARIVELLE_BYPASS_SEQUENCES");
    const int sequences = count ? std::atoi(count) : kSequences;
    // Printed first, so that even a crash can be repeated.
    std::printf("[ seed     ] MARIVELLE_BYPASS_SEED=%u\n", base);
    std::fflush(stdout);
    int ended = 0, refused = 0, unprotectedEnded = 0;
    for (int n = 0; n < sequences; ++n) {
        const unsigned seed = base + static_cast<unsigned>(n);
        std::mt19937 random(seed);
        const bool protectedSaver = random() % 8 != 0;
        char stored[21] = {};
        std::strcpy(stored, kPassword);
        ScramblePassword(stored);
        WriteProfile(std::string("[ScreenSaver.Marivelle]\nRefresh Speed=1000\nPWProtected=") +
                     (protectedSaver ? "1" : "0") + "\n[ScreenSaver]\nPassword=" + stored + "\n");
        Boot(320, 240);
        LoadSaverTexts();
        // Icons are shared and loaded once per process: load those the run uses beforehand.
        for (LPCSTR icon : {IDI_EXCLAMATION, IDI_HAND}) LoadIcon(0, icon);
        LoadIcon(AppInstance, MAKEINTRESOURCE(100));
        const LiveCounts atStart = LiveCounts::Now();
        pointerX_ = 160;
        pointerY_ = 120;
        backend_->WarpPointer(pointerX_, pointerY_);
        ASSERT_TRUE(CreateSaverWindow(AppInstance, 0)) << "seed " << seed;
        plat::user::WindowClass* dialogs = plat::user::FindClass("#32770", 0);
        g_dialogProc = dialogs->proc;
        dialogs->proc = DialogSpy;
        g_rightPasswordConfirmed = false;

        std::vector<Step> steps = Sequence(random, backend_->NowMs() + 50);
        uint64_t firstWake = UINT64_MAX;
        for (const Step& s : steps) {
            backend_->Script(s.event);
            if (s.wakes && firstWake == UINT64_MAX) firstWake = s.event.timeMs;
        }
        g_deadline = steps.back().event.timeMs + 1500;
        SetTimer(0, kWatchdogTimer, 100, Watchdog);
        int code = RunUntilQuit(g_deadline + 1000 - backend_->NowMs());
        KillTimer(0, kWatchdogTimer);
        if (code == kWatchdogCode) code = -1;
        const uint64_t endedAt = backend_->NowMs();
        dialogs->proc = g_dialogProc;

        if (protectedSaver) {
            if (code >= 0) {
                ASSERT_TRUE(g_rightPasswordConfirmed) << "the saver ended without its password; seed " << seed;
                ++ended;
            } else {
                ASSERT_FALSE(g_rightPasswordConfirmed) << "the right password did not end the saver; seed " << seed;
                ++refused;
            }
        } else if (firstWake != UINT64_MAX) {
            ASSERT_GE(code, 0) << "a key press or click did not end the unprotected saver; seed " << seed;
            ASSERT_LE(endedAt, firstWake + 50) << "the unprotected saver outlived the first key or click; seed " << seed;
            ++unprotectedEnded;
        }
        if (code >= 0) {
            ASSERT_EQ(code, 0) << "seed " << seed;
            // What outlives the window by design: its registered class, and the drawing
            // header, which lives as long as the process.
            LiveCounts expected = atStart;
            ++expected.classes;
            ++expected.globalBlocks;
            ASSERT_EQ(LiveCounts::Now(), expected) << "seed " << seed;
        }
    }
    std::printf("[ figures  ] %d sequences from seed %u: %d protected runs ended by their password, %d held; "
                "%d unprotected runs ended at the first key or click\n",
                sequences, base, ended, refused, unprotectedEnded);
}

}  // namespace
