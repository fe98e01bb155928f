// ChooseColor driven as a user would drive it, headless: the record it accepts, the colour
// it starts with and returns, the swatches, the spectrum, the number fields, the custom
// colours, its layout and keyboard interface, and what it leaves behind.

#include <cstdlib>
#include <string>

#include "platform/backend/headless/image_io.h"
#include "platform/comdlg/color_chooser.h"
#include "platform/comdlg/color_controls.h"
#include "platform/comdlg/color_model.h"
#include "platform/gdi/gdi_internal.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"

namespace plat::comdlg {
namespace {

// Runs the modal colour chooser from scripted steps and checks what it returns, shows and leaves
// behind. A test fills a record, queues steps that press keys, click and read controls, then calls
// ChooseColor, which runs those steps while the dialog is up. Steps store what they see in locals
// of the test, because the dialog's windows are gone once the call returns. The last step has to
// end the dialog, or the call would not come back. The fixture owns the owner window and the
// custom colour array, and compares window and GDI object counts before and after.
constexpr COLORREF kWhite = RGB(255, 255, 255);
// An odd value that no case expects as a result, so a refused call that wrote to the record would
// show.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// A COLORREF as the screen holds it.
uint32_t Xrgb(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// Shared ground for the chooser tests. The helpers that look up controls go through the active
// window, so they work only inside a step, while the chooser is active.
class ChooseColorTest : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The owner is created before the counts are taken, so it belongs to the baseline and is
        // not mistaken for a leak.
        owner_ = PlainWindow("owner", WS_POPUP | WS_VISIBLE, 40, 30, 520, 400);
        // The array has no initial values of its own. White is also what the tests later compare
        // untouched boxes with.
        for (COLORREF& c : custom_) c = kWhite;
        windowsAtStart_ = user::LiveWindowCount();
        objectsAtStart_ = gdi::LiveObjectCount();
    }
    // The counts are compared before the base class tears down, while the owner still exists as it
    // did when the baseline was taken.
    void TearDown() override {
        // Every chooser, ended any way, leaves exactly what was there before it.
        EXPECT_EQ(user::LiveWindowCount(), windowsAtStart_);
        EXPECT_EQ(gdi::LiveObjectCount(), objectsAtStart_);
        // Device contexts are compared with zero, not with a baseline, so one still held by
        // anybody at this point fails the test.
        EXPECT_EQ(gdi::LiveDCCount(), 0u);
        DialogTest::TearDown();
    }

    // The record the saver fills: the classic size, this owner, the custom array.
    CHOOSECOLOR Record(COLORREF start, DWORD flags) {
        CHOOSECOLOR cc{};
        // The accepted size is the literal 32, not sizeof: the refusal test below shows that the
        // record's size on this host is turned down.
        cc.lStructSize = 32;
        cc.hwndOwner = owner_;
        cc.rgbResult = start;
        // The chooser gets the fixture's own array, so colours it adds stay in custom_ after the
        // call and carry over to a later run in the same test.
        cc.lpCustColors = custom_;
        cc.Flags = flags;
        return cc;
    }

    // The steps must be queued first, because ChooseColor does not return until the dialog has
    // ended. Steps may therefore capture the test's locals by reference: those outlive the call.
    // The result is TRUE for OK and FALSE for a cancelled or refused chooser.
    BOOL Run(CHOOSECOLOR& cc, std::vector<std::function<void()>> steps) {
        Steps(std::move(steps));
        return ChooseColor(&cc);
    }

    // After the chooser has closed this gives another window, usually the owner, so results must
    // be read in a step and not after Run.
    static HWND Dlg() { return GetActiveWindow(); }
    static HWND Item(int16_t id) { return GetDlgItem(Dlg(), id); }
    static std::string Text(int16_t id) {
        char buf[64];
        GetDlgItemText(Dlg(), id, buf, sizeof buf);
        return buf;
    }
    // Gives the index of the marked cell, counted row by row from 0, or kNoCell when the grid has
    // no mark.
    static WORD Selected(int16_t grid) { return static_cast<WORD>(SendMessage(Item(grid), GM_GETSELECTED, 0, 0)); }

    // The sums are done in int and cast back, since the fields of a POINT are 16 bits wide and
    // braces do not allow an implicit narrowing.
    static POINT CentreOf(const RECT& r) {
        return {static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    }
    // The swatch of a grid cell, on the screen.
    static RECT SwatchOnScreen(int16_t grid, int cell) {
        HWND g = Item(grid);
        RECT client;
        GetClientRect(g, &client);
        // SwatchRect needs the number of rows to divide the client area. The custom grid has as
        // many columns as the basic one, so its rows follow from the number of cells.
        int rows = grid == kBasicGridId ? kBasicRows : kCustomCount / kGridColumns;
        RECT r = SwatchRect(client, rows, cell);
        // SwatchRect answers in client coordinates; the screen position of the client origin is
        // the offset that turns them into screen coordinates.
        POINT o{0, 0};
        ClientToScreen(g, &o);
        OffsetRect(&r, o.x, o.y);
        return r;
    }
    void ClickSwatch(int16_t grid, int cell) {
        POINT p = CentreOf(SwatchOnScreen(grid, cell));
        Click(p.x, p.y);
    }
    void ClickItem(int16_t id) {
        POINT p = CentreOf(dialog_test::WindowRectOf(Item(id)));
        Click(p.x, p.y);
    }
    // A client point of a control, on the screen.
    static POINT OnScreen(int16_t id, POINT p) {
        // The point is a by-value parameter, so converting it in place leaves the caller's copy
        // alone.
        ClientToScreen(Item(id), &p);
        return p;
    }
    // Focus through the dialog (the field's text gets selected, as after Tab), then typing.
    void TypeInto(int16_t id, const std::string& text) {
        // A nonzero last argument says that the third one is the handle of the control to focus,
        // not a direction. The message is sent, not posted, so the focus has moved before the
        // first character is typed, and the typing replaces the selected text.
        SendMessage(Dlg(), WM_NEXTDLGCTL, Item(id), 1);
        Type(text);
    }

    // Writes the screen to a PNG only when the environment variable names a directory. Pending
    // drawing is flushed in either case, so a run without pictures takes the same path up to that
    // point.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("MARIVELLE_TEST_SHOTS");
        user::FlushScreen();
        if (dir && *dir) WritePng(backend_->Screen(), std::string(dir) + "/" + name + ".png");
    }

    HWND owner_ = 0;
    COLORREF custom_[kCustomCount];
    size_t windowsAtStart_ = 0, objectsAtStart_ = 0;
};

// A record is refused for a size other than 32, above or below, or for an owner handle that is not
// a window. Refusing means returning FALSE with the record unchanged and no window left.
TEST_F(ChooseColorTest, RefusesRecordsItCannotServe) {
    struct Case {
        const char* what;
        DWORD size;
        HWND owner;
    } cases[] = {
        {"size 0", 0, 0},
        {"size 31", 31, 0},
        {"size 33", 33, 0},
        {"this host's record size", static_cast<DWORD>(sizeof(CHOOSECOLOR)), 0},
        {"an owner that is no window", 32, 0x7777},
    };
    EXPECT_FALSE(ChooseColor(nullptr));
    for (const Case& c : cases) {
        CHOOSECOLOR cc = Record(kUntouched, CC_RGBINIT);
        cc.lStructSize = c.size;
        // An owner of 0 in the table means that the fixture's valid owner stays, so the size cases
        // can fail for their size alone.
        if (c.owner) cc.hwndOwner = c.owner;
        EXPECT_FALSE(ChooseColor(&cc)) << c.what;
        EXPECT_EQ(cc.rgbResult, kUntouched) << c.what;
        // Counted here as well as in TearDown, so that a leftover window is blamed on the case
        // that made it.
        EXPECT_EQ(user::LiveWindowCount(), windowsAtStart_) << c.what;
    }
}

// Opens the chooser with a colour, presses Enter at once and expects the same colour back. The
// marked swatch is only the nearest basic colour: RGB(250, 250, 240) marks white, cell 47, yet
// comes back unrounded.
TEST_F(ChooseColorTest, OkReturnsTheGivenColourWithTheNearestBasicMarked) {
    struct Case {
        COLORREF start;
        DWORD flags;
        int marked;
    } cases[] = {
        {RGB(255, 0, 0), CC_RGBINIT | CC_FULLOPEN, 8},
        {RGB(0x12, 0x34, 0x56), CC_RGBINIT | CC_FULLOPEN, 35},  // no basic colour; OK keeps it exact
        {RGB(250, 250, 240), CC_RGBINIT, 47},
        {RGB(77, 77, 77), 0, 40},  // without CC_RGBINIT the chooser starts at black
    };
    for (const Case& c : cases) {
        CHOOSECOLOR cc = Record(c.start, c.flags);
        WORD marked = 0;
        std::string red, hue;
        BOOL ownerEnabled = TRUE;
        ASSERT_TRUE(Run(cc, {[&] {
                                 // Everything is read before the Enter that closes the dialog. The
                                 // number fields can be read even in the cases without
                                 // CC_FULLOPEN, so they are filled while the right part is closed.
                                 marked = Selected(kBasicGridId);
                                 red = Text(kRedEditId);
                                 hue = Text(kHueEditId);
                                 ownerEnabled = IsWindowEnabled(owner_);
                                 // The focus starts on the basic colours, on the marked one, so
                                 // Enter goes straight to OK.
                                 EXPECT_EQ(GetFocus(), Item(kBasicGridId));
                                 Key(VK_RETURN);
                             }}));
        // The start colour counts only with CC_RGBINIT. In the last case RGB(77, 77, 77) is
        // ignored, and the result is black, which is cell 40.
        COLORREF expected = (c.flags & CC_RGBINIT) ? c.start : RGB(0, 0, 0);
        EXPECT_EQ(cc.rgbResult, expected);
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(red, std::to_string(GetRValue(expected)));
        EXPECT_EQ(hue, std::to_string(RgbToHls(expected).hue));
        // The owner is disabled while the chooser is up, which makes it modal; afterwards it must
        // be enabled and active again.
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(owner_));
        EXPECT_EQ(GetActiveWindow(), owner_);
    }
}

// Three ways of leaving without OK: Esc, the Cancel button and the system menu's close command.
// Each must return FALSE, keep rgbResult and enable the owner again.
TEST_F(ChooseColorTest, CancelEscAndCloseReturnZeroAndKeepTheRecord) {
    std::function<void()> enders[] = {
        [&] { Key(VK_ESCAPE); },
        [&] { ClickItem(IDCANCEL); },
        [&] { PostMessage(Dlg(), WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (auto& end : enders) {
        CHOOSECOLOR cc = Record(RGB(10, 20, 30), CC_RGBINIT | CC_FULLOPEN);
        // A colour picked first is dropped with the rest.
        EXPECT_FALSE(Run(cc, {[&] { ClickSwatch(kBasicGridId, 3); }, [&] { end(); }}));
        EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
}

// Each way of picking runs in the first step; the second step reads the marks and presses Enter to
// accept. The chooser is still open in the second step, even after the case that ends with Enter.
TEST_F(ChooseColorTest, PickingASwatchByMouseOrKeyboardChoosesItsColour) {
    const auto& basic = BasicColors();
    struct Case {
        const char* what;
        std::function<void()> pick;
        COLORREF expected;
    } cases[] = {
        {"a click on a basic swatch", [&] { ClickSwatch(kBasicGridId, 13); }, basic[13]},
        {"a click on a custom swatch", [&] { ClickSwatch(kCustomGridId, 9); }, RGB(9, 9, 9)},
        {"arrows and Space",
         [&] {
             // From cell 0, Right goes to 1 and Down adds a row of eight, giving 9. The arrows
             // move only the focus; Space does the picking.
             Key(VK_RIGHT);
             Key(VK_DOWN);
             Key(VK_SPACE);
         },
         basic[9]},
        {"arrows and Enter, which picks first", [&] {
             // Two rows down from cell 0 is 16, and Left steps back to 15.
             Key(VK_DOWN);
             Key(VK_DOWN);
             Key(VK_LEFT);  // from the start of a row to the end of the one above
             // The focused cell is not the marked one here, so this Enter picks it and leaves the
             // dialog open. The Enter of the next step finds it marked and means OK.
             Key(VK_RETURN);
         },
         basic[15]},
    };
    // One colour in every custom box, so the click on cell 9 has a known result that differs from
    // the start colour.
    for (COLORREF& c : custom_) c = RGB(9, 9, 9);
    for (const Case& c : cases) {
        // Starting at basic[0] puts the mark and the focus on cell 0, from which the arrow cases
        // count.
        CHOOSECOLOR cc = Record(basic[0], CC_RGBINIT);
        WORD basicMark = 0, customMark = 0;
        ASSERT_TRUE(Run(cc, {[&] { c.pick(); },
                             [&] {
                                 basicMark = Selected(kBasicGridId);
                                 customMark = Selected(kCustomGridId);
                                 Key(VK_RETURN);
                             }}))
            << c.what;
        EXPECT_EQ(cc.rgbResult, c.expected) << c.what;
        // Only the picked swatch wears the mark.
        EXPECT_TRUE((basicMark == kNoCell) != (customMark == kNoCell)) << c.what;
    }
}

// Types into the fields one after another and checks that the other colour system follows. For
// RGB(200, 100, 50) the largest and smallest parts add up to 250 and differ by 150: luminosity 250
// * 240 / 510 gives 118, saturation 150 * 240 / 250 gives 144, and hue 40 * 50 / 150 gives 13.
TEST_F(ChooseColorTest, TypedNumbersDefineTheColourAndTheOtherFieldsFollow) {
    struct Case {
        const char* what;
        std::vector<std::pair<int16_t, std::string>> typed;
        COLORREF expected;
        const char* hue;
        const char* sat;
        const char* lum;
        bool defines;  // the colour was changed, so no swatch is marked any more
    } cases[] = {
        {"red, green, blue", {{kRedEditId, "200"}, {kGreenEditId, "100"}, {kBlueEditId, "50"}}, RGB(200, 100, 50),
         "13", "144", "118", true},
        {"hue, saturation, luminosity", {{kHueEditId, "80"}, {kSatEditId, "240"}, {kLumEditId, "60"}},
         RGB(0, 128, 0), "80", "240", "60", true},
        {"too large a number is the largest", {{kRedEditId, "999"}, {kGreenEditId, "0"}, {kBlueEditId, "0"}},
         RGB(255, 0, 0), "0", "240", "120", true},
        {"an emptied field changes nothing", {{kBlueEditId, ""}}, RGB(10, 20, 30), "140", "120", "19", false},
    };
    for (const Case& c : cases) {
        CHOOSECOLOR cc = Record(RGB(10, 20, 30), CC_RGBINIT | CC_FULLOPEN);
        std::string hue, sat, lum, red;
        std::vector<std::function<void()>> steps;
        // Each step keeps its own copy of the field and the text, because it runs only later,
        // inside Run, when this loop is over.
        for (const auto& [id, text] : c.typed) {
            int16_t field = id;
            std::string t = text;
            steps.push_back([this, field, t] {
                TypeInto(field, t);
                // Typing an empty string sends no keys, so Delete is what removes the text that
                // the focus change selected.
                if (t.empty()) Key(VK_DELETE);
            });
        }
        steps.push_back([&] {
            hue = Text(kHueEditId);
            sat = Text(kSatEditId);
            lum = Text(kLumEditId);
            red = Text(kRedEditId);
            // Typing a new colour takes the mark off the basic grid. Emptying a field defines
            // nothing, so the nearest basic colour of the start stays marked.
            EXPECT_EQ(Selected(kBasicGridId) == kNoCell, c.defines) << c.what;
            Key(VK_RETURN);
        });
        ASSERT_TRUE(Run(cc, steps)) << c.what;
        EXPECT_EQ(cc.rgbResult, c.expected) << c.what;
        EXPECT_EQ(hue, c.hue) << c.what;
        EXPECT_EQ(sat, c.sat) << c.what;
        EXPECT_EQ(lum, c.lum) << c.what;
        // The field itself must show the limited number too: after 999 the red field reads 255.
        EXPECT_EQ(red, std::to_string(GetRValue(c.expected))) << c.what;
    }
}

// Starts from a middle grey, whose luminosity is 120. A click in the spectrum sets hue and
// saturation, then a drag on the bar sets the luminosity.
TEST_F(ChooseColorTest, SpectrumAndLuminosityBarFollowThePointer) {
    CHOOSECOLOR cc = Record(RGB(128, 128, 128), CC_RGBINIT | CC_FULLOPEN);
    std::string hue, sat, lum, lumAtTop;
    ASSERT_TRUE(Run(cc, {[&] {
                             RECT client;
                             GetClientRect(Item(kSpectrumId), &client);
                             POINT p = OnScreen(kSpectrumId, SpectrumPoint(client, 80, 240));
                             Click(p.x, p.y);
                         },
                         [&] {
                             hue = Text(kHueEditId);
                             sat = Text(kSatEditId);
                             lum = Text(kLumEditId);
                             // A drag on the bar from the middle to above its top.
                             RECT client;
                             GetClientRect(Item(kLumBarId), &client);
                             POINT from = OnScreen(kLumBarId, {5, static_cast<int16_t>(LuminosityRow(client, 120))});
                             // The end of the drag lies 20 pixels above the bar's client area. The
                             // bar must keep following the pointer out there and stop at its
                             // maximum, 240.
                             POINT to = OnScreen(kLumBarId, {5, -20});
                             Press(from.x, from.y);
                             Send(events::MouseMove(to.x, to.y), 1);
                             Release(to.x, to.y, 2);
                         },
                         [&] {
                             lumAtTop = Text(kLumEditId);
                             Key(VK_RETURN);
                         }}));
    // One step of tolerance, since a pixel column of the spectrum need not match a single hue
    // exactly.
    EXPECT_NEAR(std::atoi(hue.c_str()), 80, 1);
    EXPECT_EQ(sat, "240");
    EXPECT_EQ(lum, "120") << "the spectrum leaves the luminosity alone";
    EXPECT_EQ(lumAtTop, "240");
    // At luminosity 240 every hue and saturation gives white, so the picked green is not visible
    // in the result.
    EXPECT_EQ(cc.rgbResult, kWhite);
}

// Clicking custom box 5 makes its white the current colour and the place where Add stores. Red 12
// gives RGB(12, 255, 255) for box 5; green 34 on top of that gives RGB(12, 34, 255) for box 6.
TEST_F(ChooseColorTest, AddToCustomColorsWritesTheCallersArray) {
    CHOOSECOLOR cc = Record(RGB(0, 0, 0), CC_RGBINIT | CC_FULLOPEN);
    uint32_t pixel = 0;
    EXPECT_FALSE(Run(cc, {[&] { ClickSwatch(kCustomGridId, 5); },
                          [&] {
                              TypeInto(kRedEditId, "12");
                              ClickItem(kAddId);
                          },
                          [&] {
                              // Adding again fills the next box.
                              TypeInto(kGreenEditId, "34");
                              ClickItem(kAddId);
                          },
                          [&] {
                              pixel = ScreenPixel(CentreOf(SwatchOnScreen(kCustomGridId, 5)).x,
                                                  CentreOf(SwatchOnScreen(kCustomGridId, 5)).y);
                              // After the second Add the mark is on the box just filled, not on
                              // the one that would come next.
                              EXPECT_EQ(Selected(kCustomGridId), 6);
                              Key(VK_ESCAPE);
                          }}));
    // The white of the clicked box with the typed red, then that with the typed green; the
    // array keeps them although the chooser was cancelled.
    EXPECT_EQ(custom_[5], RGB(12, 255, 255));
    EXPECT_EQ(custom_[6], RGB(12, 34, 255));
    // Samples from both sides of the two filled boxes and the last index: nothing else was
    // written.
    for (int i : {0, 4, 7, 15}) EXPECT_EQ(custom_[i], kWhite) << i;
    EXPECT_EQ(pixel, 0x0CFFFFu) << "the swatch shows its new colour";

    // Without an array the custom colours start white and live as long as the chooser.
    CHOOSECOLOR bare = Record(RGB(0, 0, 255), CC_RGBINIT | CC_FULLOPEN);
    bare.lpCustColors = nullptr;
    // Add with no custom box clicked stores the blue in box 0. The click on white, basic cell 47,
    // then changes the current colour, so getting blue back proves that box 0 really held it.
    EXPECT_TRUE(Run(bare, {[&] { ClickItem(kAddId); },
                           [&] { ClickSwatch(kBasicGridId, 47); },
                           [&] { ClickSwatch(kCustomGridId, 0); },
                           [&] { Key(VK_RETURN); }}));
    EXPECT_EQ(bare.rgbResult, RGB(0, 0, 255));
}

// Without CC_FULLOPEN the chooser opens narrow. Alt+D must widen it in place, show the hidden
// controls, grey its own button and move the focus to the hue field.
TEST_F(ChooseColorTest, DefineCustomColorsOpensTheRightPart) {
    CHOOSECOLOR cc = Record(RGB(0, 0, 255), CC_RGBINIT);
    RECT closed{}, open{};
    bool hiddenBefore = false, shownAfter = false, defineGreyed = false, helpGreyed = false;
    HWND focusAfter = 0;
    ASSERT_TRUE(Run(cc, {[&] {
                             closed = dialog_test::WindowRectOf(Dlg());
                             hiddenBefore = !IsWindowVisible(Item(kSpectrumId)) && !IsWindowVisible(Item(kAddId));
                             helpGreyed = !IsWindowEnabled(Item(kHelpId));
                             Key('D', kModAlt);
                         },
                         [&] {
                             open = dialog_test::WindowRectOf(Dlg());
                             shownAfter = IsWindowVisible(Item(kSpectrumId)) && IsWindowVisible(Item(kBlueEditId));
                             defineGreyed = !IsWindowEnabled(Item(kDefineId));
                             focusAfter = GetFocus();
                             // Typed without choosing a field, so the digits land wherever Alt+D
                             // left the focus.
                             Type("40");
                         },
                         [&] { Key(VK_RETURN); }}));
    EXPECT_TRUE(hiddenBefore);
    EXPECT_TRUE(shownAfter);
    EXPECT_TRUE(defineGreyed);
    EXPECT_TRUE(helpGreyed);
    EXPECT_EQ(open.left, closed.left);
    EXPECT_EQ(open.top, closed.top);
    // The open dialog must be more than one and a half times as wide: from 200 pixels closed, over
    // 300 open. Position and height do not change.
    EXPECT_GT(open.right - open.left, 3 * (closed.right - closed.left) / 2);
    EXPECT_EQ(open.bottom - open.top, closed.bottom - closed.top);
    EXPECT_TRUE(focusAfter != 0);
    // Blue is hue 160 at luminosity 120 and saturation 240. Only a hue of 40 in place of 160 gives
    // this result, so the field's old text was selected and replaced.
    EXPECT_EQ(cc.rgbResult, HlsToRgb({.hue = 40, .lum = 120, .sat = 240})) << "the hue field had the focus";
}

TEST_F(ChooseColorTest, TabOrderAndLabels) {
    CHOOSECOLOR cc = Record(RGB(0, 0, 0), CC_RGBINIT | CC_FULLOPEN);
    std::vector<int16_t> order;
    std::string caption, basic, customLabel, add;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        char text[32];
        GetWindowText(Dlg(), text, sizeof text);
        caption = text;
        basic = Text(kBasicLabelId);
        customLabel = Text(kCustomLabelId);
        add = Text(kAddId);
    });
    // One step for each expected stop: note the control that has the focus, then press Tab. The
    // count must match the length of the expected list.
    for (int i = 0; i < 11; ++i)
        steps.push_back([&] {
            order.push_back(GetDlgCtrlID(GetFocus()));
            Key(VK_TAB);
        });
    steps.push_back([&] { Key(VK_ESCAPE); });
    EXPECT_FALSE(Run(cc, steps));
    EXPECT_EQ(caption, "Color");
    // The texts are compared with their ampersands, which mark the letter used with Alt.
    EXPECT_EQ(basic, "&Basic Colors:");
    EXPECT_EQ(customLabel, "&Custom Colors:");
    EXPECT_EQ(add, "&Add to Custom Colors");
    // The greyed Define and Help buttons are passed over, and the fields come in reading order.
    std::vector<int16_t> expected = {kBasicGridId, kCustomGridId, IDOK,         IDCANCEL,    kHueEditId, kSatEditId,
                                     kLumEditId,   kRedEditId,    kGreenEditId, kBlueEditId, kAddId};
    EXPECT_EQ(order, expected);
}

// The pixels of the classic look: swatches in their colours, the mark around the picked one,
// the spectrum's colours, and the focus rectangle that the arrows move.
TEST_F(ChooseColorTest, DrawsSwatchesMarksAndSpectrum) {
    const auto& basic = BasicColors();
    CHOOSECOLOR cc = Record(basic[8], CC_RGBINIT | CC_FULLOPEN);
    EXPECT_FALSE(Run(cc, {[&] {
                             Shot("choose_color_full");
                             for (int cell : {0, 8, 21, 47}) {
                                 POINT p = CentreOf(SwatchOnScreen(kBasicGridId, cell));
                                 // A COLORREF has red in its lowest byte and the screen has it in
                                 // the highest, hence the conversion: RGB(255, 128, 128) must
                                 // appear as 0xFF8080.
                                 EXPECT_EQ(ScreenPixel(p.x, p.y), Xrgb(basic[cell])) << cell;
                             }
                             // The marked swatch: its own black edge, then white, then black.
                             RECT s = SwatchOnScreen(kBasicGridId, 8);
                             int y = (s.top + s.bottom) / 2;
                             EXPECT_EQ(ScreenPixel(s.left, y), 0x000000u);
                             EXPECT_EQ(ScreenPixel(s.left - 1, y), 0xFFFFFFu);
                             EXPECT_EQ(ScreenPixel(s.left - 2, y), 0x000000u);
                             RECT other = SwatchOnScreen(kBasicGridId, 9);
                             // The same spot beside a swatch without the mark shows the white
                             // background, so the black found at cell 8 belongs to the mark.
                             EXPECT_EQ(ScreenPixel(other.left - 2, y), 0xFFFFFFu) << "an unmarked swatch";
                             // The spectrum: pure red at the top left, grey along the bottom.
                             RECT sp;
                             GetClientRect(Item(kSpectrumId), &sp);
                             RECT box = SpectrumBox(sp);
                             POINT topLeft = OnScreen(kSpectrumId, {static_cast<int16_t>(box.left),
                                                                    static_cast<int16_t>(box.top)});
                             // The right and bottom edges of a RECT are exclusive, so the last
                             // pixel inside is one less on both axes.
                             POINT bottomRight = OnScreen(kSpectrumId, {static_cast<int16_t>(box.right - 1),
                                                                        static_cast<int16_t>(box.bottom - 1)});
                             EXPECT_EQ(ScreenPixel(topLeft.x, topLeft.y), 0xFF0000u);
                             EXPECT_EQ(ScreenPixel(bottomRight.x, bottomRight.y), 0x808080u);
                             // Moves the focus from cell 8 to 9 without picking, which the next
                             // step looks for on the screen.
                             Key(VK_RIGHT);
                         },
                         [&] {
                             // The dotted focus rectangle moved to the next swatch.
                             RECT next = SwatchOnScreen(kBasicGridId, 9);
                             int dots = 0;
                             // Counts black pixels along the row three above the swatch, where the
                             // focus rectangle runs. It is dotted, so only part of the row is
                             // black: for a swatch 20 wide, 26 columns are scanned and more than 6
                             // must be black.
                             for (int x = next.left - 3; x < next.right + 3; ++x)
                                 dots += ScreenPixel(x, next.top - 3) == 0 ? 1 : 0;
                             EXPECT_GT(dots, (next.right - next.left) / 3);
                             Shot("choose_color_focus");
                             Key('D', kModAlt);  // greyed: nothing happens
                             Key(VK_ESCAPE);
                         }}));
}

// Opens the chooser without its right part and cancels it. Its look is not asserted, only captured
// if pictures are wanted; the cancel result and the leftover counts are still checked.
TEST_F(ChooseColorTest, ClosedChooserLooksClassic) {
    CHOOSECOLOR cc = Record(RGB(0, 0, 0), 0);
    EXPECT_FALSE(Run(cc, {[&] {
                              Shot("choose_color_closed");
                              Key(VK_ESCAPE);
                          }}));
}

}  // namespace
}  // namespace plat::comdlg
