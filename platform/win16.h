// The platform's public face: the names, records and constants of the 16-bit desktop API
// that the saver is written against. Everything behind these declarations lives in
// platform/; the saver includes only this header.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Basic types. Handles and WPARAM are 16-bit; LPARAM/LRESULT are pointer-sized so that a
// record pointer fits, and LOWORD/HIWORD act on their low 32 bits.
// ---------------------------------------------------------------------------------------
typedef uint8_t BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits whatever the compiler's long is, so records read from resources keep their
// layout.
typedef uint32_t DWORD;
// Holds 16 bits, so a style test must be turned into TRUE or FALSE first: style & WS_VISIBLE is
// 0x10000000, which would be cut to 0.
typedef int16_t BOOL;
// 16 bits, so an int or a millisecond count above 65535 loses its upper part on the way in.
typedef uint16_t UINT;
typedef int16_t SHORT;
typedef int32_t LONG;
// Wide enough for a handle, an id or a count, but not for a pointer; those travel in LPARAM.
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
// Signed, so that answers such as -1 from WM_CREATE or WM_NCHITTEST compare as written.
typedef intptr_t LRESULT;
// Red in the lowest byte, then green, then blue; see RGB below.
typedef uint32_t COLORREF;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

// The handle types below are all this one integer type, so the compiler does not notice a brush
// passed for a window. 0 stands for no object.
typedef uint16_t HANDLE;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HBITMAP;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HFONT;
typedef HANDLE HPALETTE;
typedef HANDLE HRGN;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HRSRC;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
// As wide as a control id, so CreateWindowEx can take a child's id in the menu parameter without
// loss.
typedef HANDLE HMENU;
typedef HANDLE ATOM;

#ifndef TRUE
// The guard tests TRUE alone, so a header that defined TRUE earlier must have defined FALSE as
// well.
#define TRUE 1
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI
#define FAR
#define NEAR
#define PASCAL
#define EXPORT

// Called for each message to a window. It may destroy windows, its own included, so callers look
// handles up again afterwards.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returns a 16-bit BOOL, so a pointer-sized answer does not fit in the return value.
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int16_t, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
// A procedure address of unknown shape, as MakeProcInstance deals in them.
typedef void (*FARPROC)(void);
// A hook is known by its procedure rather than by a handle, which is why UnhookWindowsHook takes
// the id and the procedure again.
typedef HOOKPROC HHOOK;

// Coordinates run from -32768 to 32767. The window code adds in int and casts back when it stores.
struct POINT {
    int16_t x;
    int16_t y;
};
// Right and bottom lie one past the last pixel: {0, 0, 640, 480} is 640 wide and 480 high.
struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
typedef POINT* LPPOINT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// The window is kept as a handle, not a pointer, so it may be gone when the message is read;
// DestroyWindow removes those still queued for it.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// The result is unsigned. A packed coordinate of -5 comes out as 65531, so cast it to int16_t
// before doing sums with it.
#define LOWORD(l) ((WORD)((uint32_t)(uintptr_t)(l) & 0xFFFF))
// From 0x00640032 this takes 0x0064, which is 100, and LOWORD takes 50. Bits above the low 32 of a
// pointer-sized value are dropped.
#define HIWORD(l) ((WORD)(((uint32_t)(uintptr_t)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
// Cuts to 16 bits before the shift: 0x12345678 becomes 0x5678 and gives 0x56.
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
// Both halves are cut to 16 bits first, or a negative low half would spill into the high one:
// MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(lo, hi) ((LONG)(((uint32_t)(WORD)(lo)) | (((uint32_t)(WORD)(hi)) << 16)))
// The step through uint32_t keeps the upper half of a 64-bit LPARAM zero, even when the high word
// has its top bit set.
#define MAKELPARAM(lo, hi) ((LPARAM)(uint32_t)MAKELONG(lo, hi))
// Makes a pointer that is really a number. It must not be read through; test with IS_INTRESOURCE
// first.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// An address below 65536 counts as a number. Null passes as well, as number 0, so code that must
// tell null apart checks it beforehand.
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)
// RGB(255, 128, 0) is 0x000080FF. Each part is cut to a byte, so 256 becomes 0 and does not run
// into its neighbour.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
// From 0x000080FF the shift leaves 0x80, and the cast drops what lies above: 128.
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// The segment part of a far pointer: the global handle of the block it points into.
#define SELECTOROF(p) (GlobalHandleOf((const void*)(p)))

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------
#define WM_NULL 0x0000
// lParam points to a CREATESTRUCT that lives as long as the message. An answer of -1 makes
// CreateWindowEx fail.
#define WM_CREATE 0x0001
// Reaches a parent before its children, which still exist at that moment.
#define WM_DESTROY 0x0002
// lParam packs the client origin in screen coordinates; either half may be negative, so read it as
// int16_t.
#define WM_MOVE 0x0003
// lParam packs the width and height of the client area, not of the whole window.
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
// Sent after the disabled bit has changed, and not when EnableWindow finds nothing to change.
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
// wParam is the size of the buffer and lParam its address; the answer is returned by
// GetWindowText.
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
// Comes before the visible bit changes, so IsWindowVisible still gives the old answer inside the
// handler.
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
// The first message of a window's life. An answer of 0 cancels the creation, so a procedure that
// does not handle it must pass it on.
#define WM_NCCREATE 0x0081
// Reaches a window after its children have had theirs, which makes it the place to free data that
// children used.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
// lParam packs a screen position, not a client one. The answer -1 lets the point through to a
// sibling below.
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// These four are the client mouse messages less 0x160: 0x0201 less 0x160 is 0x00A1.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// The three system key messages are the plain ones plus 4, so 0x0100 becomes 0x0104.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
// wParam has 16 bits, enough for the id alone, so no notification code can be packed above it as
// 32-bit programs do.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// For each of the three buttons the double click is the press plus 2.
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
// From here on numbers belong to the window class. DM_GETDEFID, STM_SETICON, BM_GETCHECK and
// EM_GETSEL are all 0x0400, so the receiver's class decides the meaning; sent to the wrong
// control, one is taken for another.
#define WM_USER 0x0400

// Dialog, control and button messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETPASSWORDCHAR (WM_USER + 28)

// Notification codes.
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
// This platform's own: typed characters that the code page cannot hold were dropped.
#define EN_CHARDROPPED 0x0700

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// System commands.
#define SC_SIZE 0xF000
// The low four bits of these commands are 0 and are left to the system, so compare wParam & 0xFFF0
// with them.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150
#define SC_KEYMENU 0xF100
#define SC_MOUSEMENU 0xF090

// Scroll codes.
#define SB_LINEUP 0
// The horizontal names repeat the vertical numbers. The message, WM_HSCROLL or WM_VSCROLL, tells
// the direction.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SB_HORZ 0
#define SB_VERT 1
// The window handle is then the scroll bar control itself, not a window that has a bar.
#define SB_CTL 2

// Dialog codes (WM_GETDLGCODE).
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS, so the two answers cannot be told apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define IDOK 1
#define IDCANCEL 2

// Key state flags in mouse wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
// Bits to be tested with &, not key codes: MK_MBUTTON has the same value as VK_SHIFT.
#define MK_MBUTTON 0x0010

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// The keypad digits follow on from here, so digit 7 is 0x67, and VK_MULTIPLY comes right after
// digit 9.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is 0x70 + n - 1, so F10 is 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
// The codes listed here all stay below 256 and so fit the key state arrays of the window manager.
#define VK_SCROLL 0x91

// ---------------------------------------------------------------------------------------
// Window classes, styles and windows
// ---------------------------------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
// Lets FindClass offer the class to other instances ahead of an ordinary class of that name.
#define CS_GLOBALCLASS 0x4000

#define WS_OVERLAPPED 0x00000000L
// The top bit, so the style of a popup read through GetWindowLong is a negative LONG; cast it to
// DWORD before comparing.
#define WS_POPUP 0x80000000L
// Changes what other values mean: the rectangle counts from the parent's client area, the menu
// parameter is an id, and the window has no surface of its own.
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
// The window's own wish. A child with this bit is still unseen while one of its parents lacks it.
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// WS_BORDER and WS_DLGFRAME together, so test it with (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
// The lowest of the general styles. The 16 bits below it belong to the window's class, so a DS_,
// BS_, SS_ and ES_ value may share a bit.
#define WS_TABSTOP 0x00010000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
// Passed on to an owned window when it is created; giving it to the owner later does not reach
// windows already there.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
// The same bit as SS_NOPREFIX and ES_AUTOHSCROLL, so it means a frame for dialogs alone.
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// Button styles.
#define BS_PUSHBUTTON 0x00L
// The kinds up to BS_OWNERDRAW are numbers, not bits: BS_AUTOCHECKBOX, 3, contains both 1 and 2.
// Mask with 0x0F and compare; BS_LEFTTEXT is a true flag.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Static styles.
#define SS_LEFT 0x00L
// Numbers as well, up to SS_LEFTNOWORDWRAP, to be masked before comparing. SS_NOPREFIX is a flag
// that may be added.
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

// Edit styles.
#define ES_LEFT 0x0000L
// ES_LEFT is 0 and cannot be tested with &; it holds when neither centre nor right is set.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L

// Scroll bar styles.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#define GWL_WNDPROC (-4)
// The named indexes are negative so that 0 and up remain free for offsets into the window's extra
// bytes.
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define DWL_MSGRESULT 0

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
// The one show command that leaves activation where it is; ShowWindow treats the others above 0
// alike.
#define SW_SHOWNA 8

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_PENWINDOWS 41

// The same 0 that GetDesktopWindow returns; GetClientRect answers it with the screen size.
#define HWND_DESKTOP ((HWND)0)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
// Shares its number with IDI_APPLICATION; LoadCursor or LoadIcon decides which of the two is
// meant.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)

// Registration needs a class name and a procedure. Fill or zero the other fields too, as they are
// taken over as they stand.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int16_t cbClsExtra;
    // Bytes added to each window of the class. They start at zero, are reached with GetWindowLong
    // and GetWindowWord, and a negative count is treated as 0.
    int16_t cbWndExtra;
    // Part of the class's identity: UnregisterClass needs the same instance to find it.
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCT {
    // The last argument of CreateWindowEx, passed through untouched; it lets a creator hand data
    // to its window procedure.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    // The style as the caller asked for it, WS_VISIBLE included, though the window itself is still
    // hidden.
    LONG style;
    // May be null: it is the caller's title pointer, while the window's own text is then empty.
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// BeginPaint fills it and EndPaint needs the same record back, so keep it until the painting ends.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// Owner-drawn controls.
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
// States add up, so a button may be selected and focused at once: 0x0011.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Hooks.
#define WH_MSGFILTER (-1)
#define WH_KEYBOARD 2
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5

// Menus.
#define MF_BYCOMMAND 0x0000
// Must be given to count by place; MF_BYCOMMAND is 0 and therefore the default.
#define MF_BYPOSITION 0x0400
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_SEPARATOR 0x0800
#define MF_STRING 0x0000

// Message boxes.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
// The icons are numbers in bits 4 to 7, not flags: MB_ICONEXCLAMATION, 0x30, contains both 0x10
// and 0x20. Mask with 0xF0 before comparing.
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040

// System colours.
#define COLOR_SCROLLBAR 0
// These are indexes for GetSysColor, not colours.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

// ---------------------------------------------------------------------------------------
// GDI
// ---------------------------------------------------------------------------------------
#define SRCCOPY 0x00CC0020UL
// Bits 16 to 23 are the truth table for pattern 0xF0, source 0xCC and destination 0xAA: here 0xCC
// | 0xAA is 0xEE.
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define NOTSRCCOPY 0x00330008UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL
#define PATCOPY 0x00F00021UL
#define DSTINVERT 0x00550009UL

#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indexes into the selected palette instead of RGBQUAD records.
#define DIB_PAL_COLORS 1

#define WHITE_BRUSH 0
// Brushes, pens, the font and the palette share one row of numbers, since GetStockObject takes
// them all. Stock objects need no DeleteObject.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

#define PS_SOLID 0
#define PS_DOT 2
#define PS_NULL 5

#define MM_TEXT 1
#define MM_ANISOTROPIC 8

#define TRANSPARENT 1
#define OPAQUE 2

#define R2_COPYPEN 13

#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
// Measures the text and writes the size into the rectangle; nothing is drawn.
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

struct BITMAPINFOHEADER {
    // Tells which header follows: 40 here, 12 for a BITMAPCOREHEADER. Read it before the other
    // fields.
    DWORD biSize;
    LONG biWidth;
    // Positive for rows stored from the bottom up, negative for rows from the top down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // 0 means the full table for the bit depth, 256 colours at 8 bits, not an empty one.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Bitmap data is laid out in exactly this form, so padding added by a compiler would shift every
// field after it.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is a 40-byte record");

// The older 12-byte header, with 16-bit sizes; its colour table has three bytes per colour, not
// four.
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

// Blue comes first, the reverse of COLORREF and PALETTEENTRY, so the bytes cannot simply be copied
// between them.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of whatever length the header gives. With 256 colours the record needs 40
    // + 256 * 4 = 1064 bytes, not sizeof.
    RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // Sized by palNumEntries: a palette of 256 entries takes 4 + 256 * 4 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
};

struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
};

// ---------------------------------------------------------------------------------------
// KERNEL
// ---------------------------------------------------------------------------------------
#define GMEM_FIXED 0x0000
// The handle of such a block is no address; lock it to get a pointer and unlock it when done.
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Takes a 32-bit size, while LocalAlloc below takes a UINT and so ends at 65535 bytes.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
// The global handle of the block a far pointer points into (0 when none): the segment part.
HGLOBAL GlobalHandleOf(const void* p);

HLOCAL LocalAlloc(UINT flags, UINT bytes);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);
// A fixed local block is addressed directly by its handle; this turns one into the other.
void* LocalPointer(HLOCAL mem);
HLOCAL LocalHandleOf(const void* p);

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
// Call it once for each MakeProcInstance, when nothing can call the procedure any more.
void FreeProcInstance(FARPROC proc);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// The middle step: FindResource gives the HRSRC, this the block, LockResource its bytes, and
// FreeResource ends the use.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC res);
void* LockResource(HGLOBAL res);
BOOL FreeResource(HGLOBAL res);
int16_t LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int16_t size);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);

int16_t lstrlen(LPCSTR s);
int16_t lstrcmpi(LPCSTR a, LPCSTR b);
int16_t lstrcmp(LPCSTR a, LPCSTR b);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
// Changes the string in place, so do not pass a literal.
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);
// Formats "%d %u %i %x %X %lx %lu %ld %s %c %%" with flags 0 and -, width and precision;
// writes at most 1024 bytes and returns the count written without the terminating zero.
int16_t wsprintf(LPSTR buffer, LPCSTR format, ...);

// Milliseconds in 32 bits, which wrap after about 49.7 days. Subtract two readings as DWORD and
// compare the difference; that stays right across the wrap.
DWORD GetTickCount(void);
// The run-time library's calendar clock: seconds since 1 January 1970.
DWORD GetCalendarSeconds(void);
void MessageBeep(UINT type);

// ---------------------------------------------------------------------------------------
// Profile files
// ---------------------------------------------------------------------------------------
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file);
int16_t GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                int16_t size, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Why the latest profile read of this thread could not read its file, 0 when it could (a
// missing file or key included). A read that fails still gives the caller's default, so a
// caller to whom a default is not a safe answer asks here.
DWORD GetLastError(void);
void SetLastError(DWORD error);
#define ERROR_SUCCESS 0
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_READ_FAULT 30

// ---------------------------------------------------------------------------------------
// USER
// ---------------------------------------------------------------------------------------
int16_t GetSystemMetrics(int16_t index);
DWORD GetSysColor(int16_t index);

ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR name, HINSTANCE instance);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int16_t x,
                    int16_t y, int16_t width, int16_t height, HWND parent, HMENU menu,
                    HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int16_t x, int16_t y,
                  int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance,
                  LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
// Returns whether the window was disabled before, so a caller can put the old state back.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int16_t cmd);
void UpdateWindow(HWND hwnd);
void MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint);
void GetClientRect(HWND hwnd, LPRECT rect);
void GetWindowRect(HWND hwnd, LPRECT rect);
void ClientToScreen(HWND hwnd, LPPOINT pt);
void ScreenToClient(HWND hwnd, LPPOINT pt);
HWND GetParent(HWND hwnd);
HWND GetDesktopWindow(void);
LONG GetWindowLong(HWND hwnd, int16_t index);
LONG SetWindowLong(HWND hwnd, int16_t index, LONG value);
WORD GetWindowWord(HWND hwnd, int16_t index);
WORD SetWindowWord(HWND hwnd, int16_t index, WORD value);
void SetWindowText(HWND hwnd, LPCSTR text);
int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size);
int16_t GetWindowTextLength(HWND hwnd);
// Runs WM_NCHITTEST handlers of the children on the way, so it is more than a lookup.
HWND WindowFromPoint(POINT pt);

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns the handler's answer, so the work is done by then and a pointer in lParam to a local
// record is fine.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message waits in the queue, so a pointer in lParam must outlive the caller's stack frame.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int16_t exitCode);
// Returns 0 for WM_QUIT, which is what ends a message loop.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Packs the screen position, x in the low word and y in the high one; read both as int16_t.
DWORD GetMessagePos(void);
LONG GetMessageTime(void);
UINT RegisterWindowMessage(LPCSTR name);
BOOL CallMsgFilter(LPMSG msg, int16_t code);

// The period has 16 bits, so 65535 ms is the longest. Timers of a window end when DestroyWindow
// removes it.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

HHOOK SetWindowsHook(int16_t id, HOOKPROC proc);
BOOL UnhookWindowsHook(int16_t id, HOOKPROC proc);
LRESULT DefHookProc(int16_t code, WPARAM wParam, LPARAM lParam, HHOOK* next);

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
void ValidateRect(HWND hwnd, LPCRECT rect);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Give the context back with ReleaseDC; those from BeginPaint go back through EndPaint instead.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int16_t ReleaseDC(HWND hwnd, HDC hdc);

HCURSOR SetCursor(HCURSOR cursor);
// Moves a counter rather than a switch, so each hide needs its own show.
int16_t ShowCursor(BOOL show);
void GetCursorPos(LPPOINT pt);
void SetCursorPos(int16_t x, int16_t y);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND GetActiveWindow(void);
HWND SetActiveWindow(HWND hwnd);
// Negative while the key is down, and the lowest bit holds the toggle of keys such as VK_CAPITAL.
int16_t GetKeyState(int16_t vk);

// Left and top belong to the rectangle, right and bottom do not: in {0, 0, 10, 10} the point (10,
// 5) is outside.
BOOL PtInRect(LPCRECT rect, POINT pt);
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
void SetRect(LPRECT rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(LPCRECT rect);
void OffsetRect(LPRECT rect, int16_t dx, int16_t dy);
void InflateRect(LPRECT rect, int16_t dx, int16_t dy);
BOOL EqualRect(LPCRECT a, LPCRECT b);
void CopyRect(LPRECT dst, LPCRECT src);

// Dialogs and controls.
int16_t DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
void EndDialog(HWND dlg, int16_t result);
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dlg, int16_t id);
int16_t GetDlgCtrlID(HWND hwnd);
int16_t GetDlgItemText(HWND dlg, int16_t id, LPSTR buffer, int16_t size);
void SetDlgItemText(HWND dlg, int16_t id, LPCSTR text);
// A result of 0 may be a real zero or no number at all; `translated` tells which.
UINT GetDlgItemInt(HWND dlg, int16_t id, BOOL* translated, BOOL isSigned);
void SetDlgItemInt(HWND dlg, int16_t id, UINT value, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dlg, int16_t id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dlg, int16_t id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int16_t id);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
BOOL IsDialogMessage(HWND dlg, LPMSG msg);
DWORD GetDialogBaseUnits(void);
// Dialog units are quarters of the base width and eighths of the base height: with base units 8
// and 16, (40, 20) becomes (80, 40).
void MapDialogRect(HWND dlg, LPRECT rect);
int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);

int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t pos, BOOL redraw);
int16_t GetScrollPos(HWND hwnd, int16_t bar);
void SetScrollRange(HWND hwnd, int16_t bar, int16_t minPos, int16_t maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int16_t bar, int16_t* minPos, int16_t* maxPos);

// ---------------------------------------------------------------------------------------
// GDI calls
// ---------------------------------------------------------------------------------------
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int16_t SaveDC(HDC hdc);
// Takes the number that SaveDC returned, or -1 for the latest state.
BOOL RestoreDC(HDC hdc, int16_t saved);
HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height);
// Returns the object it replaces. Select that one back before deleting your own, as a selected
// object must not be deleted.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int16_t index);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int16_t style, int16_t width, COLORREF color);
int16_t FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
void FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
void InvertRect(HDC hdc, LPCRECT rect);
BOOL BitBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX,
            int16_t srcY, DWORD rop);
BOOL PatBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop);
int16_t StretchDIBits(HDC hdc, int16_t dstX, int16_t dstY, int16_t dstWidth, int16_t dstHeight,
                      int16_t srcX, int16_t srcY, int16_t srcWidth, int16_t srcHeight,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color);
COLORREF GetPixel(HDC hdc, int16_t x, int16_t y);
DWORD MoveTo(HDC hdc, int16_t x, int16_t y);
BOOL LineTo(HDC hdc, int16_t x, int16_t y);
BOOL Polygon(HDC hdc, const POINT* points, int16_t count);
BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom);
BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon);

int16_t SetMapMode(HDC hdc, int16_t mode);
DWORD SetViewportOrg(HDC hdc, int16_t x, int16_t y);
DWORD SetViewportExt(HDC hdc, int16_t x, int16_t y);
DWORD SetWindowOrg(HDC hdc, int16_t x, int16_t y);
DWORD SetWindowExt(HDC hdc, int16_t x, int16_t y);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC hdc);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int16_t SetBkMode(HDC hdc, int16_t mode);
BOOL TextOut(HDC hdc, int16_t x, int16_t y, LPCSTR text, int16_t count);
int16_t DrawText(HDC hdc, LPCSTR text, int16_t count, LPRECT rect, UINT format);
// Packs the width in the low word and the height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int16_t count);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
// A negative height asks for the character height, a positive one for the cell height with its
// internal leading.
HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation,
                 int16_t weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                 BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                 LPCSTR face);

// ---------------------------------------------------------------------------------------
// Common dialogs and help
// ---------------------------------------------------------------------------------------
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
struct CHOOSECOLOR {
    // Set it to the size of this record before the call.
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    // Goes both ways: with CC_RGBINIT it is the colour shown first, and afterwards the one picked.
    COLORREF rgbResult;
    // Points to an array of 16 colours that the caller owns and the dialog may change.
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    FARPROC lpfnHook;
    LPCSTR lpTemplateName;
};
BOOL ChooseColor(CHOOSECOLOR* cc);

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data);

// The module's entry point, which the platform's start-up calls.
int16_t PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int16_t show);
