// ChooseColor, the colour chooser of the common dialogs: the basic and custom swatches on
// the left and, once opened out, the spectrum, the luminosity bar and the number fields
// that define a colour of one's own. A modal dialog of the dialog manager.

#include <iterator>
#include <map>

#include "platform/comdlg/color_controls.h"
#include "platform/comdlg/color_model.h"
#include "platform/comdlg/color_chooser.h"
#include "platform/kernel/module.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::comdlg {

namespace {

// The classic record is 32 bytes long; only that size is served.
constexpr DWORD kRecordSize = 32;

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kLabel = kChild | SS_LEFT;
constexpr uint32_t kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr uint32_t kField = kChild | WS_TABSTOP | WS_BORDER | ES_LEFT;
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The left part is the whole dialog until it opens out to the full width.
constexpr int16_t kLeftWidth = 150;
constexpr int16_t kFullWidth = 298;
constexpr int16_t kHeight = 184;

const DialogItem kItems[] = {
    {kBasicLabelId, "static", kLabel, 4, 4, 140, 9, "&Basic Colors:"},
    {kBasicGridId, kSwatchGridClass, kChild | WS_TABSTOP | WS_GROUP, 4, 14, 140, 86, ""},
    {kCustomLabelId, "static", kLabel | WS_GROUP, 4, 106, 140, 9, "&Custom Colors:"},
    {kCustomGridId, kSwatchGridClass, kChild | WS_TABSTOP | WS_GROUP, 4, 116, 140, 28, ""},
    {kDefineId, "button", kButton | WS_GROUP, 4, 150, 140, 14, "&Define Custom Colors >>"},
    {IDOK, "button", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 4, 166, 44, 14, "OK"},
    {IDCANCEL, "button", kButton, 52, 166, 44, 14, "Cancel"},
    {kHelpId, "button", kButton | WS_DISABLED, 100, 166, 44, 14, "&Help"},
    {kSpectrumId, kSpectrumClass, kChild | WS_GROUP, 152, 4, 118, 116, ""},
    {kLumBarId, kSpectrumClass, kChild | kLuminosityBar, 272, 4, 22, 116, ""},
    {kSampleId, "button", kChild | BS_OWNERDRAW, 152, 124, 40, 38, "Color|S&olid"},
    {kHueLabelId, "static", kLabel | SS_RIGHT, 194, 126, 20, 9, "Hu&e:"},
    {kHueEditId, "edit", kField | WS_GROUP, 216, 124, 18, 12, ""},
    {kSatLabelId, "static", kLabel | SS_RIGHT, 194, 140, 20, 9, "&Sat:"},
    {kSatEditId, "edit", kField, 216, 138, 18, 12, ""},
    {kLumLabelId, "static", kLabel | SS_RIGHT, 194, 154, 20, 9, "&Lum:"},
    {kLumEditId, "edit", kField, 216, 152, 18, 12, ""},
    {kRedLabelId, "static", kLabel | SS_RIGHT, 238, 126, 34, 9, "&Red:"},
    {kRedEditId, "edit", kField, 274, 124, 18, 12, ""},
    {kGreenLabelId, "static", kLabel | SS_RIGHT, 238, 140, 34, 9, "&Green:"},
    {kGreenEditId, "edit", kField, 274, 138, 18, 12, ""},
    {kBlueLabelId, "static", kLabel | SS_RIGHT, 238, 154, 34, 9, "Bl&ue:"},
    {kBlueEditId, "edit", kField, 274, 152, 18, 12, ""},
    {kAddId, "button", kButton | WS_GROUP, 152, 166, 142, 14, "&Add to Custom Colors"},
};

const DialogTemplate kTemplate = {
    0, kDialogStyle, 0, 0, kFullWidth, kHeight, "Color", 8, "Helv", kItems, static_cast<uint16_t>(std::size(kItems)),
};

// The controls of the part that defines custom colours, hidden until the dialog opens out.
constexpr int16_t kRightPart[] = {kSpectrumId,  kLumBarId,   kSampleId,     kHueLabelId,  kHueEditId,
                                  kSatLabelId,  kSatEditId,  kLumLabelId,   kLumEditId,   kRedLabelId,
                                  kRedEditId,   kGreenLabelId, kGreenEditId, kBlueLabelId, kBlueEditId,
                                  kAddId};

struct Field {
    int16_t id;
    int max;
};
constexpr Field kHlsFields[] = {{kHueEditId, kHueCount - 1}, {kSatEditId, kHlsMax}, {kLumEditId, kHlsMax}};
constexpr Field kRgbFields[] = {{kRedEditId, 255}, {kGreenEditId, 255}, {kBlueEditId, 255}};
constexpr int kFieldDigits = 3;

// One open chooser: the colour being defined, kept both ways because hue, saturation and
// luminosity do not survive a trip through RGB exactly; whichever the user set is the truth.
class Chooser {
public:
    explicit Chooser(CHOOSECOLOR& cc) : cc_(cc) {}

    void OnInit(HWND dlg);
    bool OnCommand(WORD id, WORD code);
    void DrawSample(const DRAWITEMSTRUCT& dis) const;
    COLORREF Color() const { return rgb_; }

private:
    void SetRgb(COLORREF rgb, int16_t typedField);
    void SetHls(const Hls& hls, int16_t typedField);
    void ShowColor(int16_t typedField);
    void OnPicked(int16_t gridId);
    void OnField(int16_t id);
    void OnSpectrum(int16_t id);
    void AddCustom();
    void OpenOut();
    void Place(bool centre);

    CHOOSECOLOR& cc_;
    HWND dlg_ = 0;
    COLORREF rgb_ = 0;
    Hls hls_;
    bool fullOpen_ = false;
    bool updating_ = false;  // the chooser is writing its own fields: their EN_CHANGE is not the user's
};

std::map<HWND, Chooser*>& Choosers() {
    static std::map<HWND, Chooser*> choosers;
    return choosers;
}

Chooser* ChooserOf(HWND dlg) {
    auto it = Choosers().find(dlg);
    return it == Choosers().end() ? nullptr : it->second;
}

void Chooser::OnInit(HWND dlg) {
    dlg_ = dlg;
    SendDlgItemMessage(dlg_, kBasicGridId, GM_SETCOUNT, kBasicCount, 0);
    for (int i = 0; i < kBasicCount; ++i)
        SendDlgItemMessage(dlg_, kBasicGridId, GM_SETCOLOR, static_cast<WPARAM>(i), BasicColors()[i]);
    SendDlgItemMessage(dlg_, kCustomGridId, GM_SETCOUNT, kCustomCount, 0);
    if (cc_.lpCustColors)
        for (int i = 0; i < kCustomCount; ++i)
            SendDlgItemMessage(dlg_, kCustomGridId, GM_SETCOLOR, static_cast<WPARAM>(i), cc_.lpCustColors[i]);
    for (const Field& f : kHlsFields) SendDlgItemMessage(dlg_, f.id, EM_LIMITTEXT, kFieldDigits, 0);
    for (const Field& f : kRgbFields) SendDlgItemMessage(dlg_, f.id, EM_LIMITTEXT, kFieldDigits, 0);

    // The given colour is the colour until the user changes it, even where no basic colour
    // matches it; the nearest basic one is marked.
    COLORREF start = (cc_.Flags & CC_RGBINIT) ? (cc_.rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
    SetRgb(start, 0);
    SendDlgItemMessage(dlg_, kBasicGridId, GM_SETSELECTED, static_cast<WPARAM>(NearestBasic(start)), 0);

    fullOpen_ = (cc_.Flags & CC_FULLOPEN) != 0;
    if (fullOpen_) {
        EnableWindow(GetDlgItem(dlg_, kDefineId), FALSE);
    } else {
        for (int16_t id : kRightPart) ShowWindow(GetDlgItem(dlg_, id), SW_HIDE);
    }
    Place(true);
}

// Centred over the owner (or the screen) at first; opening out keeps the top-left corner.
void Chooser::Place(bool centre) {
    RECT full{0, 0, fullOpen_ ? kFullWidth : kLeftWidth, kHeight};
    MapDialogRect(dlg_, &full);
    RECT window, client;
    GetWindowRect(dlg_, &window);
    GetClientRect(dlg_, &client);
    int w = (window.right - window.left) - client.right + full.right;
    int h = (window.bottom - window.top) - client.bottom + full.bottom;
    int x = window.left, y = window.top;
    if (centre) {
        IRect over{0, 0, user::Display().ScreenWidth(), user::Display().ScreenHeight()};
        if (HWND owner = GetParent(dlg_)) {
            RECT r;
            GetWindowRect(owner, &r);
            over = {r.left, r.top, r.right, r.bottom};
        }
        x = over.left + (over.Width() - w) / 2;
        y = over.top + (over.Height() - h) / 2;
    }
    IRect placed = user::dialogs::KeepOnScreen({x, y, x + w, y + h});
    MoveWindow(dlg_, static_cast<int16_t>(placed.left), static_cast<int16_t>(placed.top),
               static_cast<int16_t>(placed.Width()), static_cast<int16_t>(placed.Height()), TRUE);
}

void Chooser::SetRgb(COLORREF rgb, int16_t typedField) {
    rgb_ = rgb & 0xFFFFFF;
    hls_ = RgbToHls(rgb_);
    ShowColor(typedField);
}

void Chooser::SetHls(const Hls& hls, int16_t typedField) {
    hls_ = hls;
    rgb_ = HlsToRgb(hls_);
    ShowColor(typedField);
}

// Every view of the colour follows it, except the field the user is typing in.
void Chooser::ShowColor(int16_t typedField) {
    updating_ = true;
    const int values[] = {hls_.hue, hls_.sat, hls_.lum, GetRValue(rgb_), GetGValue(rgb_), GetBValue(rgb_)};
    const int16_t ids[] = {kHueEditId, kSatEditId, kLumEditId, kRedEditId, kGreenEditId, kBlueEditId};
    for (size_t i = 0; i < std::size(ids); ++i)
        if (ids[i] != typedField) SetDlgItemInt(dlg_, ids[i], static_cast<UINT>(values[i]), FALSE);
    updating_ = false;
    SendDlgItemMessage(dlg_, kSpectrumId, SM_SETHLS, 0, PackHls(hls_));
    SendDlgItemMessage(dlg_, kLumBarId, SM_SETHLS, 0, PackHls(hls_));
    InvalidateRect(GetDlgItem(dlg_, kSampleId), nullptr, FALSE);
}

bool Chooser::OnCommand(WORD id, WORD code) {
    switch (id) {
    case IDOK: EndDialog(dlg_, 1); return true;
    case IDCANCEL: EndDialog(dlg_, 0); return true;
    case kBasicGridId:
    case kCustomGridId:
        if (code == GN_PICKED) OnPicked(static_cast<int16_t>(id));
        return true;
    case kSpectrumId:
    case kLumBarId:
        if (code == SN_CHANGED) OnSpectrum(static_cast<int16_t>(id));
        return true;
    case kHueEditId:
    case kSatEditId:
    case kLumEditId:
    case kRedEditId:
    case kGreenEditId:
    case kBlueEditId:
        if (code == EN_CHANGE && !updating_) OnField(static_cast<int16_t>(id));
        return true;
    case kDefineId:
        if (code == BN_CLICKED) OpenOut();
        return true;
    case kAddId:
        if (code == BN_CLICKED) AddCustom();
        return true;
    case kSampleId:
        // Picking the solid half changes nothing: on a true-colour display every colour is solid.
        return true;
    default: return false;
    }
}

void Chooser::OnPicked(int16_t gridId) {
    int16_t other = gridId == kBasicGridId ? kCustomGridId : kBasicGridId;
    SendDlgItemMessage(dlg_, other, GM_SETSELECTED, kNoCell, 0);
    WPARAM cell = static_cast<WPARAM>(SendDlgItemMessage(dlg_, gridId, GM_GETCURSOR, 0, 0));
    SetRgb(static_cast<COLORREF>(SendDlgItemMessage(dlg_, gridId, GM_GETCOLOR, cell, 0)), 0);
}

// A colour defined by hand is no longer a swatch's, so neither grid marks one.
void ClearMarks(HWND dlg) {
    SendDlgItemMessage(dlg, kBasicGridId, GM_SETSELECTED, kNoCell, 0);
    SendDlgItemMessage(dlg, kCustomGridId, GM_SETSELECTED, kNoCell, 0);
}

void Chooser::OnField(int16_t id) {
    BOOL ok = FALSE;
    int value = static_cast<int>(GetDlgItemInt(dlg_, id, &ok, FALSE));
    if (!ok) return;  // empty or half typed: the colour waits for a number
    int max = 255;
    for (const Field& f : kHlsFields)
        if (f.id == id) max = f.max;
    if (value > max) {
        // Too large a number becomes the largest, with the caret after it for more typing.
        value = max;
        updating_ = true;
        SetDlgItemInt(dlg_, id, static_cast<UINT>(value), FALSE);
        SendDlgItemMessage(dlg_, id, EM_SETSEL, 0, MAKELPARAM(kFieldDigits, kFieldDigits));
        updating_ = false;
    }
    ClearMarks(dlg_);
    Hls hls = hls_;
    COLORREF rgb = rgb_;
    switch (id) {
    case kHueEditId: hls.hue = value; return SetHls(hls, id);
    case kSatEditId: hls.sat = value; return SetHls(hls, id);
    case kLumEditId: hls.lum = value; return SetHls(hls, id);
    case kRedEditId: rgb = RGB(value, GetGValue(rgb), GetBValue(rgb)); break;
    case kGreenEditId: rgb = RGB(GetRValue(rgb), value, GetBValue(rgb)); break;
    default: rgb = RGB(GetRValue(rgb), GetGValue(rgb), value); break;
    }
    SetRgb(rgb, id);
}

void Chooser::OnSpectrum(int16_t id) {
    Hls from = UnpackHls(SendDlgItemMessage(dlg_, id, SM_GETHLS, 0, 0));
    Hls hls = hls_;
    if (id == kSpectrumId) {
        hls.hue = from.hue;
        hls.sat = from.sat;
    } else {
        hls.lum = from.lum;
    }
    ClearMarks(dlg_);
    SetHls(hls, 0);
}

// The colour goes into the custom box with the cursor, and at once into the caller's
// array; the cursor moves on, so that adding again fills the next box.
void Chooser::AddCustom() {
    WPARAM slot = static_cast<WPARAM>(SendDlgItemMessage(dlg_, kCustomGridId, GM_GETCURSOR, 0, 0));
    if (slot >= kCustomCount) return;
    SendDlgItemMessage(dlg_, kCustomGridId, GM_SETCOLOR, slot, rgb_);
    if (cc_.lpCustColors) cc_.lpCustColors[slot] = rgb_;
    SendDlgItemMessage(dlg_, kBasicGridId, GM_SETSELECTED, kNoCell, 0);
    SendDlgItemMessage(dlg_, kCustomGridId, GM_SETSELECTED, slot, 0);
    SendDlgItemMessage(dlg_, kCustomGridId, GM_SETCURSOR, static_cast<WPARAM>((slot + 1) % kCustomCount), 0);
}

void Chooser::OpenOut() {
    if (fullOpen_) return;
    fullOpen_ = true;
    Place(false);
    for (int16_t id : kRightPart) ShowWindow(GetDlgItem(dlg_, id), SW_SHOW);
    // The focus leaves the button before it is greyed.
    SendMessage(dlg_, WM_NEXTDLGCTL, GetDlgItem(dlg_, kHueEditId), 1);
    EnableWindow(GetDlgItem(dlg_, kDefineId), FALSE);
}

// The sample: the colour on the left, the nearest solid colour on the right (the same one
// on a true-colour display), and the caption under them.
void Chooser::DrawSample(const DRAWITEMSTRUCT& dis) const {
    HDC hdc = dis.hDC;
    RECT r = dis.rcItem;
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    RECT box{r.left, r.top, r.right, static_cast<int16_t>(r.bottom - tm.tmHeight - 2)};
    FrameRect(hdc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT half{static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.top + 1),
              static_cast<int16_t>((box.left + box.right) / 2), static_cast<int16_t>(box.bottom - 1)};
    if (HBRUSH b = CreateSolidBrush(rgb_)) {
        FillRect(hdc, &half, b);
        half.left = half.right;
        half.right = static_cast<int16_t>(box.right - 1);
        FillRect(hdc, &half, b);
        DeleteObject(b);
    }
    RECT caption{r.left, static_cast<int16_t>(box.bottom + 2), r.right, r.bottom};
    HGDIOBJ oldFont = 0;
    if (HFONT font = static_cast<HFONT>(SendMessage(dlg_, WM_GETFONT, 0, 0))) oldFont = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    char text[32];
    GetWindowText(dis.hwndItem, text, sizeof text);
    DrawText(hdc, text, -1, &caption, DT_CENTER | DT_SINGLELINE);
    if (oldFont) SelectObject(hdc, oldFont);
}

BOOL CALLBACK ChooserProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Chooser* chooser = ChooserOf(dlg);
    switch (msg) {
    case WM_INITDIALOG:
        chooser = reinterpret_cast<Chooser*>(lParam);
        Choosers()[dlg] = chooser;
        chooser->OnInit(dlg);
        return TRUE;
    case WM_COMMAND: return chooser && chooser->OnCommand(wParam, HIWORD(lParam));
    case WM_DRAWITEM:
        if (!chooser || wParam != kSampleId) return FALSE;
        chooser->DrawSample(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_NCDESTROY: Choosers().erase(dlg); return FALSE;
    default: return FALSE;
    }
}

// The dialog's result, and the colour it ended with, which the chooser object keeps past
// the dialog window.
int16_t RunChooser(CHOOSECOLOR& cc, COLORREF& result) {
    RegisterSwatchGridClass();
    RegisterSpectrumClass();
    HINSTANCE instance = cc.hwndOwner ? GetWindowWord(cc.hwndOwner, GWW_HINSTANCE) : 0;
    Chooser chooser(cc);
    HWND dlg = user::dialogs::CreateDialogFromLayout(instance, user::dialogs::LayoutFromTemplate(kTemplate, cc.hwndOwner),
                                                     cc.hwndOwner, ChooserProc, reinterpret_cast<LPARAM>(&chooser));
    if (!dlg) return 0;
    int16_t ended = user::dialogs::RunModalLoop(dlg, MSGF_DIALOGBOX);
    result = chooser.Color();
    return ended;
}

}  // namespace

}  // namespace plat::comdlg

BOOL ChooseColor(CHOOSECOLOR* cc) {
    if (!cc || cc->lStructSize != plat::comdlg::kRecordSize) return FALSE;
    if (cc->hwndOwner && !IsWindow(cc->hwndOwner)) return FALSE;
    COLORREF chosen = 0;
    if (plat::comdlg::RunChooser(*cc, chosen) != 1) return FALSE;
    cc->rgbResult = chosen;
    return TRUE;
}
