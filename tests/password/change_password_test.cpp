// The change-password dialog and characters the code page cannot hold: a password that
// lost some of what was typed is refused with a message, and the stored one stays.

#include <cstring>
#include <string>
#include <vector>

#include "password/change_password.h"
#include "password/scrambler.h"
#include "tests/saver_dialog_fixture.h"

namespace {

// Runs the password dialog under scripted keystrokes and compares its result, its message box and
// the stored profile entry with what is expected. Each test hands its steps to the driver before
// DialogBox, because that call returns once the dialog has ended; the steps then type, press keys
// and copy what they see into locals. The checks follow after the driver is stopped. Expected
// entries go through the same scrambler as the dialog's, so they are compared in stored form.
constexpr int16_t kOldField = 104, kNewField = 105, kRetypeField = 106;
constexpr int16_t kBoxText = -1;

std::string Text(HWND hwnd) {
    char buf[300] = {};
    GetWindowText(hwnd, buf, sizeof buf);
    return buf;
}

class ChangePassword : public SaverDialogTest {
protected:
    // The fallback text tells a missing entry apart from an empty one.
    std::string Stored() {
        char stored[64] = {};
        GetPrivateProfileString("ScreenSaver", "Password", "<none>", stored, sizeof stored, "control.ini");
        return stored;
    }
    // Copies at most 20 bytes into 21 zeroed ones, so the text stays terminated for the in-place
    // scrambling.
    static std::string Scrambled(const char* ansi) {
        char buffer[21] = {};
        std::strncpy(buffer, ansi, 20);
        ScramblePassword(buffer);
        return buffer;
    }

    void TypeInto(HWND dlg, int16_t field, const std::string& utf8) {
        SetFocus(GetDlgItem(dlg, field));
        Type(utf8);
    }
};

TEST_F(ChangePassword, APasswordThatLostCharactersIsRefusedAndTheStoredOneKept) {
    const struct {
        const char* name;
        const char* stored;  // Windows-1252, "" for none
        // Typed as UTF-8. Literals are split before a digit because a hex escape would otherwise
        // swallow it: "\x8C1" is one escape, not two characters.
        std::string old, typedNew, retype;
    } cases[] = {
        {"Cyrillic, first password", "", "", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C" "1",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C" "1"},
        {"emoji, first password", "", "", "pass\xF0\x9F\x99\x82", "pass\xF0\x9F\x99\x82"},
        {"emoji in Retype only", "", "", "password", "password\xF0\x9F\x99\x82"},
        {"Cyrillic, replacing a stored password", "old", "old", "\xD0\xBA\xD0\xBE\xD1\x82" "9",
         "\xD0\xBA\xD0\xBE\xD1\x82" "9"},
        {"only a lost character, replacing", "old", "old", "\xD1\x8F", "\xD1\x8F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing here clears an earlier entry, so the cases without a stored password must come
        // before those that write one.
        if (*c.stored)
            WritePrivateProfileString("ScreenSaver", "Password", Scrambled(c.stored).c_str(), "control.ini");
        const std::string before = Stored();
        HWND dlg = 0, box = 0;
        std::string caption, message, newAfter, retypeAfter;
        bool focusOnNew = false;
        driver_.Start({
            [&] {
                dlg = GetActiveWindow();
                if (*c.stored) TypeInto(dlg, kOldField, c.old);
            },
            [&] { TypeInto(dlg, kNewField, c.typedNew); },
            [&] { TypeInto(dlg, kRetypeField, c.retype); },
            [&] { Key(VK_RETURN); },
            [&] {
                // With no message box up this is the dialog itself, which the check on box and dlg
                // after the run detects.
                box = GetActiveWindow();
                caption = Text(box);
                message = Text(GetDlgItem(box, kBoxText));
                Key(VK_RETURN);
            },
            [&] {
                newAfter = Text(GetDlgItem(dlg, kNewField));
                retypeAfter = Text(GetDlgItem(dlg, kRetypeField));
                focusOnNew = GetFocus() == GetDlgItem(dlg, kNewField);
                Key(VK_ESCAPE);
            },
        });
        // Zero because the last step leaves with Esc after the refusal.
        EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(2000), 0, DLGCHANGEPASSWORD), 0);
        driver_.Stop();
        ASSERT_NE(box, dlg) << "a message box came up";
        EXPECT_EQ(caption, "Change Password");
        EXPECT_EQ(message, SaverTexts.unstorableText);
        EXPECT_EQ(newAfter, "");
        EXPECT_EQ(retypeAfter, "");
        EXPECT_TRUE(focusOnNew);
        EXPECT_EQ(Stored(), before);
    }
}

// New gets a lower-case e-acute and Retype the upper-case one, so the match also depends on case
// folding beyond ASCII. The UTF-8 pair C3 A9 is stored as the single Windows-1252 byte E9.
TEST_F(ChangePassword, AfterTheRefusalAStorablePasswordIsTakenAndAccentsAreStorable) {
    HWND dlg = 0;
    driver_.Start({
        [&] {
            dlg = GetActiveWindow();
            TypeInto(dlg, kNewField, "\xD0\xB6" "1");
        },
        [&] { TypeInto(dlg, kRetypeField, "\xD0\xB6" "1"); },
        [&] { Key(VK_RETURN); },
        [&] { Key(VK_RETURN); },  // the refusal
        [&] { TypeInto(dlg, kNewField, "pass\xC3\xA9" "1"); },
        [&] { TypeInto(dlg, kRetypeField, "PASS\xC3\x89" "1"); },
        [&] { Key(VK_RETURN); },
    });
    EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(2000), 0, DLGCHANGEPASSWORD), 1);
    EXPECT_EQ(Stored(), Scrambled("pass\xE9" "1"));
}

TEST_F(ChangePassword, AStoredPasswordThatCannotBeReadEndsTheDialogAsCancelled) {
    // Read as none, it would let a new password be set without the old one.
    WritePrivateProfileString("ScreenSaver", "Password", Scrambled("old").c_str(), "control.ini");
    bool stayed = false;  // set only by a step that runs while the dialog is up
    driver_.Start({[&] {
        stayed = true;
        Key(VK_ESCAPE);
    }});
    // Armed after the entry is written and cleared before Stored() reads it back, so the fault
    // falls on the dialog's own read.
    plat::InjectFault(plat::Fault::ProfileRead, 1);
    EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(2000), 0, DLGCHANGEPASSWORD), 0);
    plat::ClearFaults();
    driver_.Stop();
    // The result alone proves little, since Esc in an open dialog gives 0 too; this shows that no
    // step ever ran.
    EXPECT_FALSE(stayed);
    EXPECT_EQ(Stored(), Scrambled("old"));
}

}  // namespace
