// The classic look of the built-in controls, kept apart from how they behave: 3-D bevels,
// push-button frames, the dotted focus rectangle, the check box, the group frame and the
// scroll-bar arrows and thumb. Every function draws through the GDI calls on a DC.
#pragma once

#include "platform/win16.h"

namespace plat::user::look {

// Sizes of the classic parts, in pixels.
inline constexpr int kCheckBoxSize = 12;    // the square of a check box
inline constexpr int kCheckTextGap = 4;     // from the square to the text
inline constexpr int kGroupTextIndent = 8;  // from the group frame's left edge to its caption
inline constexpr int kPressOffset = 1;      // how far the contents of a pressed part move

RECT Inset(const RECT& r, int dx, int dy);
RECT Inset(const RECT& r, int d);
RECT MakeRect(int left, int top, int right, int bottom);
// The rectangle of a w x h box centred in `r`.
RECT CentredIn(const RECT& r, int w, int h);

void FillSys(HDC hdc, const RECT& r, int sysColor);
void FrameSys(HDC hdc, const RECT& r, int sysColor);

// A raised bevel inside `r`: `highlight` white rows and columns at the top and left,
// `shadow` dark grey ones at the bottom and right, and the button face between them.
// Returns the face.
RECT DrawRaised(HDC hdc, const RECT& r, int highlight, int shadow);
// The pushed-in state of the same part: one dark grey row and column at the top and left,
// face elsewhere. Returns the face.
RECT DrawPushed(HDC hdc, const RECT& r);

// A push button filling `r`: a black frame with its corner pixels left alone (rounded off;
// the caller has painted the parent's background under them), two pixels thick for the
// default button, then the bevel. Returns the face, where the caption goes.
RECT DrawPushButton(HDC hdc, const RECT& r, bool isDefault, bool pushed);

// The dotted rectangle of the keyboard focus, along the inside edge of `r`.
void DrawFocusRect(HDC hdc, const RECT& r);

// The check-box square at `box` (kCheckBoxSize on a side): black frame, white inside and,
// when checked, an X from corner to corner.
void DrawCheckBox(HDC hdc, const RECT& box, bool checked, bool pushed);

// A group frame in `r` whose top edge runs at `lineY`, broken between `gapLeft` and
// `gapRight` where the caption sits.
void DrawGroupFrame(HDC hdc, const RECT& r, int lineY, int gapLeft, int gapRight);

enum class Arrow { Left, Right, Up, Down };
// A scroll-bar arrow button's inside (its frame lines drawn by the bar): raised face with a
// black triangle, pushed in while pressed, the triangle grey when the bar is disabled.
void DrawArrowButton(HDC hdc, const RECT& r, Arrow arrow, bool pushed, bool enabled);
// The scroll-bar thumb's inside, a raised square.
void DrawThumb(HDC hdc, const RECT& r);

}  // namespace plat::user::look
