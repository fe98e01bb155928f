// Settings and texts: loads the shared texts from the string table, reads the saver's
// section of the profile file with its defaults and limits, and writes single settings.
#include "settings/settings.h"

#include "shared/shared.h"

// Turns profile entries into the two global records that the rest of the saver reads. The order
// matters: StartSaverModule supplies sectionName, LoadSaverTexts the file and key names, and only
// then can ReadSaverSettings find its entries. Numbers come straight from the profile call, but
// the colour is fetched as text and goes through ParseSettingNumber, which understands
// hexadecimal.
SAVERSETTINGS SaverSettings;
SAVERTEXTS SaverTexts;

// This clears sectionName too, so StartSaverModule has to run again before the next read.
void ResetSettingsState() {
    SaverSettings = {};
    SaverTexts = {};
}
const char DisplayName[] = "Marivelle";

static const char RefreshKey[] = "Refresh Speed";
static const char ColorKey[] = "Background Color";
static const char CountKey[] = "Trelvos";

#define DEFAULT_REFRESH_MS 10
#define DEFAULT_DANCER_COUNT 1
#define MAX_DANCER_COUNT 100

// The sizeof arguments are right only while the SAVERTEXTS members are arrays; with a pointer
// member they would give the pointer's size.
void LoadSaverTexts(void) {
    LoadString(AppInstance, IDS_PASSWORD_FLAG_KEY, SaverTexts.passwordFlagKey, sizeof(SaverTexts.passwordFlagKey));
    LoadString(AppInstance, IDS_PROFILE_FILE, SaverTexts.profileFile, sizeof(SaverTexts.profileFile));
    LoadString(AppInstance, IDS_SHARED_SECTION, SaverTexts.sharedSection, sizeof(SaverTexts.sharedSection));
    LoadString(AppInstance, IDS_PASSWORD_KEY, SaverTexts.passwordKey, sizeof(SaverTexts.passwordKey));
    LoadString(AppInstance, IDS_MISMATCH_TEXT, SaverTexts.mismatchText, sizeof(SaverTexts.mismatchText));
    LoadString(AppInstance, IDS_CHANGE_PASSWORD_CAPTION, SaverTexts.changePasswordCaption, sizeof(SaverTexts.changePasswordCaption));
    LoadString(AppInstance, IDS_WRONG_OLD_PASSWORD_TEXT, SaverTexts.wrongOldPasswordText, sizeof(SaverTexts.wrongOldPasswordText));
    LoadString(AppInstance, IDS_HELP_FILE, SaverTexts.helpFile, sizeof(SaverTexts.helpFile));
    LoadString(AppInstance, IDS_HELP_MEMORY_TEXT, SaverTexts.helpMemoryText, sizeof(SaverTexts.helpMemoryText));
    LoadString(AppInstance, IDS_UNSTORABLE_TEXT, SaverTexts.unstorableText, sizeof(SaverTexts.unstorableText));
}

void ReadSaverSettings(void) {
    char colorText[56];

    SaverSettings.refreshMs = (WORD)GetPrivateProfileInt(SaverTexts.sectionName, RefreshKey,
                                                         DEFAULT_REFRESH_MS, SaverTexts.profileFile);
    SaverSettings.passwordProtected = (WORD)GetPrivateProfileInt(
        SaverTexts.sectionName, SaverTexts.passwordFlagKey, 0, SaverTexts.profileFile);
    GetPrivateProfileString(SaverTexts.sectionName, ColorKey, "0x0", colorText, sizeof(colorText),
                            SaverTexts.profileFile);
    // A COLORREF keeps red in its low byte, so "0x0000FF" becomes 255, pure red.
    SaverSettings.backgroundColor = (COLORREF)ParseSettingNumber(colorText);
    SaverSettings.clearFirst = 1;
    SaverSettings.dancerCount = (SHORT)GetPrivateProfileInt(SaverTexts.sectionName, CountKey,
                                                            DEFAULT_DANCER_COUNT, SaverTexts.profileFile);

    // The default above covers a missing key only; a stored 0 arrives here and becomes 10.
    if (SaverSettings.refreshMs == 0) SaverSettings.refreshMs = DEFAULT_REFRESH_MS;
    // A count of 32768 or more reads as negative and is pulled to 0, not to the maximum.
    if (SaverSettings.dancerCount < 0) SaverSettings.dancerCount = 0;
    // A stored 250 becomes 100, while 0 is a valid count and stays.
    if (SaverSettings.dancerCount > MAX_DANCER_COUNT) SaverSettings.dancerCount = MAX_DANCER_COUNT;
}

void WriteSettingInt(LPCSTR section, LPCSTR key, WORD value) {
    // A WORD prints as at most five digits, so the buffer has ample room.
    char text[40];

    wsprintf(text, "%u", (UINT)value);
    WritePrivateProfileString(section, key, text, SaverTexts.profileFile);
}

// The value of a digit character in bases up to 36, or -1.
static int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// Reading stops at the first character that is not a digit of the base: "12ms" gives 12, "010"
// gives 8 and "09" gives 0. Null or text without digits gives 0.
LONG ParseSettingNumber(LPCSTR text) {
    const LONG largest = 2147483647;
    const char* p = text;
    BOOL negative = FALSE;
    BOOL tooLarge = FALSE;
    DWORD magnitude = 0;
    int base = 10;
    int digit;

    if (!p) return 0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        p++;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    for (; (digit = DigitValue(*p)) >= 0 && digit < base; p++) {
        if (tooLarge) continue;
        // Tests before multiplying, so the product cannot wrap. After 214748364, a 7 passes
        // because (2147483647 - 7) / 10 is 214748364, but an 8 lowers the limit to 214748363 and
        // saturates.
        if (magnitude > ((DWORD)largest - (DWORD)digit) / (DWORD)base)
            tooLarge = TRUE;
        else
            magnitude = magnitude * (DWORD)base + (DWORD)digit;
    }
    LONG value = tooLarge ? largest : (LONG)magnitude;
    // The magnitude never exceeds 2147483647, so the negation cannot overflow.
    return negative ? -value : value;
}
