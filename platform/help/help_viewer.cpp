// The help viewer window: the topic's title in bold and its text word-wrapped in the dialog
// font on white, over a grey band with the Close button. It belongs to no other window, so
// it stays usable beside a modal dialog whose loop dispatches its messages.

#include "platform/help/help_viewer.h"

#include <algorithm>

#include "platform/core/geometry.h"
#include "platform/gdi/font_engine.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user.h"

namespace plat::help {

namespace {

using user::controls::PaintScope;
using user::controls::SelectScope;
using user::controls::WindowDC;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
constexpr int kWidth = 360;        // the window, frame and caption included
constexpr int kMinHeight = 260;    // taller only when a topic needs the room
constexpr int kNearGap = 8;        // between the requesting window and the viewer
constexpr int kMargin = 10;
constexpr int kTitleGap = 8;       // from the title to the text
constexpr int kBandPadding = 7;    // above and below the button in the band
constexpr int kTitlePoints = 10;
constexpr int16_t kBoldWeight = 700;
constexpr unsigned kTextFormat = DT_WORDBREAK | DT_NOPREFIX;

RECT ToRect(const IRect& r) {
    return {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
            static_cast<int16_t>(r.bottom)};
}

IRect ScreenRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The height `text` takes when wrapped to `width` in `font`.
int TextHeight(HDC hdc, HFONT font, const char* text, int width) {
    SelectScope select(hdc, font);
    RECT r{0, 0, static_cast<int16_t>(width), 0};
    DrawText(hdc, text, -1, &r, kTextFormat | DT_CALCRECT);
    return r.bottom - r.top;
}

// The viewer's button passes on to the viewer the keys that close it; everything else is
// the push button's own business.
LRESULT CALLBACK CloseButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    user::Window* w = user::Get(hwnd);
    if (!w || !w->cls) return DefWindowProc(hwnd, msg, wParam, lParam);
    if ((msg == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN)) || msg == WM_CHAR || msg == WM_SYSCHAR) {
        if (SendMessage(GetParent(hwnd), msg, wParam, lParam)) return 0;
    }
    return w->cls->proc(hwnd, msg, wParam, lParam);
}

class Viewer {
public:
    explicit Viewer(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return user::controls::DispatchToControl<Viewer>(hwnd, msg, wParam, lParam, &Viewer::Handle);
    }

    void Show(const HelpTopic& topic, HWND requester, bool place);

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    bool OnCreate();
    void OnPaint();
    bool ClosesOnKey(UINT msg, WPARAM wParam) const;
    void Close() { DestroyWindow(hwnd_); }
    // Sizes the window to the topic, keeping its top-left corner, and lays out the parts.
    void Layout();
    void Place(HWND requester);

    HWND hwnd_;
    HWND button_ = 0;
    HFONT titleFont_ = 0;
    const HelpTopic* topic_ = nullptr;
    RECT titleRect_{}, textRect_{}, band_{};
};

LRESULT Viewer::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return OnCreate() ? 0 : -1;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && button_) SetFocus(button_);
        return 0;
    case WM_SETFOCUS:
        if (button_) SetFocus(button_);
        return 0;
    case WM_COMMAND:
        if (wParam == kCloseButtonId) Close();
        return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
        if (ClosesOnKey(msg, wParam)) {
            Close();
            return 1;
        }
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    case WM_DESTROY:
        if (titleFont_) DeleteObject(titleFont_);
        titleFont_ = 0;
        return 0;
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

bool Viewer::OnCreate() {
    // Without the bold face the title still shows, in the dialog font.
    titleFont_ = CreateFont(static_cast<int16_t>(-text::PointsToPixels(kTitlePoints)), 0, 0, 0, kBoldWeight, 0, 0, 0,
                            0, 0, 0, 0, 0, "MS Sans Serif");
    button_ = CreateWindow("button", "&Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                           hwnd_, static_cast<HMENU>(kCloseButtonId), 0, nullptr);
    if (!button_) return false;
    if (user::Window* b = user::Get(button_)) b->proc = CloseButtonProc;
    return true;
}

// Esc and Enter close it, as do the button's mnemonic with or without Alt.
bool Viewer::ClosesOnKey(UINT msg, WPARAM wParam) const {
    if (msg == WM_KEYDOWN) return wParam == VK_ESCAPE || wParam == VK_RETURN;
    char label[16];
    GetWindowText(button_, label, sizeof label);
    char mnemonic[2] = {text::MnemonicChar(label), 0};
    char typed[2] = {static_cast<char>(wParam), 0};
    return mnemonic[0] && lstrcmpi(mnemonic, typed) == 0;
}

void Viewer::Show(const HelpTopic& topic, HWND requester, bool place) {
    topic_ = &topic;
    Layout();
    if (place) Place(requester);
    InvalidateRect(hwnd_, nullptr, TRUE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
}

void Viewer::Layout() {
    IRect insets = user::NonClientInsets(kStyle, 0);
    int clientW = kWidth - insets.left - insets.right;
    int textW = clientW - 2 * kMargin;
    int buttonW = 40 * text::DialogBaseUnitX() / 4, buttonH = 14 * text::DialogBaseUnitY() / 8;

    int titleH = 0, textH = 0;
    {
        WindowDC dc(hwnd_, false);
        HFONT body = user::controls::DefaultFont();
        titleH = TextHeight(dc.dc(), titleFont_ ? titleFont_ : body, topic_->title, textW);
        textH = TextHeight(dc.dc(), body, topic_->text, textW);
    }
    titleRect_ = ToRect({kMargin, kMargin, kMargin + textW, kMargin + titleH});
    int textTop = titleRect_.bottom + kTitleGap;
    textRect_ = ToRect({kMargin, textTop, kMargin + textW, textTop + textH});

    int bandH = buttonH + 2 * kBandPadding;
    int clientH = std::max(kMinHeight - insets.top - insets.bottom, textRect_.bottom + kMargin + bandH);
    int height = std::min<int>(clientH + insets.top + insets.bottom, user::Display().ScreenHeight());
    clientH = height - insets.top - insets.bottom;
    band_ = ToRect({0, clientH - bandH, clientW, clientH});

    IRect now = ScreenRect(hwnd_);
    IRect placed = user::dialogs::KeepOnScreen({now.left, now.top, now.left + kWidth, now.top + height});
    MoveWindow(hwnd_, static_cast<int16_t>(placed.left), static_cast<int16_t>(placed.top), kWidth,
               static_cast<int16_t>(height), TRUE);
    MoveWindow(button_, static_cast<int16_t>((clientW - buttonW) / 2), static_cast<int16_t>(band_.top + kBandPadding),
               static_cast<int16_t>(buttonW), static_cast<int16_t>(buttonH), TRUE);
}

// Beside the requesting window, on the right where it fits, else on the left, else over
// its corner; centred on the screen when no window asked.
void Viewer::Place(HWND requester) {
    IRect me = ScreenRect(hwnd_);
    int w = me.Width(), h = me.Height();
    int screenW = user::Display().ScreenWidth(), screenH = user::Display().ScreenHeight();
    int x = (screenW - w) / 2, y = (screenH - h) / 2;
    if (HWND top = requester ? user::TopLevelOf(requester) : HWND{0}) {
        IRect r = ScreenRect(top);
        y = r.top;
        if (r.right + kNearGap + w <= screenW)
            x = r.right + kNearGap;
        else if (r.left - kNearGap - w >= 0)
            x = r.left - kNearGap - w;
        else
            x = r.left + 2 * kNearGap, y = r.top + 2 * kNearGap;
    }
    IRect placed = user::dialogs::KeepOnScreen({x, y, x + w, y + h});
    MoveWindow(hwnd_, static_cast<int16_t>(placed.left), static_cast<int16_t>(placed.top), static_cast<int16_t>(w),
               static_cast<int16_t>(h), TRUE);
}

void Viewer::OnPaint() {
    PaintScope paint(hwnd_);
    HDC hdc = paint.dc();
    if (!topic_) return;
    FillRect(hdc, &band_, user::SystemColorBrush(COLOR_BTNFACE));
    RECT line{band_.left, band_.top, band_.right, static_cast<int16_t>(band_.top + 1)};
    FillRect(hdc, &line, user::SystemColorBrush(COLOR_WINDOWFRAME));

    // The text stops above the band when a topic is longer than the screen allows.
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    RECT title = titleRect_, body = textRect_;
    body.bottom = std::min(body.bottom, line.top);
    {
        SelectScope select(hdc, titleFont_ ? titleFont_ : user::controls::DefaultFont());
        DrawText(hdc, topic_->title, -1, &title, kTextFormat);
    }
    SelectScope select(hdc, user::controls::DefaultFont());
    DrawText(hdc, topic_->text, -1, &body, kTextFormat);
}

// The one open viewer. A handle kept from an earlier session of the window manager may
// name another window by now, so it counts only while it is still a viewer.
HWND g_viewer = 0;

Viewer* Open() {
    if (!g_viewer) return nullptr;
    std::shared_ptr<Viewer> v = user::controls::StateOf<Viewer>(g_viewer);
    if (!v) g_viewer = 0;
    return v.get();
}

bool RegisterViewerClass() {
    if (user::FindClass(kViewerClass, 0)) return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = &Viewer::WndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kViewerClass;
    return user::RegisterSystemClass(wc) != 0;
}

}  // namespace

bool ShowTopic(HWND requester, const HelpTopic& topic) {
    if (Viewer* v = Open()) {
        v->Show(topic, requester, false);
        return true;
    }
    if (!RegisterViewerClass()) return false;
    HWND hwnd = CreateWindow(kViewerClass, kViewerTitle, kStyle, 0, 0, kWidth, kMinHeight, 0, 0, 0, nullptr);
    if (!hwnd) return false;
    g_viewer = hwnd;
    Viewer* v = Open();
    if (!v) {
        DestroyWindow(hwnd);
        return false;
    }
    v->Show(topic, requester, true);
    return true;
}

void CloseViewer() {
    if (Open()) DestroyWindow(g_viewer);
    g_viewer = 0;
}

HWND ViewerWindow() { return Open() ? g_viewer : 0; }

}  // namespace plat::help
