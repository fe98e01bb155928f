// The change-password dialog's mode rules, case by case: which fields and buttons are open
// and which is the default, at the start, after typing and after a refusal; the refusal's
// message; the dialog's result and what the profile holds afterwards.

#include <cstring>
#include <string>

#include "password/change_password.h"
#include "password/scrambler.h"
#include "tests/saver_dialog_fixture.h"

namespace {

constexpr int16_t kOldField = 104, kNewField = 105, kRetypeField = 106;
constexpr int16_t kBoxText = -1;

// What the dialog offers at one moment.
struct Look {
    bool oldOpen, newOpen, retypeOpen, okOpen;
    int16_t defaultId, focusId;
    bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "{old " << l.oldOpen << " new " << l.newOpen << " retype " << l.retypeOpen << " ok " << l.okOpen
              << " default " << l.defaultId << " focus " << l.focusId << "}";
}

Look LookOf(HWND dlg) {
    return {IsWindowEnabled(GetDlgItem(dlg, kOldField)) != 0,
            IsWindowEnabled(GetDlgItem(dlg, kNewField)) != 0,
            IsWindowEnabled(GetDlgItem(dlg, kRetypeField)) != 0,
            IsWindowEnabled(GetDlgItem(dlg, IDOK)) != 0,
            static_cast<int16_t>(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0))),
            static_cast<int16_t>(GetDlgCtrlID(GetFocus()))};
}

std::string Text(HWND hwnd) {
    char buf[300] = {};
    GetWindowText(hwnd, buf, sizeof buf);
    return buf;
}

std::string Scrambled(const char* text) {
    char buffer[21] = {};
    std::strncpy(buffer, text, 20);
    ScramblePassword(buffer);
    return buffer;
}

// First-password mode at the start, and once New holds text.
constexpr Look kFirstEmpty{false, true, true, false, IDCANCEL, kNewField};
constexpr Look kFirstTyped{false, true, true, true, IDOK, kRetypeField};
// Change mode at the start (and after a wrong old password), and once Old holds text.
constexpr Look kChangeStart{true, false, false, true, IDOK, kOldField};
constexpr Look kChangeOpen{true, true, true, true, IDOK, kRetypeField};

enum class Box { None, WrongOld, Mismatch };

struct Case {
    const char* name;
    const char* stored;  // "" for none
    const char *old, *typedNew, *retype;
    Look atStart, beforeOk;
    Box box;
    Look afterBox;            // after the box is dismissed (the dialog stays)
    int16_t result;           // of the dialog, ended by OK or else by Esc
    const char* storedAfter;  // the password the profile then holds, plain; null: as before
};

class ChangePasswordRules : public SaverDialogTest {
protected:
    std::string Stored() {
        char stored[64] = {};
        GetPrivateProfileString("ScreenSaver", "Password", "<none>", stored, sizeof stored, "control.ini");
        return stored;
    }
    void TypeInto(HWND dlg, int16_t field, const char* text) {
        if (!*text) return;
        SetFocus(GetDlgItem(dlg, field));
        Type(text);
    }
};

TEST_F(ChangePasswordRules, EachModeOpensClosesAndRefusesByItsRules) {
    const Look afterMismatchFirst{false, true, true, false, IDCANCEL, kNewField};
    const Look afterMismatchChange{true, true, true, true, IDOK, kNewField};
    const Case cases[] = {
        {"first password", "", "", "abc", "ABC", kFirstEmpty, kFirstTyped, Box::None, {}, 1, "abc"},
        {"first password, New and Retype differ", "", "", "abc", "abd", kFirstEmpty, kFirstTyped, Box::Mismatch,
         afterMismatchFirst, 0, nullptr},
        // Enter with nothing in New is Cancel's: nothing is written.
        {"first password, nothing typed",
         "",
         "",
         "",
         "",
         kFirstEmpty,
         {false, true, true, false, IDCANCEL, kNewField},
         Box::None,
         {},
         0,
         nullptr},
        // Retype alone leaves OK shut and Cancel the default.
        {"first password, only Retype",
         "",
         "",
         "",
         "abc",
         kFirstEmpty,
         {false, true, true, false, IDCANCEL, kRetypeField},
         Box::None,
         {},
         0,
         nullptr},
        {"change, the old one in another case",
         "secret",
         "SeCrEt",
         "new1",
         "NEW1",
         kChangeStart,
         kChangeOpen,
         Box::None,
         {},
         1,
         "new1"},
        {"change, a wrong old one", "secret", "guess", "new1", "new1", kChangeStart, kChangeOpen, Box::WrongOld,
         kChangeStart, 0, nullptr},
        // New and Retype stay shut, yet OK runs the check, and the empty old one fails it.
        {"change, Old left empty", "secret", "", "", "", kChangeStart, kChangeStart, Box::WrongOld, kChangeStart, 0,
         nullptr},
        {"change, New and Retype differ", "secret", "secret", "new1", "new2", kChangeStart, kChangeOpen, Box::Mismatch,
         afterMismatchChange, 0, nullptr},
        // The right old one and nothing new: the stored password becomes empty, none is set.
        {"change to an empty password",
         "secret",
         "secret",
         "",
         "",
         kChangeStart,
         {true, true, true, true, IDOK, kOldField},
         Box::None,
         {},
         1,
         ""},
        {"change to the same password",
         "secret",
         "secret",
         "secret",
         "secret",
         kChangeStart,
         kChangeOpen,
         Box::None,
         {},
         1,
         "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePrivateProfileString("ScreenSaver", "Password", *c.stored ? Scrambled(c.stored).c_str() : nullptr,
                                  "control.ini");
        const std::string before = Stored();
        HWND dlg = 0;
        Look atStart{}, beforeOk{}, afterBox{};
        std::string boxText, boxCaption, fieldsAfterBox;
        driver_.Start({
            [&] {
                dlg = GetActiveWindow();
                atStart = LookOf(dlg);
                TypeInto(dlg, kOldField, c.old);
            },
            [&] { TypeInto(dlg, kNewField, c.typedNew); },
            [&] { TypeInto(dlg, kRetypeField, c.retype); },
            [&] {
                // Focus where the typing left it; with nothing typed, where the dialog put it.
                beforeOk = LookOf(dlg);
                Key(VK_RETURN);
            },
            [&] {
                HWND box = GetActiveWindow();
                if (box == dlg) return;
                boxText = Text(GetDlgItem(box, kBoxText));
                boxCaption = Text(box);
                Key(VK_RETURN);
            },
            [&] {
                afterBox = LookOf(dlg);
                fieldsAfterBox = Text(GetDlgItem(dlg, kNewField)) + "|" + Text(GetDlgItem(dlg, kRetypeField));
                if (c.box == Box::WrongOld) fieldsAfterBox.append("|").append(Text(GetDlgItem(dlg, kOldField)));
                Key(VK_ESCAPE);
            },
        });
        EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(2000), 0, DLGCHANGEPASSWORD), c.result);
        driver_.Stop();
        EXPECT_EQ(atStart, c.atStart);
        EXPECT_EQ(beforeOk, c.beforeOk);
        switch (c.box) {
        case Box::None: EXPECT_EQ(boxText, ""); break;
        case Box::WrongOld:
            EXPECT_EQ(boxText, SaverTexts.wrongOldPasswordText);
            EXPECT_EQ(fieldsAfterBox, "||") << "New, Retype and Old are cleared";
            break;
        case Box::Mismatch:
            EXPECT_EQ(boxText, SaverTexts.mismatchText);
            EXPECT_EQ(fieldsAfterBox, "|") << "New and Retype are cleared";
            break;
        }
        if (c.box != Box::None) {
            EXPECT_EQ(boxCaption, SaverTexts.changePasswordCaption);
            EXPECT_EQ(afterBox, c.afterBox);
        }
        EXPECT_EQ(Stored(), c.storedAfter ? Scrambled(c.storedAfter) : before);
    }
}

}  // namespace
