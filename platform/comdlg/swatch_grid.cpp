// The swatch grid: rows of eight colour boxes. A click or Space picks a box; the arrow keys
// move the dotted focus rectangle; the picked box wears the black-and-white selection frame.
#include <algorithm>
#include <vector>

#include "platform/comdlg/color_controls.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/controls/look.h"
#include "platform/user/user.h"

namespace plat::comdlg {

namespace {

using plat::user::controls::DispatchToControl;

// Room around each box for the two rings of the selection frame and the focus rectangle.
constexpr int kPadX = 4;
// The focus rectangle lies three pixels outside the box, so a smaller value would let it run into
// the row above or below.
constexpr int kPadY = 3;

RECT Rect(int l, int t, int r, int b) {
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// A negative `d` shrinks the rectangle, which Paint uses to get the inside of a box.
RECT Outset(const RECT& r, int d) { return Rect(r.left - d, r.top - d, r.right + d, r.bottom + d); }

void Frame(HDC hdc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    if (!b) return;
    FrameRect(hdc, &r, b);
    DeleteObject(b);
}

void Fill(HDC hdc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    if (!b) return;
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

// Keeps two positions apart: cursor_, where the keys act, and selected_, the picked box. Pick is
// the only place that sends GN_PICKED, so a selection set by GM_SETSELECTED raises no
// notification.
class SwatchGrid {
public:
    explicit SwatchGrid(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    int Count() const { return static_cast<int>(colors_.size()); }
    // Rounds up so that a part-filled last row counts: 9 colours give (9 + 7) / 8 = 2 rows, and no
    // colours give 0.
    int Rows() const { return (Count() + kGridColumns - 1) / kGridColumns; }
    bool Valid(int cell) const { return cell >= 0 && cell < Count(); }
    RECT CellBox(int cell) const { return SwatchRect(user::controls::ClientRect(hwnd_), Rows(), cell); }
    int CellAt(int x, int y) const;
    void Paint();
    void RedrawCell(int cell);
    void MoveCursor(int cell);
    void Pick();
    void OnKeyDown(WPARAM vk);
    UINT DialogCode(const MSG* msg) const;

    HWND hwnd_;
    std::vector<COLORREF> colors_;
    // -1 while no box is picked; GM_GETSELECTED reports that as kNoCell.
    int selected_ = -1;
    // Stays 0 in an empty grid too, so it has to pass Valid before it is used as an index.
    int cursor_ = 0;
    bool focused_ = false;
    bool browsing_ = false;  // the arrows moved the cursor since the last pick
};

LRESULT SwatchGrid::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(hwnd, msg, wParam, lParam, &SwatchGrid::OnMessage);
}

LRESULT SwatchGrid::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    // Paint fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        RedrawCell(cursor_);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Through the dialog, so that the default button follows the focus.
        if (HWND parent = GetParent(hwnd_)) SendMessage(parent, WM_NEXTDLGCTL, hwnd_, 1);
        // Covers a grid without a parent, or a parent that did not move the focus here.
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        int cell = CellAt(user::controls::LoSigned(lParam), user::controls::HiSigned(lParam));
        // A click beyond the last box still takes the focus but leaves cursor and selection alone.
        if (cell < 0) return 0;
        MoveCursor(cell);
        Pick();
        return 0;
    }
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case GM_SETCOUNT:
        colors_.assign(std::min<size_t>(wParam, 256), RGB(255, 255, 255));
        selected_ = -1;
        cursor_ = 0;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    case GM_SETCOLOR:
        if (!Valid(wParam)) return 0;
        colors_[wParam] = static_cast<COLORREF>(lParam) & 0xFFFFFF;
        RedrawCell(wParam);
        return 0;
    case GM_GETCOLOR: return Valid(wParam) ? static_cast<LRESULT>(colors_[wParam]) : 0;
    case GM_SETSELECTED: {
        int old = selected_;
        // An index out of range clears the selection.
        selected_ = Valid(wParam) ? wParam : -1;
        RedrawCell(old);
        if (selected_ >= 0) MoveCursor(selected_);
        // MoveCursor returns early when the cursor is already on this box, so the new frame needs
        // its own redraw.
        RedrawCell(selected_);
        return 0;
    }
    case GM_GETSELECTED: return selected_ < 0 ? kNoCell : selected_;
    case GM_SETCURSOR:
        if (Valid(wParam)) MoveCursor(wParam);
        return 0;
    case GM_GETCURSOR: return cursor_;
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

// The grid keeps the arrows. Enter is its own only after the arrows moved the focus
// rectangle off the picked box: then it picks, and the next Enter reaches the dialog's
// default button. A colour defined elsewhere is never replaced by an Enter meant for OK.
UINT SwatchGrid::DialogCode(const MSG* msg) const {
    UINT code = DLGC_WANTARROWS;
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && browsing_) code |= DLGC_WANTMESSAGE;
    return code;
}

// Divides by the same cell size as SwatchRect, so the padding around a box counts as part of it.
// With a client 165 wide the cells are 20 wide: x = 45 gives column 2, while x = 162 gives column
// 8, in the leftover strip, and so -1.
int SwatchGrid::CellAt(int x, int y) const {
    RECT client = user::controls::ClientRect(hwnd_);
    int rows = Rows();
    // Negative coordinates must go first, since division rounds toward zero and would put x = -3
    // in column 0.
    if (rows == 0 || x < 0 || y < 0) return -1;
    int col = x / std::max(1, client.right / kGridColumns);
    int row = y / std::max(1, client.bottom / rows);
    if (col >= kGridColumns || row >= rows) return -1;
    int cell = row * kGridColumns + col;
    return Valid(cell) ? cell : -1;
}

// Ignores a cell out of range, which lets OnKeyDown pass cursor_ - 1 or cursor_ + 1 unchecked at
// either end.
void SwatchGrid::MoveCursor(int cell) {
    if (!Valid(cell) || cell == cursor_) return;
    int old = cursor_;
    cursor_ = cell;
    RedrawCell(old);
    RedrawCell(cursor_);
}

// The state is settled before Notify, so a handler that asks for the selection already gets the
// new box.
void SwatchGrid::Pick() {
    browsing_ = false;
    int old = selected_;
    selected_ = cursor_;
    RedrawCell(old);
    RedrawCell(selected_);
    user::controls::Notify(hwnd_, GN_PICKED);
}

void SwatchGrid::OnKeyDown(WPARAM vk) {
    const int before = cursor_;
    int col = cursor_ % kGridColumns, row = cursor_ / kGridColumns;
    switch (vk) {
    case VK_LEFT: MoveCursor(cursor_ - 1); break;  // the end of a row leads to the row above
    case VK_RIGHT: MoveCursor(cursor_ + 1); break;
    case VK_UP:
        if (row > 0) MoveCursor(cursor_ - kGridColumns);
        break;
    case VK_DOWN:
        // Down into a short last row stops at its last box: with 10 boxes, cell 5 leads to min(9,
        // 13) = 9.
        if (row + 1 < Rows()) MoveCursor(std::min(Count() - 1, cursor_ + kGridColumns));
        break;
    case VK_HOME: MoveCursor(cursor_ - col); break;
    case VK_END: MoveCursor(std::min(Count() - 1, cursor_ - col + kGridColumns - 1)); break;
    case VK_SPACE:
    case VK_RETURN:
        // Fails only in an empty grid, where there is nothing to pick.
        if (Valid(cursor_)) Pick();
        return;
    default: return;
    }
    // Coming back to the picked box clears the flag, so Enter goes to the dialog again. A key that
    // moved nothing leaves the flag as it was.
    if (cursor_ != before) browsing_ = cursor_ != selected_;
}

void SwatchGrid::RedrawCell(int cell) {
    if (!Valid(cell)) return;
    // Four pixels out covers the selection rings at 1 and 2 and the focus rectangle at 3; a
    // tighter area would leave traces of them behind.
    RECT r = Outset(CellBox(cell), std::max(kPadX, kPadY));
    InvalidateRect(hwnd_, &r, FALSE);
}

void SwatchGrid::Paint() {
    user::controls::PaintScope paint(hwnd_);
    HDC hdc = paint.dc();
    RECT client = user::controls::ClientRect(hwnd_);
    FillRect(hdc, &client, user::controls::AskParentColors(hwnd_, hdc, CTLCOLOR_STATIC));
    const COLORREF ink = GetSysColor(COLOR_WINDOWFRAME), paper = GetSysColor(COLOR_WINDOW);
    for (int i = 0; i < Count(); ++i) {
        RECT box = CellBox(i);
        Frame(hdc, box, ink);
        // One pixel in, so the fill does not cover the ink frame just drawn.
        RECT inside = Outset(box, -1);
        Fill(hdc, inside, colors_[i]);
        if (i == selected_) {
            Frame(hdc, Outset(box, 1), paper);
            Frame(hdc, Outset(box, 2), ink);
        }
        if (i == cursor_ && focused_) user::look::DrawFocusRect(hdc, Outset(box, 3));
    }
}

}  // namespace

// Reads only the right and bottom of `client`, so its origin must be (0, 0). For a client of 160
// by 44 with 2 rows the cells are 20 by 22, and index 9 (column 1, row 1) gives (24, 25, 36, 41).
RECT SwatchRect(const RECT& client, int rows, int index) {
    if (rows <= 0 || index < 0) return Rect(0, 0, 0, 0);
    int cellW = client.right / kGridColumns, cellH = client.bottom / rows;
    int col = index % kGridColumns, row = index / kGridColumns;
    int left = col * cellW, top = row * cellH;
    return Rect(left + kPadX, top + kPadY, left + cellW - kPadX, top + cellH - kPadY);
}

void RegisterSwatchGridClass() {
    WNDCLASS wc{};
    // With this style the second press of a fast pair arrives as WM_LBUTTONDBLCLK, which OnMessage
    // handles like a first press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = SwatchGrid::WndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kSwatchGridClass;
    plat::user::RegisterSystemClass(wc);
}

}  // namespace plat::comdlg
