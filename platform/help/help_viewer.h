// The help viewer: one top-level window that shows a topic of a built-in help file, with
// its title, its text and a Close button. WinHelp opens, reuses and closes it.
#pragma once

#include "platform/help/help_files.h"
#include "platform/win16.h"

namespace plat::help {

inline constexpr const char* kViewerClass = "HelpViewer";
inline constexpr const char* kViewerTitle = "Help";
inline constexpr int16_t kCloseButtonId = IDCANCEL;

// Shows `topic` in the viewer, opening it near `requester` (or the screen's centre) when it
// is not open yet, and brings it forward. False when the window cannot be made.
bool ShowTopic(HWND requester, const HelpTopic& topic);
// Closes the viewer if it is open.
void CloseViewer();
// The open viewer window, or 0.
HWND ViewerWindow();

}  // namespace plat::help
