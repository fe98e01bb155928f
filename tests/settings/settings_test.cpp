// Settings and texts through real profile files: defaults, limits, the colour text's
// number rule, letter case of names, and what WriteSettingInt leaves in the file.
#include "settings/settings.h"

#include <cstring>
#include <string>

#include "platform/core/handle_ranges.h"
#include "platform/kernel/kernel.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "tests/platform/profile/profile_fixture.h"

namespace {

// Gives each test the profile directory of ProfileTest plus a started module with its texts
// loaded. SaverSettings, SaverTexts and AppInstance are process-wide, so whatever one test leaves
// in them is still there when the next begins.
class Settings : public profile_test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        plat::kernel::SetModuleResources(&SaverResources);
        // Taken before StartSaverModule runs, so that TearDown puts back the value from before the
        // test.
        savedInstance_ = AppInstance;
        // As the entry point does before any mode runs.
        StartSaverModule(plat::ranges::kInstanceHandle);
        // Must follow SetModuleResources, because the texts come from that string table. Loading
        // them for every test also replaces the letter runs that the overlong-text test leaves in
        // SaverTexts.
        LoadSaverTexts();
    }
    void TearDown() override {
        AppInstance = savedInstance_;
        ProfileTest::TearDown();
    }

    // Writes the given lines under the saver's section and reads them back. Every byte of
    // SaverSettings is first set to 0x5A, so a 16-bit field the read failed to set would show
    // 0x5A5A (23130) instead of passing on a leftover value.
    void Read(const std::string& sectionBody) {
        PutFile("[ScreenSaver.Marivelle]\n" + sectionBody);
        std::memset(&SaverSettings, 0x5A, sizeof SaverSettings);
        ReadSaverSettings();
    }

    HINSTANCE savedInstance_ = 0;
};

// The names are compared letter for letter because they decide which file, section and key a
// setting is looked up under.
TEST_F(Settings, TextsComeFromTheStringTable) {
    EXPECT_STREQ(SaverTexts.passwordFlagKey, "PWProtected");
    EXPECT_STREQ(SaverTexts.profileFile, "control.ini");
    EXPECT_STREQ(SaverTexts.sharedSection, "ScreenSaver");
    EXPECT_STREQ(SaverTexts.passwordKey, "Password");
    EXPECT_STREQ(SaverTexts.mismatchText,
                 "The values for New Password and Retype New Password do not match.\n\nTry again.");
    EXPECT_STREQ(SaverTexts.changePasswordCaption, "Change Password");
    EXPECT_STREQ(SaverTexts.wrongOldPasswordText,
                 "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then "
                 "try again.");
    EXPECT_STREQ(SaverTexts.sectionName, "ScreenSaver.Marivelle");
    EXPECT_STREQ(SaverTexts.helpMemoryText,
                 "Not enough memory to start Help.\n\nQuit one or more applications to increase available "
                 "memory, and then try again.");
    EXPECT_STREQ(SaverTexts.helpFile, "control.hlp");
    EXPECT_STREQ(DisplayName, "Marivelle");
}

TEST_F(Settings, OverlongTextsAreCutToTheirOwnBuffers) {
    // Each id gets a long run of its own letter, so a text that spilled over its buffer
    // would show up in the field after it.
    static std::string texts[10];
    static plat::StringEntry strings[10];
    for (int i = 0; i < 10; ++i) {
        // 300 letters must overfill each checked buffer. A field of more than 301 bytes would take
        // the whole run and fail the comparison below, so lengthen the run if a buffer grows past
        // that.
        texts[i] = std::string(300, static_cast<char>('a' + i));
        // Index 0 becomes id 1000 with the letter a, index 9 id 1009 with j. The entry only points
        // into texts, so the string has to be assigned first.
        strings[i] = {static_cast<uint16_t>(1000 + i), texts[i].c_str()};
    }
    const plat::ModuleResources module = {"SCRNSAVE :Test", nullptr, 0, strings, 10, nullptr, 0};
    // None of the ten ids fills sectionName, so the load has to leave this marker alone.
    std::strcpy(SaverTexts.sectionName, "kept");
    plat::kernel::UseModuleResources(&module);
    LoadSaverTexts();
    // The module is a local variable, so the pointer to it is withdrawn before the test returns.
    plat::kernel::UseModuleResources(nullptr);

    // The letter h (id 1007) is left out, as it lands in none of these fields.
    const struct {
        const char* field;
        size_t size;
        char letter;
    } fields[] = {
        {SaverTexts.passwordFlagKey, sizeof SaverTexts.passwordFlagKey, 'a'},
        {SaverTexts.profileFile, sizeof SaverTexts.profileFile, 'b'},
        {SaverTexts.sharedSection, sizeof SaverTexts.sharedSection, 'c'},
        {SaverTexts.passwordKey, sizeof SaverTexts.passwordKey, 'd'},
        {SaverTexts.mismatchText, sizeof SaverTexts.mismatchText, 'e'},
        {SaverTexts.changePasswordCaption, sizeof SaverTexts.changePasswordCaption, 'f'},
        {SaverTexts.wrongOldPasswordText, sizeof SaverTexts.wrongOldPasswordText, 'g'},
        {SaverTexts.helpMemoryText, sizeof SaverTexts.helpMemoryText, 'i'},
        {SaverTexts.helpFile, sizeof SaverTexts.helpFile, 'j'},
    };
    // One byte goes to the terminator, so a 20-byte field must hold exactly 19 letters. A cut made
    // too early, a missing terminator or a neighbour's letter all change the string and fail.
    for (const auto& f : fields)
        EXPECT_EQ(std::string(f.field), std::string(f.size - 1, f.letter)) << f.letter;
    EXPECT_STREQ(SaverTexts.sectionName, "kept");
}

TEST_F(Settings, WithoutTheSaversSectionEverySettingHasItsDefault) {
    // The null entry stands for no file at all and has to come first, since a file exists once
    // PutFile has run. The third entry holds valid keys under a foreign section, which must not be
    // picked up.
    const char* files[] = {nullptr, "", "[Other]\nTrelvos=50\nRefresh Speed=3\n",
                           "[ScreenSaver.Marivelle]\n"};
    for (const char* file : files) {
        if (file) PutFile(file);
        std::memset(&SaverSettings, 0x5A, sizeof SaverSettings);
        ReadSaverSettings();
        EXPECT_EQ(SaverSettings.refreshMs, 10) << (file ? file : "no file");
        EXPECT_EQ(SaverSettings.passwordProtected, 0);
        EXPECT_EQ(SaverSettings.backgroundColor, 0u);
        EXPECT_EQ(SaverSettings.clearFirst, 1);
        EXPECT_EQ(SaverSettings.dancerCount, 1);
    }
}

TEST_F(Settings, RefreshAndCountArePulledIntoTheirLimits) {
    // Both settings get the same text and keep its low 16 bits: -5 reads as 65531 for the unsigned
    // refresh time, and 65536 as 0. A refresh time of 0 becomes 10, yet 1 stays 1, so 10 replaces
    // zero and is no lower limit. The count is signed: 32768 turns negative and is raised to 0,
    // while 101 is lowered to 100.
    const struct {
        const char* value;
        WORD refreshMs;
        SHORT dancerCount;
    } cases[] = {
        {"0", 10, 0},          {"1", 1, 1},         {"100", 100, 100},   {"101", 101, 100}, {"150", 150, 100},
        {"32767", 32767, 100}, {"32768", 32768, 0}, {"65535", 65535, 0}, {"-5", 65531, 0},  {"65536", 10, 0},
    };
    for (const auto& c : cases) {
        Read(std::string("Refresh Speed=") + c.value + "\nTrelvos=" + c.value + "\n");
        EXPECT_EQ(SaverSettings.refreshMs, c.refreshMs) << c.value;
        EXPECT_EQ(SaverSettings.dancerCount, c.dancerCount) << c.value;
    }
}

// A nonzero flag is not folded to 1, so 7 must come back as 7.
TEST_F(Settings, TheProtectionFlagIsKeptAsRead) {
    Read("PWProtected=7\n");
    EXPECT_EQ(SaverSettings.passwordProtected, 7);
    Read("PWProtected=0\n");
    EXPECT_EQ(SaverSettings.passwordProtected, 0);
}

TEST_F(Settings, ColourTextsFollowTheNumberRule) {
    // The number is not masked to 24 bits: -1 fills all 32, and 0x80000000 stops at the largest
    // signed value. A leading zero means octal, so 0377 is 3*64 + 7*8 + 7 = 255, while 08 ends at
    // the 8 and gives 0.
    const struct {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"0xff", 0xFF},
        {"0XFF", 0xFF},
        {"255", 0xFF},
        {"0377", 0xFF},
        {"0x00ff00", 0xFF00},
        {"0xffffff", 0xFFFFFF},
        {"0x", 0},
        {"blue", 0},
        {"", 0},
        {"12abc", 12},
        {"08", 0},
        {"-1", 0xFFFFFFFF},
        {"0x80000000", 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        Read(std::string("Background Color=") + c.text + "\n");
        EXPECT_EQ(SaverSettings.backgroundColor, c.color) << '"' << c.text << '"';
    }
}

// Each value differs from its default (10, 0, 0 and 1), so a name that was not found cannot pass
// unnoticed.
TEST_F(Settings, NamesAreFoundInAnyLetterCase) {
    PutFile("[SCREENSAVER.marivelle]\nREFRESH SPEED=50\npwprotected=1\nbackground color=0xff\nTRELVOS=7\n");
    ReadSaverSettings();
    EXPECT_EQ(SaverSettings.refreshMs, 50);
    EXPECT_EQ(SaverSettings.passwordProtected, 1);
    EXPECT_EQ(SaverSettings.backgroundColor, 0xFFu);
    EXPECT_EQ(SaverSettings.dancerCount, 7);
}

TEST_F(Settings, WriteSettingIntWritesPlainDecimalText) {
    PutFile("; shared with the desktop\n[ScreenSaver.Marivelle]\nTrelvos=3\nBackground Color=0xff\n");
    // 65535 must be written as unsigned text, not as -1.
    WriteSettingInt(SaverTexts.sectionName, "Trelvos", 65535);
    WriteSettingInt(SaverTexts.sectionName, "Refresh Speed", 0);
    WriteSettingInt(SaverTexts.sectionName, SaverTexts.passwordFlagKey, 1);
    // A key that exists is rewritten in its place, and new keys go to the end of the section in
    // the order written. The comment line and the colour stay untouched.
    EXPECT_EQ(FileText(),
              "; shared with the desktop\n[ScreenSaver.Marivelle]\nTrelvos=65535\nBackground Color=0xff\n"
              "Refresh Speed=0\nPWProtected=1\n");
}

TEST_F(Settings, TheColourAsTheDialogWritesItReadsBack) {
    PutFile("[ScreenSaver.Marivelle]\nBackground Color=0x123\n");
    // The last colour decides the file text checked at the end: %lx pads nothing, so 0x0000FF is
    // written as 0xff.
    const COLORREF colors[] = {0x000000, 0xFFFFFF, 0x00FF00, 0x0000FF};
    for (COLORREF color : colors) {
        char text[40];
        wsprintf(text, "0x%lx", color);
        WritePrivateProfileString(SaverTexts.sectionName, "Background color", text, SaverTexts.profileFile);
        ReadSaverSettings();
        EXPECT_EQ(SaverSettings.backgroundColor, color) << text;
    }
    // Both spellings name one key, so the file still holds a single colour line.
    EXPECT_EQ(FileText(), "[ScreenSaver.Marivelle]\nBackground Color=0xff\n");
}

TEST(ParseSettingNumber, FollowsTheNumberRule) {
    // Leading white space is skipped, then one sign may stand directly before the digits, so "- 1"
    // and "+-1" give 0. Reading stops at the first character that is no digit of the base: 019 is
    // octal and yields 1. Values too large are held at 2147483647 or -2147483647, so even
    // -2147483648 comes back one higher. The two longest texts exceed 64 bits as well, which
    // catches a sum that wraps instead of stopping at the limit.
    const struct {
        const char* text;
        LONG value;
    } cases[] = {
        {"255", 255},
        {" \t\n\v\f\r0x00ff00", 0xFF00},
        {"+0xff", 255},
        {"-0x10", -16},
        {"0377", 255},
        {"019", 1},
        {"08", 0},
        {"0", 0},
        {"0x", 0},
        {"0xg", 0},
        {"blue", 0},
        {"", 0},
        {"- 1", 0},
        {"+-1", 0},
        {"12abc", 12},
        {"-1", -1},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483647", -2147483647},
        {"-2147483648", -2147483647},
        {"0x7fffffff", 2147483647},
        {"0x80000000", 2147483647},
        {"0xFFFFFFFFFFFFFFFFFFFF", 2147483647},
        {"-99999999999999999999", -2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSettingNumber(c.text), c.value) << '"' << c.text << '"';
    // A null pointer counts as an empty text.
    EXPECT_EQ(ParseSettingNumber(nullptr), 0);
}

}  // namespace
