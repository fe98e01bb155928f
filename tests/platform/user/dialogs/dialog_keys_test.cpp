// The keyboard interface of dialogs: Tab order, arrows within a group, Enter and the
// default button, Esc, '&' mnemonics, and DM_SETDEFID with the default border following the
// focus.

#include <string>

#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/platform/user/dialogs/test_dialogs.h"

namespace dialog_test {
namespace {

class DialogKeys : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseTestModule();
        g_recorded = &rec_;
    }
    void TearDown() override {
        g_recorded = nullptr;
        DialogTest::TearDown();
    }

    int16_t Run() { return DialogBox(kInstance, MAKEINTRESOURCE(kFormDialog), 0, RecordingProc); }
    HWND Item(int16_t id) const { return GetDlgItem(rec_.dlg, id); }
    int16_t FocusId() const { return GetDlgCtrlID(GetFocus()); }
    LONG ButtonKind(int16_t id) const { return GetWindowLong(Item(id), GWL_STYLE) & 0x0F; }

    // Presses each key in turn and notes the id of the control with the focus after it.
    std::vector<int16_t> FocusAfterEach(const std::vector<std::pair<uint16_t, uint16_t>>& keys,
                                        const std::function<void()>& before) {
        std::vector<int16_t> seen;
        std::vector<std::function<void()>> steps;
        for (size_t i = 0; i <= keys.size(); ++i) {
            steps.push_back([&, i] {
                if (i == 0) before();
                else seen.push_back(FocusId());
                if (i < keys.size()) Key(keys[i].first, keys[i].second);
                else Key(VK_ESCAPE);
            });
        }
        Steps(steps);
        EXPECT_EQ(Run(), kCancelResult);
        return seen;
    }

    Recorded rec_;
};

constexpr uint16_t kShift = plat::kModShift;
constexpr uint16_t kAlt = plat::kModAlt;

TEST_F(DialogKeys, TabWalksTheTabStopsAndWraps) {
    // 11 and 13 are fields, 14 the check box, 1 2 3 the buttons; 13 is disabled and 2 hidden.
    auto seen = FocusAfterEach({{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, kShift}, {VK_TAB, kShift}},
                               [&] {
                                   EnableWindow(Item(13), FALSE);
                                   ShowWindow(Item(2), SW_HIDE);
                               });
    EXPECT_EQ(seen, (std::vector<int16_t>{14, 1, 3, 11, 3, 1}));
}

TEST_F(DialogKeys, NextTabItemTable) {
    rec_.onInit = [&](HWND dlg) {
        struct Case {
            int16_t from;
            BOOL previous;
            int16_t to;
        } cases[] = {{11, FALSE, 13}, {13, FALSE, 14}, {3, FALSE, 11}, {11, TRUE, 3}, {0, FALSE, 11}, {0, TRUE, 3}};
        for (const Case& c : cases) {
            HWND from = c.from ? GetDlgItem(dlg, c.from) : 0;
            EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dlg, from, c.previous)), c.to) << c.from << " " << c.previous;
        }
        // A label is in the group that its WS_GROUP starts; the buttons form one group.
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 10), FALSE)), 11);
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 11), FALSE)), 10);
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 3), FALSE)), 1);
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 1), TRUE)), 3);
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 14), FALSE)), 14);
        EndDialog(dlg, 0);
    };
    EXPECT_EQ(Run(), 0);
}

TEST_F(DialogKeys, ArrowsMoveWithinTheGroup) {
    // From OK: right to Cancel and Help, around to OK; left back to Help. In a field the
    // arrows belong to the field.
    auto seen = FocusAfterEach({{VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_RIGHT, 0}, {VK_LEFT, 0}, {VK_TAB, 0}, {VK_DOWN, 0}},
                               [&] { SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(IDOK), TRUE); });
    EXPECT_EQ(seen, (std::vector<int16_t>{2, 3, 1, 3, 11, 11}));
}

TEST_F(DialogKeys, EnterPressesTheDefaultButton) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::vector<WPARAM> clicks;
        int16_t result;
    } cases[] = {
        {"focus in a field: the template's default", [] {}, {IDOK}, kOkResult},
        {"focus on Cancel: the focused push button",
         [&] { SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(IDCANCEL), TRUE); }, {IDCANCEL}, kCancelResult},
        {"DM_SETDEFID names Help", [&] { SendMessage(rec_.dlg, DM_SETDEFID, 3, 0); }, {3, IDCANCEL}, kCancelResult},
        {"a disabled default does nothing", [&] { EnableWindow(Item(IDOK), FALSE); }, {IDCANCEL}, kCancelResult},
    };
    for (const Case& c : cases) {
        rec_ = {};
        int beeps = backend_->BeepCount();
        Steps({[&] {
                   c.before();
                   Key(VK_RETURN);
               },
               [&] { Key(VK_ESCAPE); }});
        EXPECT_EQ(Run(), c.result) << c.what;
        EXPECT_EQ(rec_.clicks, c.clicks) << c.what;
        if (std::string(c.what).find("disabled") != std::string::npos) {
            EXPECT_GT(backend_->BeepCount(), beeps);
        }
    }
}

TEST_F(DialogKeys, MnemonicsReachLabelledControls) {
    std::vector<int16_t> focus;
    LRESULT checkBefore = -1, checkAfter = -1;
    std::string fieldText;
    Steps({
        [&] { Key('O', kAlt); },  // "&Old Password:" puts the focus in the field after it
        [&] {
            focus.push_back(FocusId());
            Key('N', kAlt);
        },
        [&] {
            focus.push_back(FocusId());
            Type("r");  // a field takes a plain letter as text
        },
        [&] {
            char buf[8];
            GetDlgItemText(rec_.dlg, 11, buf, sizeof buf);
            fieldText = buf;
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(IDOK), TRUE);
            checkBefore = SendDlgItemMessage(rec_.dlg, 14, BM_GETCHECK, 0, 0);
            Type("r");  // on a button a plain letter is a mnemonic: the check box toggles
        },
        [&] {
            checkAfter = SendDlgItemMessage(rec_.dlg, 14, BM_GETCHECK, 0, 0);
            focus.push_back(FocusId());
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(11), TRUE);
            Key('H', kAlt);  // a push button is pressed where the focus is
        },
        [&] {
            focus.push_back(FocusId());
            Key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(Run(), kCancelResult);
    EXPECT_EQ(focus, (std::vector<int16_t>{13, 11, 14, 11}));
    EXPECT_EQ(fieldText, "r");
    EXPECT_EQ(checkBefore, 0);
    EXPECT_EQ(checkAfter, 1);
    EXPECT_EQ(rec_.clicks, (std::vector<WPARAM>{14, 3, IDCANCEL}));
}

TEST_F(DialogKeys, LabelMnemonicsLandOnTheNextTabStop) {
    struct Case {
        int16_t from;
        char key;
        int16_t focus;
    };
    const Case cases[] = {
        {41, 'R', 40},  // past a label, a control that takes no focus and the end, to the field before it
        {40, 'C', 47},  // past the disabled field after it
        {40, 'N', 50},  // past a push button that is no tab stop
        {50, 'G', 50},  // a push button is pressed where the focus is
    };
    std::vector<int16_t> seen;
    std::vector<std::function<void()>> steps;
    for (const Case& c : cases) {
        steps.push_back([&, c] {
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(c.from), TRUE);
            Key(static_cast<uint16_t>(c.key), kAlt);
        });
        steps.push_back([&] { seen.push_back(FocusId()); });
    }
    steps.push_back([&] { Key(VK_ESCAPE); });
    Steps(steps);
    EXPECT_EQ(DialogBox(kInstance, MAKEINTRESOURCE(kLabelDialog), 0, RecordingProc), kCancelResult);
    std::vector<int16_t> want;
    for (const Case& c : cases) want.push_back(c.focus);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(SendMessage(Item(47), BM_GETCHECK, 0, 0), 0) << "a label's mnemonic only moves the focus";
    EXPECT_EQ(rec_.clicks, (std::vector<WPARAM>{41, IDCANCEL}));
}

TEST_F(DialogKeys, DefaultBorderFollowsSetDefIdAndTheFocus) {
    std::vector<std::vector<LONG>> kinds;  // OK, Cancel, Help after each step
    LRESULT defId = 0;
    auto note = [&] { kinds.push_back({ButtonKind(IDOK), ButtonKind(IDCANCEL), ButtonKind(3)}); };
    Steps({
        [&] {
            note();
            SendMessage(rec_.dlg, DM_SETDEFID, IDCANCEL, 0);
            defId = SendMessage(rec_.dlg, DM_GETDEFID, 0, 0);
            note();
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(3), TRUE);  // onto a push button
            note();
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, Item(11), TRUE);  // and off it again
            note();
            Key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(Run(), kCancelResult);
    const LONG D = BS_DEFPUSHBUTTON, P = BS_PUSHBUTTON;
    EXPECT_EQ(kinds, (std::vector<std::vector<LONG>>{{D, P, P}, {P, D, P}, {P, P, D}, {P, D, P}}));
    EXPECT_EQ(LOWORD(defId), IDCANCEL);
    EXPECT_EQ(HIWORD(defId), 0x534B);
}

TEST_F(DialogKeys, EscapeAndCloseBothCancel) {
    for (bool byClose : {false, true}) {
        rec_ = {};
        Steps({[&] {
            if (byClose)
                SendMessage(rec_.dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                Key(VK_ESCAPE);
        }});
        EXPECT_EQ(Run(), kCancelResult);
        EXPECT_EQ(rec_.clicks, (std::vector<WPARAM>{IDCANCEL}));
    }
}

}  // namespace
}  // namespace dialog_test
