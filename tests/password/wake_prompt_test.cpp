// The wake-up prompt end to end, headless: the saver runs, the gate shows the prompt over
// it, and scripted keys answer it; the incorrect-password notice over the prompt; the
// commands the prompt ignores; and the order in which the three windows learn of the
// activation moving between them.

#include <cstring>
#include <string>
#include <vector>

#include "password/scrambler.h"
#include "platform/user/menu.h"
#include "platform/user/user_internal.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/saver_fixture.h"

namespace {

// Each test puts a password, or its absence, in the profile and starts the saver. Seven of the
// eight then call the gate through Gate, which blocks in the prompt's modal loop while scripted
// steps run inside it; the wake-up test lets the saver's own message loop reach the gate. Steps
// copy what they see into locals of the test, which are checked after the gate returns, when the
// dialogs are gone. The gate answers 1 to let the user through and 0 to refuse. Two tests also
// install spy window procedures that report through the globals below, so Spy must follow
// StartSaver and precede the gate.
constexpr int16_t kPasswordField = 107;
// The prompt and the notice both have their icon under this id.
constexpr int16_t kIconStatic = 108;

// One activation message as a spy saw it. lParam is not kept, so comparing logs says nothing about
// it.
struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    bool operator==(const Logged&) const = default;
};

// Window procedures are plain function pointers and cannot capture a fixture, so the spies share
// their state through globals.
std::vector<Logged> g_log;
int g_saverTicks = 0;
WNDPROC g_saverProc = nullptr, g_dialogProc = nullptr;

// WM_ACTIVATEAPP is logged although no test expects one: a stray one would make the logs differ.
bool IsActivation(UINT msg) { return msg == WM_ACTIVATE || msg == WM_NCACTIVATE || msg == WM_ACTIVATEAPP; }

// The message is logged before it is passed on, so whatever its handling sends in turn lands after
// it in the log.
LRESULT CALLBACK SaverSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsActivation(msg)) g_log.push_back({hwnd, msg, wParam});
    if (msg == WM_TIMER) ++g_saverTicks;
    return g_saverProc(hwnd, msg, wParam, lParam);
}

// One procedure serves both the prompt and the notice; the hwnd in each entry tells them apart.
LRESULT CALLBACK DialogSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsActivation(msg)) g_log.push_back({hwnd, msg, wParam});
    return g_dialogProc(hwnd, msg, wParam, lParam);
}

class WakePrompt : public SaverFixture {
protected:
    void SetUp() override {
        SaverFixture::SetUp();
        // The globals outlive a test, so entries left by an earlier one in the same process would
        // break the comparison.
        g_log.clear();
        g_saverTicks = 0;
    }
    void TearDown() override {
        // Gate stops the driver itself, but the wake-up test starts it directly and relies on this
        // call.
        driver_.Stop();
        EXPECT_FALSE(driver_.TimedOut()) << "a modal loop outlived its steps";
        SaverFixture::TearDown();
    }

    // Protection on, with `password` stored in its scrambled form.
    void Protect(const char* password) {
        // Twenty characters and a terminator: strncpy adds no zero when the text fills all 20, so
        // the zeroed last byte ends it. A longer password is cut.
        char stored[21] = {};
        std::strncpy(stored, password, 20);
        ScramblePassword(stored);
        // The flag goes in the saver's own section, the password in the common [ScreenSaver] one.
        WriteProfile("[ScreenSaver.Marivelle]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=" + std::string(stored) +
                     "\r\n");
    }

    // Watches the activation messages of the saver window and of every dialog made later.
    void Spy() {
        // The saver window already exists, so its own procedure is swapped. Call Spy once per
        // saver: a second call would save SaverSpy as the original, and it would then call itself
        // without end.
        plat::user::Window* saver = plat::user::Get(SaverWindow);
        g_saverProc = saver->proc;
        saver->proc = SaverSpy;
        // The dialogs do not exist yet. A window takes its procedure from its class when it is
        // created, so changing the class catches both of them.
        plat::user::WindowClass* dialogs = plat::user::FindClass("#32770", 0);
        g_dialogProc = dialogs->proc;
        dialogs->proc = DialogSpy;
    }

    // The gate as the saver window's input watch runs it: with a close pending, which lets
    // the saver window give up the activation to the prompt.
    WORD Gate(std::vector<std::function<void()>> steps) {
        // The steps must be in place before the call below, which returns only when the prompt has
        // ended.
        driver_.Start(std::move(steps));
        ClosePending = 1;
        WORD result = VerifyPasswordOnWake(SaverWindow);
        ClosePending = 0;
        // Steps that never had their turn are dropped here and cannot run in a later prompt.
        driver_.Stop();
        return result;
    }

    // The releases are scripted at later offsets to fix their order. Alt+F4 becomes F4 down
    // carrying the Alt flag, F4 up at 1, Alt up at 2; the modifier gets no key-down of its own.
    void Key(uint16_t vk, uint16_t mods = 0) {
        Script(events::KeyDown(vk, mods));
        Script(events::KeyUp(vk, mods), 1);
        if (mods & plat::kModAlt) Script(events::KeyUp(VK_MENU), 2);
        if (mods & plat::kModCtrl) Script(events::KeyUp(VK_CONTROL), 2);
    }
    // Sends characters, not key codes, so upper and lower case arrive as written.
    void Type(const char* text) {
        for (const char* p = text; *p; ++p) {
            char one[2] = {*p, 0};
            Script(events::Text(one));
        }
    }

    static std::string Text(HWND hwnd) {
        char buf[64];
        GetWindowText(hwnd, buf, sizeof buf);
        return buf;
    }

    dialog_test::StepDriver driver_;
};

TEST_F(WakePrompt, RightPasswordInAnyCaseOpensTheGate) {
    Protect("secret");
    StartSaver();
    HWND prompt = 0;
    RECT rect{};
    HWND focus = 0, field = 0, owner = 0, top = 0;
    HICON icon = 0;
    UINT closeFlags = 0;
    std::string caption;
    EXPECT_EQ(Gate({[&] {
                  prompt = GetActiveWindow();
                  rect = dialog_test::WindowRectOf(prompt);
                  focus = GetFocus();
                  field = GetDlgItem(prompt, kPasswordField);
                  owner = GetParent(prompt);
                  // The front of the z-order is the topmost window.
                  top = plat::user::State().zorder.front();
                  caption = Text(prompt);
                  icon = static_cast<HICON>(SendDlgItemMessage(prompt, kIconStatic, STM_GETICON, 0, 0));
                  // closeFlags stays 0 if the system menu or its Close item is absent, and the
                  // check for a grayed item then fails.
                  if (plat::user::Menu* menu = plat::user::GetMenuObject(GetSystemMenu(prompt, FALSE)))
                      for (const auto& item : menu->items)
                          if (item.id == SC_CLOSE) closeFlags = item.flags;
                  Type("SeCrEt");
                  Key(VK_RETURN);
              }}),
              1);
    // If no prompt had come up, GetActiveWindow would have returned the saver window, and the
    // checks below would be about the wrong window.
    ASSERT_NE(prompt, SaverWindow);
    EXPECT_EQ(owner, SaverWindow);
    EXPECT_EQ(top, prompt) << "above the topmost saver window";
    EXPECT_EQ(focus, field);
    EXPECT_EQ(caption, "Marivelle");
    EXPECT_EQ(icon, LoadIcon(0, IDI_EXCLAMATION));
    EXPECT_EQ(closeFlags, static_cast<UINT>(MF_GRAYED | MF_DISABLED));
    // Centred on the screen, whatever the template says.
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // 320, 240 is the middle of a 640 by 480 screen. A prompt 200 wide would have its left edge at
    // 220.
    EXPECT_EQ(rect.left, 320 - w / 2);
    EXPECT_EQ(rect.top, 240 - h / 2);
    EXPECT_FALSE(IsWindow(prompt));
    EXPECT_EQ(GetActiveWindow(), SaverWindow);
}

// A single wrong answer ends the prompt: once the notice is dismissed the gate returns 0 without
// asking again.
TEST_F(WakePrompt, WrongPasswordShowsTheNoticeAndTheGateSaysNo) {
    Protect("secret");
    StartSaver();
    HWND prompt = 0, notice = 0, noticeFocus = 0, noticeOk = 0, top = 0, second = 0, noticeOwner = 0;
    RECT noticeRect{}, promptClient{};
    BOOL promptEnabled = TRUE;
    WORD noticeUp = 0;
    HICON icon = 0;
    EXPECT_EQ(Gate({[&] {
                        prompt = GetActiveWindow();
                        Type("guess");
                        Key(VK_RETURN);
                    },
                    [&] {
                        notice = GetActiveWindow();
                        noticeOwner = GetParent(notice);
                        noticeFocus = GetFocus();
                        noticeOk = GetDlgItem(notice, IDOK);
                        noticeRect = dialog_test::WindowRectOf(notice);
                        promptClient = dialog_test::ClientRectOnScreen(prompt);
                        promptEnabled = IsWindowEnabled(prompt);
                        // Read while the notice is showing, because the flag is back to 0 by the
                        // time the gate returns.
                        noticeUp = InvalidNoticeUp;
                        top = plat::user::State().zorder[0];
                        second = plat::user::State().zorder[1];
                        icon = static_cast<HICON>(SendDlgItemMessage(notice, kIconStatic, STM_GETICON, 0, 0));
                        Key(VK_RETURN);
                    }}),
              0);
    EXPECT_NE(notice, prompt);
    EXPECT_EQ(noticeOwner, prompt);
    EXPECT_EQ(top, notice);
    EXPECT_EQ(second, prompt);
    EXPECT_EQ(noticeFocus, noticeOk) << "OK is the notice's only tab stop";
    // The notice is modal to the prompt, which must take no input until it is dismissed.
    EXPECT_FALSE(promptEnabled);
    EXPECT_EQ(noticeUp, 1);
    EXPECT_EQ(icon, LoadIcon(0, IDI_HAND));
    // At 8, 16 dialog units from the prompt's client area.
    EXPECT_EQ(noticeRect.left, promptClient.left + 12);
    // Dialog units scale with the font: x by a quarter of its average width, y by an eighth of its
    // height. For a font 6 by 13 that gives 8 * 6 / 4 = 12 and 16 * 13 / 8 = 26.
    EXPECT_EQ(noticeRect.top, promptClient.top + 26);
    EXPECT_EQ(InvalidNoticeUp, 0);
    EXPECT_EQ(InvalidNoticeDismissed, 1);
    EXPECT_FALSE(IsWindow(prompt));
    EXPECT_FALSE(IsWindow(notice));
    EXPECT_EQ(GetActiveWindow(), SaverWindow);
    // A modal dialog disables its owner; were this not undone, the saver could not be woken again.
    EXPECT_TRUE(IsWindowEnabled(SaverWindow));
}

TEST_F(WakePrompt, CancelInEveryWaySaysNo) {
    Protect("secret");
    StartSaver();
    struct Case {
        const char* what;
        std::function<void()> keys;
    } cases[] = {
        {"Esc", [&] { Key(VK_ESCAPE); }},
        {"Tab to Cancel and Enter",
         [&] {
             // Focus starts in the password field. Two Tabs bring it to Cancel, so Enter presses
             // that button instead of answering OK.
             Key(VK_TAB);
             Key(VK_TAB);
             Key(VK_RETURN);
         }},
        {"the right password, then Esc", [&] {
             Type("secret");
             Key(VK_ESCAPE);
         }},
    };
    // All cases share one saver, so each prompt also has to leave it fit for the next.
    for (const Case& c : cases) EXPECT_EQ(Gate({[&] { c.keys(); }}), 0) << c.what;
    EXPECT_EQ(plat::user::LiveWindowCount(), 1u) << "only the saver window is left";
}

TEST_F(WakePrompt, CloseTaskListWindowSwitchAndHelpDoNothing) {
    Protect("secret");
    StartSaver();
    HelpMessage = RegisterWindowMessage(SaverTexts.sectionName);
    // This hook is called for messages inside a dialog's modal loop, which lets the help code see
    // F1 in the prompt. Without it the F1 step would prove nothing.
    PreviousHelpHook = SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "WakePromptOther";
    RegisterClass(&wc);
    // A visible window that could take the activation; without a rival, Alt+Esc and
    // SetActiveWindow would have nowhere to go.
    HWND other = CreateWindow("WakePromptOther", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(other, 0);
    std::vector<HWND> activeAfter;
    HWND prompt = 0;
    auto note = [&] { activeAfter.push_back(GetActiveWindow()); };
    EXPECT_EQ(Gate({
                  [&] {
                      prompt = GetActiveWindow();
                      Key(VK_F4, plat::kModAlt);
                  },
                  [&] {
                      // The effect of a key is noted one step later, when the prompt's loop has
                      // had time to handle it.
                      note();
                      Key(VK_ESCAPE, plat::kModCtrl);
                  },
                  [&] {
                      note();
                      Key(VK_ESCAPE, plat::kModAlt);
                  },
                  [&] {
                      note();
                      Key(VK_F1);
                  },
                  [&] {
                      note();
                      // These reach the prompt without the keyboard. SendMessage returns once the
                      // message is handled, so the result can be noted in the same step.
                      SendMessage(prompt, WM_SYSCOMMAND, SC_CLOSE, 0);
                      SendMessage(prompt, WM_SYSCOMMAND, SC_HOTKEY, 0);
                      SetActiveWindow(other);  // the prompt keeps the activation
                      note();
                      Type("secret");
                      Key(VK_RETURN);
                  },
              }),
              1);
    UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    // Five notes: after Alt+F4, Ctrl+Esc, Alt+Esc, F1 and the direct commands. The gate's 1 shows
    // that the prompt still took the password afterwards.
    EXPECT_EQ(activeAfter, std::vector<HWND>(5, prompt));
}

TEST_F(WakePrompt, ActivationMovesSaverPromptNoticeAndBack) {
    Protect("secret");
    StartSaver();
    Spy();
    HWND prompt = 0, notice = 0;
    EXPECT_EQ(Gate({[&] {
                        prompt = GetActiveWindow();
                        Type("guess");
                        Key(VK_RETURN);
                    },
                    [&] {
                        notice = GetActiveWindow();
                        Key(VK_RETURN);
                    }}),
              0);
    HWND S = SaverWindow, P = prompt, N = notice;
    const UINT A = WM_ACTIVATE, NC = WM_NCACTIVATE;
    // The window losing the activation is told before the one gaining it, and WM_NCACTIVATE comes
    // before WM_ACTIVATE. A dialog that ends gets no deactivation of its own, so the last two rows
    // name only the window that takes over.
    std::vector<Logged> expected = {
        {S, NC, 0}, {S, A, WA_INACTIVE}, {P, NC, 1}, {P, A, WA_ACTIVE},  // the prompt comes up
        {P, NC, 0}, {P, A, WA_INACTIVE}, {N, NC, 1}, {N, A, WA_ACTIVE},  // the notice over it
        {P, NC, 1}, {P, A, WA_ACTIVE},                                   // the notice is dismissed
        {S, NC, 1}, {S, A, WA_ACTIVE},                                   // the prompt ends
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(GetFocus(), SaverWindow);
}

TEST_F(WakePrompt, AnimationGoesOnUnderThePrompt) {
    Protect("secret");
    StartSaver();
    Spy();
    uint64_t start = backend_->NowMs();
    // Empty steps that only let the virtual clock run on while the prompt is up.
    std::vector<std::function<void()>> steps(25, [] {});
    steps.push_back([&] { Key(VK_ESCAPE); });
    EXPECT_EQ(Gate(steps), 0);
    uint64_t elapsed = backend_->NowMs() - start;
    EXPECT_GE(elapsed, 1000u);
    // One tick per refresh period, within two either way. With a period of 50 ms, 1000 ms would
    // call for 20 ticks and accept 18 to 22.
    EXPECT_NEAR(g_saverTicks, static_cast<int>(elapsed / SaverSettings.refreshMs), 2);
}

TEST_F(WakePrompt, InputWakesTheSaverThroughThePrompt) {
    // A wrong password keeps the saver; the next key brings a fresh, empty prompt, and the
    // right password then ends the saver with exit code 0.
    Protect("pw");
    StartSaver();
    // This and the two values below start out wrong on purpose, so a step that never runs fails
    // the test.
    std::string fieldOfSecondPrompt = "?";
    HWND activeBetween = 0;
    WORD pendingBetween = 1;
    driver_.Start({
        [&] { Key('A'); },  // wakes the saver
        [&] {
            Type("x");
            Key(VK_RETURN);
        },
        [&] { Key(VK_RETURN); },  // dismisses the notice
        [&] {
            activeBetween = GetActiveWindow();
            // A refused wake-up must withdraw the pending close, or the saver would not go on as
            // before.
            pendingBetween = ClosePending;
            Key('B');
        },
        [&] {
            // Preset so that a failed read is not mistaken for an empty field.
            char buf[8] = "?";
            GetDlgItemText(GetActiveWindow(), kPasswordField, buf, sizeof buf);
            fieldOfSecondPrompt = buf;
            Type("PW");
            Key(VK_RETURN);
        },
    });
    EXPECT_EQ(RunUntilQuit(), 0);
    EXPECT_EQ(activeBetween, SaverWindow);
    EXPECT_EQ(pendingBetween, 0);
    EXPECT_EQ(fieldOfSecondPrompt, "");
    EXPECT_FALSE(IsWindow(SaverWindow));
}

TEST_F(WakePrompt, AProfileThatCannotBeReadNeverOpensTheGateWithoutThePassword) {
    // The flag is read first, the stored password at OK: the fault's skip picks which fails.
    const struct {
        const char* name;
        bool protect;
        // How many profile reads still succeed before the one that fails: 0 hits the flag, 1 lets
        // the flag through and hits the stored password.
        int skip;
        const char* typed;
        // An unreadable password refuses even the right text. An unreadable flag counts as
        // protected, so the prompt comes up even in the unprotected case, where the empty password
        // then matches.
        WORD gate;
        bool notice;
    } cases[] = {
        {"stored password unreadable, empty typed", true, 1, "", 0, true},
        {"stored password unreadable, right one typed", true, 1, "secret", 0, true},
        {"flag unreadable, protected", true, 0, "secret", 1, false},
        {"flag unreadable, unprotected: the empty password", false, 0, "", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case boots afresh, so no saver window or profile carries over from the one before.
        Boot(640, 480);
        if (c.protect)
            Protect("secret");
        else
            WriteProfile("[ScreenSaver.Marivelle]\r\nTrelvos=3\r\n");
        StartSaver();
        bool prompted = false, noticed = false;
        // Set only after StartSaver, so profile reads made while starting cannot use up the skip
        // or the fault.
        plat::InjectFault(plat::Fault::ProfileRead, 1, c.skip);
        EXPECT_EQ(Gate({[&] {
                            prompted = GetActiveWindow() != SaverWindow;
                            Type(c.typed);
                            Key(VK_RETURN);
                        },
                        [&] {
                            noticed = InvalidNoticeUp != 0;
                            // Enter is meant for the notice alone; with no notice up it would go
                            // to another window.
                            if (noticed) Key(VK_RETURN);
                        }}),
                  c.gate);
        plat::ClearFaults();
        EXPECT_TRUE(prompted);
        EXPECT_EQ(noticed, c.notice);
        if (c.gate == 0) {
            // Once the file reads again, the right password opens it.
            EXPECT_EQ(Gate({[&] {
                          Type("secret");
                          Key(VK_RETURN);
                      }}),
                      1);
        }
    }
}

}  // namespace
