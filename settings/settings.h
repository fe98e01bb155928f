// The saver's settings and shared texts: the records every part reads, filled from the
// string table and from the saver's section of the profile file.
#pragma once

#include "platform/win16.h"

struct SAVERSETTINGS {
    WORD refreshMs;          // animation timer period; never 0 after a read
    WORD passwordProtected;  // stored as read; any nonzero value means on
    COLORREF backgroundColor;
    WORD clearFirst;    // set by every read: fill the back buffer at creation
    SHORT dancerCount;  // 0 to 100 after a read
};

// Each buffer's size counts the terminating zero.
struct SAVERTEXTS {
    char passwordFlagKey[22];
    char profileFile[13];
    char sharedSection[22];
    char passwordKey[16];
    char mismatchText[255];
    char changePasswordCaption[30];
    char wrongOldPasswordText[255];
    char sectionName[40];
    char helpMemoryText[255];
    char helpFile[13];
    char unstorableText[255];
};

extern SAVERSETTINGS SaverSettings;
extern SAVERTEXTS SaverTexts;
// Caption and title of the saver's own message boxes and password dialogs.
extern const char DisplayName[];

// SaverSettings and SaverTexts back to zero (see ResetModuleState).
void ResetSettingsState();

// Fills every text but sectionName, which the entry point loads once at start-up.
void LoadSaverTexts(void);
// Needs sectionName, and the texts that LoadSaverTexts fills.
void ReadSaverSettings(void);
// Writes one setting as decimal text into the section of the profile file.
void WriteSettingInt(LPCSTR section, LPCSTR key, WORD value);
// The colour text's number rule: optional blanks and sign, then hexadecimal after "0x",
// octal after "0", else decimal; saturates at 2147483647 in magnitude.
LONG ParseSettingNumber(LPCSTR text);
