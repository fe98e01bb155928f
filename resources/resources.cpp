// The saver module's resources as compiled-in data: its description, the sprite sheets and
// icon (drawn at build time), the string table, and the four dialog templates.
#include "resources/resources.h"

#include <iterator>

#include "resources/resource_bytes.h"
#include "shared/shared.h"

namespace {

using plat::DialogItem;
using plat::DialogTemplate;
using plat::ResourceData;
using plat::StringEntry;
namespace res = marivelle_res;

// Keeps the module's resources in constant tables that point to one another and end in
// SaverResources, the single object the platform receives. Pictures and strings are rows keyed by
// name or id, while a dialog row points to its own array of controls and carries their count.
// Nothing here changes at run time. The picture rows take their lengths from the constants in
// resource_bytes.h, because kIcon100 is declared without a bound; a sheet comes to 40 + 1024 +
// 42000 = 43064 bytes.
const ResourceData kResources[] = {
    {RT_BITMAP, "B0", res::kSheetB0, res::kSheetBytes},
    {RT_BITMAP, "B1", res::kSheetB1, res::kSheetBytes},
    {RT_BITMAP, "B2", res::kSheetB2, res::kSheetBytes},
    {RT_BITMAP, "B3", res::kSheetB3, res::kSheetBytes},
    {RT_BITMAP, "DEFAULT", res::kSheetDefault, res::kSheetBytes},
    {RT_ICON, MAKEINTRESOURCE(100), res::kIcon100, res::kIcon100Bytes},
};

// StartSaverModule and LoadSaverTexts copy these into the fixed buffers of SAVERTEXTS, and
// LoadString cuts off what does not fit: "control.ini" needs 12 of the 13 bytes in profileFile.
// The section, key and file names address stored settings, so renaming one leaves values saved
// under the old name unread.
const StringEntry kStrings[] = {
    {IDS_PASSWORD_FLAG_KEY, "PWProtected"},
    {IDS_PROFILE_FILE, "control.ini"},
    {IDS_SHARED_SECTION, "ScreenSaver"},
    {IDS_PASSWORD_KEY, "Password"},
    {IDS_MISMATCH_TEXT, "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {IDS_CHANGE_PASSWORD_CAPTION, "Change Password"},
    {IDS_WRONG_OLD_PASSWORD_TEXT, "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again."},
    {IDS_SECTION_NAME, "ScreenSaver.Marivelle"},
    {IDS_HELP_MEMORY_TEXT,
     "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, and then "
     "try again."},
    {IDS_HELP_FILE, "control.hlp"},
    {IDS_UNSTORABLE_TEXT,
     "The new password has characters that cannot be stored, so it was not changed.\n\nType it again using only "
     "letters, digits and symbols of Western European languages."},
};

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// The dialog manager answers a label's & letter by moving the focus to the next control that
// accepts it, so a label has to stand directly before its field in the item array.
constexpr uint32_t kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr uint32_t kPasswordField = kChild | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kPushButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
// Enter pressed in an edit field triggers this button, so each dialog below gives the style to one
// button, the one with id 1 (IDOK).
constexpr uint32_t kDefaultButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
// The item's text can name the icon: "#100" in the configuration dialog refers to the icon listed
// above under MAKEINTRESOURCE(100).
constexpr uint32_t kIconStatic = kChild | SS_ICON;
constexpr uint32_t kGroupBox = kChild | BS_GROUPBOX;
// DS_SETFONT puts the template's point size and face name into effect. Positions and sizes are in
// dialog units derived from that font, so another font rescales the whole dialog.
constexpr uint32_t kPasswordDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Change password.
const DialogItem kChangePasswordItems[] = {
    {100, "static", kLabel, 4, 3, 80, 14, "&Old Password:"},
    {104, "edit", kPasswordField, 84, 3, 80, 14, ""},
    {101, "static", kLabel, 4, 21, 80, 14, "&New Password:"},
    {105, "edit", kPasswordField, 84, 21, 80, 14, ""},
    {102, "static", kLabel, 4, 39, 80, 14, "&Retype New Password:"},
    {106, "edit", kPasswordField, 84, 39, 80, 14, ""},
    {1, "button", kDefaultButton, 4, 59, 40, 14, "OK"},
    {109, "button", kPushButton, 64, 59, 40, 14, "&Help"},
    {2, "button", kPushButton, 124, 59, 40, 14, "Cancel"},
};

// The wake-up prompt. Its icon static gets the system's exclamation icon at start.
const DialogItem kPromptItems[] = {
    {-1, "static", kLabel, 31, 3, 140, 40,
     "The screen saver you are using is password protected.  You must type in the screen saver password to turn "
     "off the screen saver."},
    {103, "static", kLabel, 31, 45, 40, 14, "Password:"},
    {107, "edit", kPasswordField, 71, 45, 80, 14, ""},
    {1, "button", kDefaultButton, 31, 66, 40, 14, "OK"},
    {2, "button", kPushButton, 111, 66, 40, 14, "Cancel"},
    {108, "static", kIconStatic, 3, 3, 32, 32, ""},
};

// The incorrect-password notice; the size 0 x 0 lets the icon static take its icon's size.
const DialogItem kNoticeItems[] = {
    {108, "static", kIconStatic, 3, 3, 0, 0, ""},
    {-1, "static", kLabel, 40, 3, 130, 40, "Incorrect password;\n\nCheck your screen saver password and try again."},
    {1, "button", kDefaultButton, 70, 50, 40, 14, "OK"},
};

// Configuration. The settings controls come first, in tab order; the program icon and the
// centred texts about the saver fill the part left of x = 230 and are never addressed.
const DialogItem kConfigureItems[] = {
    {101, "edit", kChild | ES_LEFT | WS_BORDER | WS_TABSTOP, 287, 7, 17, 12, ""},
    {300, "scrollbar", kChild | SBS_HORZ | WS_TABSTOP, 270, 44, 122, 8, ""},
    {303, "button", kPushButton, 358, 79, 67, 16, "Change color"},
    {108, "button", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 244, 117, 78, 10, "&Password Protected"},
    {109, "button", kPushButton, 358, 112, 66, 16, "&Set Password..."},
    {1, "button", kDefaultButton | WS_GROUP, 248, 144, 67, 16, "OK"},
    {2, "button", kPushButton, 350, 143, 67, 16, "Cancel"},
    {-1, "static", kChild | SS_LEFT, 237, 10, 44, 8, "&Refresh rate"},
    {-1, "static", kChild | SS_LEFT, 307, 7, 12, 10, "ms"},
    {-1, "button", kGroupBox, 236, 22, 193, 43, "Marivelles"},
    {-1, "button", kGroupBox, 242, 33, 179, 25, "Count"},
    {-1, "static", kChild | SS_RIGHT | WS_GROUP, 244, 44, 23, 8, "none"},
    {-1, "static", kChild | SS_LEFT | WS_GROUP, 398, 44, 18, 8, "whoa"},
    {-1, "button", kGroupBox, 236, 69, 193, 31, "Background Color"},
    {-1, "static", kChild | SS_LEFT | WS_GROUP, 243, 82, 45, 9, "Current color:"},
    {-1, "static", kChild | SS_BLACKFRAME, 297, 80, 46, 13, ""},
    {302, "button", kChild | BS_OWNERDRAW, 298, 81, 45, 11, ""},
    {-1, "button", kGroupBox, 236, 103, 193, 31, "Password Options"},
    {-1, "static", kIconStatic, 14, 8, 18, 20, "#100"},
    {-1, "static", kChild | SS_CENTER, 40, 14, 150, 10, "Marivelle"},
    {-1, "static", kChild | SS_CENTER, 12, 40, 206, 20,
     "Rows of dancing figures drift across your screen while you are away."},
    {-1, "static", kChild | SS_CENTER, 12, 68, 206, 28,
     "Choose how fast they dance, how many rows there are and the color behind them. A password keeps "
     "others from ending the show."},
    {-1, "static", kChild | SS_CENTER, 12, 144, 206, 10, "Version 1.0"},
};

// Takes the array by reference so that N is deduced; a pointer would not compile.
// kChangePasswordItems gives 9, and an added row is counted without a further edit.
template <size_t N>
constexpr uint16_t CountOf(const DialogItem (&)[N]) {
    return uint16_t(N);
}

// The four numbers after the style are x, y, width and height, and the controls have to fit inside
// them: in dialog 2000 the fields end at 84 + 80 = 164 of 174 and the buttons at 59 + 14 = 73 of
// 79. RunConfiguration opens 2003 by its id.
const DialogTemplate kDialogs[] = {
    {2000, kPasswordDialog, 8, 16, 174, 79, "Change Password", 8, "MS Sans Serif", kChangePasswordItems,
     CountOf(kChangePasswordItems)},
    {2001, kPasswordDialog, 250, 175, 170, 96, "<name of screensaver>", 8, "MS Sans Serif", kPromptItems,
     CountOf(kPromptItems)},
    {2002, kPasswordDialog, 8, 16, 174, 79, "<name of screen saver>", 8, "MS Sans Serif", kNoticeItems,
     CountOf(kNoticeItems)},
    {2003, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 34, 32, 439, 170,
     "Marivelle", 8, "Helv", kConfigureItems, CountOf(kConfigureItems)},
};

}  // namespace

// A const object at namespace scope is private to its file by default. The extern declaration in
// resources.h is what lets SaverModule refer to this one, so that include has to stay.
const plat::ModuleResources SaverResources = {
    "SCRNSAVE :Marivelle", kResources, std::size(kResources), kStrings, std::size(kStrings),
    kDialogs,              std::size(kDialogs),
};
