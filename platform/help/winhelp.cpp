// The help viewer behind WinHelp. No help files are installed with this platform, so a
// request for a topic reports that help could not start, and quitting is always fine.

#include "platform/win16.h"

BOOL WinHelp(HWND, LPCSTR file, UINT command, DWORD) {
    if (command == HELP_QUIT) return TRUE;
    (void)file;
    return FALSE;
}
