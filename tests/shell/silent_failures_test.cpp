// Failures that stay silent: a prompt or notice that cannot be made, and profile writes that
// fail. Each leaves the saver and its dialogs going as if nothing had been asked, shows no
// message, and gives back what it took.

#include <cstring>
#include <string>

#include "config/configure.h"
#include "password/change_password.h"
#include "password/scrambler.h"
#include "platform/kernel/kernel.h"
#include "tests/live_counts.h"
#include "tests/saver_dialog_fixture.h"

namespace {

class SilentFailures : public SaverDialogTest {
protected:
    void Protect() {
        char stored[21] = "secret";
        ScramblePassword(stored);
        WriteProfile(std::string("[ScreenSaver.Marivelle]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=") + stored +
                     "\r\n");
    }
    std::string FileText() {
        std::ifstream in(windir_ + "/control.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(SilentFailures, APromptThatCannotBeMadeKeepsTheSaverRunning) {
    for (plat::Fault fault : {plat::Fault::ProcInstance, plat::Fault::DialogBox}) {
        Boot(640, 480);
        Protect();
        StartSaver();
        // Should a prompt come up after all, the driver's grace ends its loop.
        driver_.Start({});
        plat::InjectFault(fault, 1);
        Key('A');
        EXPECT_TRUE(RunTicks(30)) << "the saver ended; fault " << static_cast<int>(fault);
        EXPECT_TRUE(IsWindow(SaverWindow));
        EXPECT_EQ(plat::user::LiveWindowCount(), 1u) << "no prompt";
        EXPECT_EQ(plat::kernel::LiveProcInstances(), 0u);
        EXPECT_EQ(ClosePending, 0);
        driver_.Stop();
        plat::ClearFaults();
        DestroyWindow(SaverWindow);
    }
}

TEST_F(SilentFailures, ANoticeThatCannotBeMadeEndsThePromptWithNo) {
    Protect();
    StartSaver();
    // Read by a step that would run only inside a notice's loop.
    size_t windowsAfterEnter = 0;
    driver_.Start({[&] {
                       Type("wrong");
                       Key(VK_RETURN);
                   },
                   [&] { windowsAfterEnter = plat::user::LiveWindowCount(); }});
    plat::InjectFault(plat::Fault::ProcInstance, 1, 1);  // the prompt's instance, not the notice's
    ClosePending = 1;
    EXPECT_EQ(VerifyPasswordOnWake(SaverWindow), 0);
    ClosePending = 0;
    EXPECT_EQ(windowsAfterEnter, 0u) << "a notice came";
    EXPECT_EQ(InvalidNoticeUp, 0);
    EXPECT_EQ(plat::kernel::LiveProcInstances(), 0u);
}

TEST_F(SilentFailures, FailedProfileWritesEndTheDialogsAsUsualAndShowNothingButSayWhy) {
    const std::string before = "[ScreenSaver.Marivelle]\nTrelvos=3\n";
    const struct {
        const char* name;
        int16_t dialog;
        DLGPROC proc;
    } cases[] = {
        {"a first password", 2000, DLGCHANGEPASSWORD},
        {"the settings", 2003, SCREENSAVERCONFIGUREDIALOG},
    };
    for (const auto& c : cases) {
        WriteProfile(before);
        for (LPCSTR icon : {IDI_EXCLAMATION, IDI_HAND}) LoadIcon(0, icon);
        LoadIcon(AppInstance, MAKEINTRESOURCE(100));
        const LiveCounts counts = LiveCounts::Now();
        plat::InjectFault(plat::Fault::ProfileWrite);
        // Read by a step that runs only while some dialog is still up.
        size_t dialogsAfterAnswer = 0;
        driver_.Start({[&] {
                           if (c.dialog == 2000) Type("newpass");  // into New, which has the focus
                       },
                       [&] {
                           if (c.dialog != 2000) return;
                           SetFocus(GetDlgItem(GetActiveWindow(), 106));
                           Type("newpass");
                       },
                       [&] { Key(VK_RETURN); },
                       [&] { dialogsAfterAnswer = plat::user::LiveWindowCount(); }});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(c.dialog), 0, c.proc), 1) << c.name;
        std::string said = ::testing::internal::GetCapturedStderr();
        driver_.Stop();
        plat::ClearFaults();
        // Nothing on the screen, but the reason reaches standard error, one line per write.
        EXPECT_NE(said.find("could not write "), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find("control.ini: No space left on device\n"), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(dialogsAfterAnswer, 0u) << c.name << ": a message came, or the dialog stayed";
        EXPECT_FALSE(driver_.TimedOut()) << c.name;
        EXPECT_EQ(FileText(), before) << c.name;
        EXPECT_EQ(LiveCounts::Now(), counts) << c.name;
    }
}

}  // namespace
