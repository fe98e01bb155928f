// The configuration dialog's procedure, headless: the count bar's answer to each scroll code,
// the keys OK writes and their order, Cancel writing nothing, the check box's toggle with the
// Set Password button, and the colour chooser's record and result.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/configure.h"
#include "platform/comdlg/color_chooser.h"
#include "tests/saver_dialog_fixture.h"

namespace {

// The steps reach the dialog's controls by these ids. kChangeColor serves as a command id instead,
// posted in WM_COMMAND to stand for a press of that button.
constexpr int16_t kRefreshField = 101, kPasswordCheck = 108, kSetPasswordButton = 109;
constexpr int16_t kCountBar = 300, kChangeColor = 303;

// Runs the modal dialog while a list of steps plays the user. DialogBox blocks until the dialog
// ends, so a test looks and clicks inside its steps, copies what it saw into locals, and compares
// those once Run is back.
class Configure : public SaverDialogTest {
protected:
    // The driver starts first because DialogBox does not return until the dialog ends. One of the
    // steps therefore has to close it. The tests expect 1 after OK and 0 after Cancel or Escape.
    int16_t Run(std::vector<std::function<void()>> steps) {
        driver_.Start(std::move(steps));
        const int16_t result = DialogBox(AppInstance, MAKEINTRESOURCE(2003), 0, SCREENSAVERCONFIGUREDIALOG);
        driver_.Stop();
        return result;
    }
    // Binary mode keeps the carriage returns, so two readings can be compared byte for byte. A
    // file that does not exist reads as an empty string.
    std::string FileText() {
        std::ifstream in(std::string(std::getenv("MARIVELLE_WINDIR")) + "/control.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The screen is flushed before the row is read, and the mask drops the top byte so that 24
    // bits of colour are compared.
    uint32_t ScreenPixel(int x, int y) {
        plat::user::FlushScreen();
        return backend_->Screen().Row(y)[x] & 0xFFFFFF;
    }
    // Removing a file that is not there is no error, so this also works before the first write.
    void RemoveProfile() { std::filesystem::remove(std::string(std::getenv("MARIVELLE_WINDIR")) + "/control.ini"); }
    // Asked anew at each use: while the colour chooser is open the active window is the chooser,
    // and Dlg and Item then refer to it. A test that needs the configuration dialog meanwhile has
    // to keep its handle.
    static HWND Dlg() { return GetActiveWindow(); }
    static HWND Item(int16_t id) { return GetDlgItem(Dlg(), id); }
    static std::string Text(HWND h) {
        char buf[64] = {};
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
    // Typing replaces the selected text. An empty text types nothing and would leave the old one
    // in place, so the Delete key removes the selection instead.
    void Replace(int16_t field, const std::string& text) {
        SendMessage(Dlg(), WM_NEXTDLGCTL, Item(field), 1);  // selects the field's text
        if (text.empty())
            Key(VK_DELETE);
        else
            Type(text);
    }
    void Click(int16_t id) {
        RECT r = dialog_test::WindowRectOf(Item(id));
        Script(events::ButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        Script(events::ButtonUp((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
};

TEST_F(Configure, TheCountBarAnswersEachCodeAndOnlyOkSavesIt) {
    struct Case {
        const char* name;
        int16_t start;
        WORD code;
        int16_t thumb;  // the position a thumb message carries
        int16_t want;
    };
    // A page is 10: from 40 it reaches 50, from 95 the sum 105 is held at 100, and from 5 the
    // difference -5 is held at 0. The codes that must not move the bar carry 73 as their thumb
    // position, so a procedure that used it would give 73 and not 40.
    const Case cases[] = {
        {"line left at 0 stays", 0, SB_LINELEFT, 0, 0},
        {"line left", 40, SB_LINELEFT, 0, 39},
        {"line right at 100 stays", 100, SB_LINERIGHT, 0, 100},
        {"line right", 40, SB_LINERIGHT, 0, 41},
        {"page right from 95", 95, SB_PAGERIGHT, 0, 100},
        {"page right by a tenth of the range", 40, SB_PAGERIGHT, 0, 50},
        {"page left from 5", 5, SB_PAGELEFT, 0, 0},
        {"left end", 40, SB_LEFT, 0, 0},
        {"right end", 40, SB_RIGHT, 0, 100},
        {"thumb dropped at the left end", 40, SB_THUMBPOSITION, 0, 0},
        {"thumb dropped", 40, SB_THUMBPOSITION, 73, 73},
        {"thumb dragged: no position set", 40, SB_THUMBTRACK, 73, 40},
        {"end of scrolling", 40, SB_ENDSCROLL, 73, 40},
        {"an unknown code keeps the position", 40, 9, 73, 40},
    };
    // 30 is neither a start nor an expected position in the table, so the count can equal it only
    // if the scrolling left it alone.
    WriteProfile("[ScreenSaver.Marivelle]\r\nTrelvos=30\r\n");
    const std::string before = FileText();
    std::vector<int16_t> got;
    EXPECT_EQ(Run({[&] {
                  HWND bar = Item(kCountBar);
                  for (const Case& c : cases) {
                      // The bar is set directly before each message, so no case depends on where
                      // the one before it ended.
                      SetScrollPos(bar, SB_CTL, c.start, FALSE);
                      // The 16-bit layout of the message: the code is in wParam, the thumb
                      // position in the low word of lParam and the bar's handle in the high word.
                      SendMessage(Dlg(), WM_HSCROLL, c.code, MAKELPARAM(c.thumb, bar));
                      got.push_back(GetScrollPos(bar, SB_CTL));
                  }
                  EXPECT_EQ(SaverSettings.dancerCount, 30) << "the count follows the bar only on OK";
                  Key(VK_ESCAPE);
              }}),
              0);
    // Stops here if a case is missing, since the loop below pairs positions and cases by index.
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << cases[i].name;
    EXPECT_EQ(FileText(), before);
}

// OK writes the four keys in its order, with the field read as a signed number.
TEST_F(Configure, OkWritesTheFourKeysInOrder) {
    struct Case {
        const char* name;
        const char* field;  // put in the refresh field; null: left as shown
        bool toggle;
        int16_t count;  // set on the bar; -1: left
        const char* expect;
    };
    // A signed 16-bit -1 has all bits set, which is written unsigned as 65535. 40000 is above
    // 32767, the largest signed value, and ends as 0 like a text without a number.
    const Case cases[] = {
        {"first run, as shown", nullptr, false, -1, "PWProtected=0|Refresh Speed=10|Background color=0x0|Trelvos=1"},
        {"an empty field writes 0", "", false, -1, "PWProtected=0|Refresh Speed=0|Background color=0x0|Trelvos=1"},
        {"-1 writes 65535", "-1", true, 55, "PWProtected=1|Refresh Speed=65535|Background color=0x0|Trelvos=55"},
        {"not a number writes 0", "fast", false, 100, "PWProtected=0|Refresh Speed=0|Background color=0x0|Trelvos=100"},
        {"beyond 16 bits writes 0", "40000", false, 0, "PWProtected=0|Refresh Speed=0|Background color=0x0|Trelvos=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file. A key already there would keep its old place when
        // rewritten, and the order of the lines would no longer be the order of writing.
        RemoveProfile();
        std::string shownField;
        EXPECT_EQ(Run({[&] {
                           shownField = Text(Item(kRefreshField));
                           // Set, not typed: the field is too narrow to take five digits.
                           if (c.field) SetDlgItemText(Dlg(), kRefreshField, c.field);
                       },
                       [&] {
                           // The click goes in as input events while OK is sent directly, so OK
                           // has a later step of its own and finds the click handled.
                           if (c.toggle) Click(kPasswordCheck);
                           // 0 is a count the last case really sets, which is why -1 is the mark
                           // for leaving the bar alone.
                           if (c.count >= 0)
                               SendMessage(Dlg(), WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(c.count, Item(kCountBar)));
                       },
                       [&] { SendMessage(Dlg(), WM_COMMAND, IDOK, 0); }}),
                  1);
        EXPECT_EQ(shownField, "10");
        std::string lines;
        std::istringstream in(FileText());
        for (std::string line; std::getline(in, line);) {
            // getline splits at the line feed and leaves the carriage return on the line, which
            // would spoil the comparison.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '[') continue;
            // Joined in file order, so one comparison covers the values, their order and any extra
            // key.
            lines += (lines.empty() ? "" : "|") + line;
        }
        EXPECT_EQ(lines, c.expect);
    }
}

// The box and the flag agree after every click, the Set Password button is open exactly
// while the box shows its check, and OK writes the flag; Cancel writes nothing at all.
TEST_F(Configure, TheCheckBoxTogglesTheFlagAndTheButtonAndCancelWritesNothing) {
    struct Case {
        int stored, clicks;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}};
    for (const Case& c : cases) {
        for (bool ok : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "stored " << c.stored << ", " << c.clicks << " clicks, " << (ok ? "OK" : "Cancel"));
            WriteProfile("[ScreenSaver.Marivelle]\r\nPWProtected=" + std::to_string(c.stored) +
                         "\r\nRefresh Speed=25\r\nTrelvos=7\r\nBackground Color=0x00112233\r\n");
            const std::string before = FileText();
            std::vector<std::pair<bool, bool>> looks;  // checked, button open
            std::vector<std::function<void()>> steps;
            auto look = [&] {
                // Compared with 1 because a check box can also answer 2, for its undetermined
                // state.
                looks.push_back(
                    {IsDlgButtonChecked(Dlg(), kPasswordCheck) == 1, IsWindowEnabled(Item(kSetPasswordButton)) != 0});
            };
            steps.push_back(look);
            // Each look is a step after its click, when the dialog has had the events. With the
            // look before the first click that makes clicks + 1 looks.
            for (int i = 0; i < c.clicks; ++i) {
                steps.push_back([&] { Click(kPasswordCheck); });
                steps.push_back(look);
            }
            steps.push_back([&] {
                // Changes of every kind, which Cancel must drop.
                if (!ok) {
                    // 99 and the bar's right end, 100, differ from the stored 25 and 7, so a
                    // Cancel that saved either would change the file.
                    Replace(kRefreshField, "99");
                    SendMessage(Dlg(), WM_HSCROLL, SB_RIGHT, MAKELPARAM(0, Item(kCountBar)));
                }
            });
            steps.push_back([&] { SendMessage(Dlg(), WM_COMMAND, ok ? IDOK : IDCANCEL, 0); });
            EXPECT_EQ(Run(steps), ok ? 1 : 0);
            ASSERT_EQ(looks.size(), static_cast<size_t>(c.clicks + 1));
            for (int i = 0; i <= c.clicks; ++i) {
                // The parity gives the expected state: stored 1 after two clicks is 3, odd, so
                // checked again.
                const bool checked = ((c.stored + i) & 1) != 0;
                EXPECT_EQ(looks[static_cast<size_t>(i)], std::make_pair(checked, checked)) << "after " << i;
            }
            // The default of -1 matches neither 0 nor 1, so a missing key fails instead of passing
            // as unchecked.
            if (ok)
                EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Marivelle", "PWProtected", -1, "control.ini"),
                          (c.stored + c.clicks) & 1);
            else
                EXPECT_EQ(FileText(), before);
        }
    }
}

// Each press of Change color hands the chooser this dialog as owner, the current colour,
// the full chooser and sixteen fresh white custom colours; a chosen colour is kept for OK.
TEST_F(Configure, ChangeColorPassesTheRecordAndKeepsThePickedColour) {
    using namespace plat::comdlg;
    // A colour reference holds red in its lowest byte: 0x602010 is red 16, green 32, blue 96. With
    // red changed to 255 it becomes 0x6020ff, the value OK has to write.
    WriteProfile("[ScreenSaver.Marivelle]\r\nBackground Color=0x00602010\r\n");
    HWND config = 0, owner = 0;
    std::string rgb, rgbAgain;
    bool fullOpen = false;
    std::vector<uint32_t> custom, customAdded, customAgain;
    auto customPicture = [&](std::vector<uint32_t>& out) {
        RECT r = dialog_test::WindowRectOf(GetDlgItem(Dlg(), kCustomGridId));
        out.clear();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(ScreenPixel(x, y));
    };
    auto rgbText = [&] {
        return Text(GetDlgItem(Dlg(), kRedEditId)) + "," + Text(GetDlgItem(Dlg(), kGreenEditId)) + "," +
               Text(GetDlgItem(Dlg(), kBlueEditId));
    };
    EXPECT_EQ(Run({
                  [&] {
                      config = Dlg();
                      // Posted, not sent: the chooser is modal, and a send would hold this step
                      // until it closed. The next step then finds the chooser as the active
                      // window.
                      PostMessage(config, WM_COMMAND, kChangeColor, 0);
                  },
                  [&] {
                      owner = GetParent(Dlg());
                      rgb = rgbText();
                      fullOpen = IsWindowVisible(GetDlgItem(Dlg(), kSpectrumId)) != 0;
                      customPicture(custom);
                      // Moving the focus this way selects the red field's text, so the typed 255
                      // replaces 16.
                      SendMessage(Dlg(), WM_NEXTDLGCTL, GetDlgItem(Dlg(), kRedEditId), 1);
                      Type("255");
                  },
                  [&] {
                      SendMessage(Dlg(), WM_COMMAND, kAddId, 0);  // a custom colour of its own
                  },
                  [&] {
                      customPicture(customAdded);
                      Key(VK_RETURN);  // the chooser's OK
                  },
                  [&] { PostMessage(config, WM_COMMAND, kChangeColor, 0); },
                  [&] {
                      rgbAgain = rgbText();
                      customPicture(customAgain);
                      Key(VK_ESCAPE);  // cancelled: the colour stays
                  },
                  [&] { SendMessage(config, WM_COMMAND, IDOK, 0); },
              }),
              1);
    EXPECT_EQ(owner, config);
    EXPECT_EQ(rgb, "16,32,96");
    EXPECT_TRUE(fullOpen);
    // Two empty pictures would be equal and the comparison of the second opening would prove
    // nothing.
    EXPECT_FALSE(custom.empty());
    EXPECT_NE(customAdded, custom) << "the picture shows a custom colour once one is added";
    EXPECT_EQ(customAgain, custom) << "the second press starts again from sixteen white colours";
    EXPECT_EQ(rgbAgain, "255,32,96");
    char written[32] = {};
    // Profile key names are matched without regard to case, so this finds the entry first written
    // as "Background Color".
    GetPrivateProfileString("ScreenSaver.Marivelle", "Background color", "", written, sizeof written, "control.ini");
    EXPECT_STREQ(written, "0x6020ff");
}

}  // namespace
