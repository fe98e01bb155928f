// The calls that address controls by id: numbers in and out of a field with their 16-bit
// rules, text, check boxes and messages, and what they answer for an id that is not there.

#include <cstring>
#include <string>

#include "tests/platform/user/dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

// These tests call the item functions directly, with no dialog and no modal loop: a plain window
// with an edit field of id 5 and a check box of id 6 serves as the parent. Values go in through
// one call and are read back through another, so the pairs check each other. Failures are told
// apart from real zeros and empty texts by starting flags and buffers at values that the call has
// to change.
class DialogItems : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        parent_ = PlainWindow("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
        field_ = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 20, parent_, 5, 0, nullptr);
        box_ = CreateWindow("button", "&Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 40, 120, 20, parent_, 6, 0,
                            nullptr);
        ASSERT_NE(field_, 0);
        ASSERT_NE(box_, 0);
    }

    HWND parent_ = 0, field_ = 0, box_ = 0;
};

// Spaces around the number are allowed, but not inside it or after the sign, and a plus is
// refused. Signed input runs from -32768 to 32767 and comes back as its 16-bit pattern, so "-1"
// gives 0xFFFF; unsigned input ends at 65535 and takes no minus.
TEST_F(DialogItems, GetDlgItemIntReadsSixteenBitNumbers) {
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"0", TRUE, 0, TRUE},          {"12", TRUE, 12, TRUE},         {"  12", TRUE, 12, TRUE},
        {"12  ", TRUE, 12, TRUE},      {"-1", TRUE, 0xFFFF, TRUE},     {"- 1", TRUE, 0, FALSE},
        {" -32768", TRUE, 0x8000, TRUE}, {"32767", TRUE, 32767, TRUE}, {"32768", TRUE, 0, FALSE},
        {"-32769", TRUE, 0, FALSE},    {"65535", FALSE, 65535, TRUE},  {"65536", FALSE, 0, FALSE},
        {"-1", FALSE, 0, FALSE},       {"", TRUE, 0, FALSE},           {"   ", FALSE, 0, FALSE},
        {"12a", TRUE, 0, FALSE},       {"1 2", TRUE, 0, FALSE},        {"+5", TRUE, 0, FALSE},
        {"0x10", FALSE, 0, FALSE},     {"99999999999", FALSE, 0, FALSE}, {"-0", TRUE, 0, TRUE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(parent_, 5, c.text);
        // Neither TRUE nor FALSE, so a call that leaves the flag alone fails. The flag matters
        // because "0" and "12a" both give 0.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(parent_, 5, &translated, c.isSigned), c.value) << "'" << c.text << "'";
        EXPECT_EQ(translated, c.translated) << "'" << c.text << "'";
        // The flag is optional.
        EXPECT_EQ(GetDlgItemInt(parent_, 5, nullptr, c.isSigned), c.value);
    }
}

// Read as signed, a value from 32768 up stands for itself less 65536: 32768 is written as "-32768"
// and 65535 as "-1".
TEST_F(DialogItems, SetDlgItemIntWritesSignedOrUnsigned) {
    struct Case {
        UINT value;
        BOOL isSigned;
        const char* text;
    } cases[] = {
        {0, TRUE, "0"},         {10, TRUE, "10"},         {32767, TRUE, "32767"}, {32768, TRUE, "-32768"},
        {65535, TRUE, "-1"},    {65535, FALSE, "65535"},  {32768, FALSE, "32768"},
    };
    for (const Case& c : cases) {
        SetDlgItemInt(parent_, 5, c.value, c.isSigned);
        char text[16];
        GetDlgItemText(parent_, 5, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value << " signed " << c.isSigned;
        // What is written reads back as the same 16-bit value.
        BOOL ok = FALSE;
        EXPECT_EQ(GetDlgItemInt(parent_, 5, &ok, c.isSigned), c.value);
        EXPECT_TRUE(ok);
    }
}

TEST_F(DialogItems, ItemsByIdAndTheMissingOnes) {
    EXPECT_EQ(GetDlgItem(parent_, 5), field_);
    EXPECT_EQ(GetDlgCtrlID(box_), 6);
    EXPECT_EQ(GetDlgCtrlID(parent_), 0) << "a top-level window has no control id";

    EXPECT_TRUE(CheckDlgButton(parent_, 6, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent_, 6), 1u);
    CheckDlgButton(parent_, 6, BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 6), 0u);

    SetDlgItemText(parent_, 5, "typed");
    // Room for three characters and the terminator: "typed" is cut to "typ" and the answer is the
    // 3 characters copied, while the field still holds all 5.
    char text[4] = "xyz";
    EXPECT_EQ(GetDlgItemText(parent_, 5, text, sizeof text), 3);
    EXPECT_STREQ(text, "typ");
    EXPECT_EQ(SendDlgItemMessage(parent_, 5, WM_GETTEXTLENGTH, 0, 0), 5);

    // An id that no control has: nothing happens and every answer is empty.
    EXPECT_EQ(GetDlgItem(parent_, 77), 0);
    // Filled again so that the empty string checked below must come from the call.
    std::strcpy(text, "xyz");
    EXPECT_EQ(GetDlgItemText(parent_, 77, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    SetDlgItemText(parent_, 77, "nowhere");
    // Starts as TRUE to show that a missing control clears it.
    BOOL ok = TRUE;
    EXPECT_EQ(GetDlgItemInt(parent_, 77, &ok, TRUE), 0u);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(CheckDlgButton(parent_, 77, 1));
    EXPECT_EQ(IsDlgButtonChecked(parent_, 77), 0u);
    EXPECT_EQ(SendDlgItemMessage(parent_, 77, WM_GETTEXTLENGTH, 0, 0), 0);
    // Here the parent itself is no window, and the answer is the same as for an unknown id.
    EXPECT_EQ(GetDlgItem(0x0FFF, 5), 0);
}

}  // namespace
}  // namespace dialog_test
