// WinHelp, the old entry point to help: a topic of a built-in help file opens in the
// platform's one help viewer, and HELP_QUIT closes the viewer again.

#include "platform/core/faults.h"
#include "platform/help/help_files.h"
#include "platform/help/help_viewer.h"
#include "platform/win16.h"

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data) {
    switch (command) {
    case HELP_CONTEXT: {
        if (plat::ShouldFail(plat::Fault::WinHelp)) return FALSE;
        const plat::help::HelpTopic* topic = plat::help::FindHelpTopic(file, data);
        if (!topic) return FALSE;
        return plat::help::ShowTopic(IsWindow(hwnd) ? hwnd : HWND{0}, *topic) ? TRUE : FALSE;
    }
    case HELP_QUIT:
        // One viewer serves every program of the run, so any one of them may close it.
        plat::help::CloseViewer();
        return TRUE;
    default: return FALSE;
    }
}
