// Shared pieces of the control tests: a headless screen with one plain parent window that
// records what its controls tell it, scripted mouse and keyboard input pumped through the
// message loop, and pixel reads from the composed screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/image_io.h"
#include "platform/boot/boot.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"
#include "platform/win16.h"
#include "resources/resources.h"
#include "tests/event_script.h"

namespace controls_test {

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What the parent saw: WM_COMMAND, WM_HSCROLL/WM_VSCROLL, WM_CTLCOLOR and WM_DRAWITEM.
struct ParentLog {
    std::vector<Received> messages;
    std::vector<DRAWITEMSTRUCT> drawItems;
    // Answers WM_CTLCOLOR (hdc, control, CTLCOLOR_ type) when set; 0 leaves it to the default.
    std::function<HBRUSH(HDC, HWND, int)> colors;
    std::function<void(const Received&)> onMessage;  // called for each message recorded
    void Clear() {
        messages.clear();
        drawItems.clear();
    }
};

inline ParentLog& Log() {
    static ParentLog log;
    return log;
}

inline void Record(UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().messages.push_back({msg, wParam, lParam});
    if (Log().onMessage) Log().onMessage(Log().messages.back());
}

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: Record(msg, wParam, lParam); return 0;
    case WM_CTLCOLOR:
        Record(msg, wParam, lParam);
        if (Log().colors)
            if (HBRUSH b = Log().colors(static_cast<HDC>(wParam), static_cast<HWND>(LOWORD(lParam)), HIWORD(lParam)))
                return static_cast<LRESULT>(b);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DRAWITEM:
        Log().drawItems.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        Record(msg, wParam, lParam);
        return TRUE;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

class ControlsTest : public ::testing::Test {
protected:
    static constexpr int kScreenW = 720, kScreenH = 420;
    static constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
    static constexpr COLORREF kFace = RGB(192, 192, 192), kShadow = RGB(128, 128, 128);

    void SetUp() override {
        // The saver's resources stand in for a real module's: its icon and dialogs.
        backend_ = &plat::BootHeadless(kScreenW, kScreenH, plat::Module{.resources = &SaverResources});
        Log() = ParentLog{};
        WNDCLASS wc{};
        wc.lpfnWndProc = &ParentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "ControlsTestParent";
        ASSERT_NE(RegisterClass(&wc), 0);
        parent_ = CreateWindow("ControlsTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, kScreenW, kScreenH, 0, 0, 0,
                               nullptr);
        ASSERT_NE(parent_, 0);
        Pump();
        objectsAtStart_ = plat::gdi::LiveObjectCount();
    }

    // Whatever the controls made for drawing, they let go of again.
    void TearDown() override {
        DestroyWindow(parent_);
        EXPECT_EQ(plat::user::LiveWindowCount(), 0u);
        EXPECT_EQ(plat::user::LiveTimerCount(), 0u);
        EXPECT_EQ(plat::gdi::LiveDCCount(), 0u);
        EXPECT_EQ(plat::gdi::LiveObjectCount(), objectsAtStart_);
    }

    // The parent answers every colour request with `brush`.
    static void AnswerColors(HBRUSH brush) {
        Log().colors = [brush](HDC, HWND, int) { return brush; };
    }

    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND ctl = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, static_cast<int16_t>(x),
                                static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h), parent_,
                                static_cast<HMENU>(id), 0, nullptr);
        EXPECT_NE(ctl, 0) << cls;
        return ctl;
    }

    // Runs the message loop until nothing is left to do at the current virtual time.
    void Pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++guard) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        plat::user::FlushScreen();
    }
    // Lets `ms` of virtual time pass in steps, pumping after each, so timers fire on time.
    void Wait(int ms, int step = 10) {
        for (int t = 0; t < ms; t += step) {
            backend_->Advance(static_cast<uint64_t>(std::min(step, ms - t)));
            Pump();
        }
    }

    void Script(plat::Event ev) {
        events::Script(*backend_, ev);
        Pump();
    }
    void MoveTo(int x, int y) { Script(events::MouseMove(x, y)); }
    void Press(int x, int y) { LeftButton(plat::EventType::ButtonDown, x, y); }
    void Release(int x, int y) { LeftButton(plat::EventType::ButtonUp, x, y); }
    void LeftButton(plat::EventType type, int x, int y) {
        MoveTo(x, y);
        Script(events::Pointer(type, x, y, plat::kButtonLeft));
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    void Key(uint16_t vk, bool down, uint16_t mods = 0) {
        Script(down ? events::KeyDown(vk, mods) : events::KeyUp(vk, mods));
    }
    void Tap(uint16_t vk, uint16_t mods = 0) {
        Key(vk, true, mods);
        Key(vk, false, mods);
    }
    // Characters arrive as the display's text input, one event per character (UTF-8).
    void Type(const std::string& utf8) {
        for (size_t i = 0; i < utf8.size();) {
            size_t n = 1;
            while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
            Script(events::Text(std::string_view(utf8).substr(i, n)));
            i += n;
        }
    }

    // A pixel of the composed screen, as a COLORREF.
    COLORREF Px(int x, int y) const { return plat::PixelToColor(backend_->Screen().At(x, y) & 0xFFFFFF); }
    // The screen position of a point in a control's client area.
    static POINT At(HWND ctl, int x, int y) {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(ctl, &p);
        return p;
    }
    // How many pixels of a screen rectangle have the colour.
    int Count(int left, int top, int right, int bottom, COLORREF color) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Px(x, y) == color ? 1 : 0;
        return n;
    }
    int CountIn(HWND ctl, COLORREF color) const {
        RECT r;
        GetWindowRect(ctl, &r);
        return Count(r.left, r.top, r.right, r.bottom, color);
    }

    // The notification codes of the WM_COMMANDs from one control, in order.
    static std::vector<WORD> Notifications(HWND ctl) {
        std::vector<WORD> codes;
        for (const Received& r : Log().messages)
            if (r.msg == WM_COMMAND && LOWORD(r.lParam) == ctl) codes.push_back(HIWORD(r.lParam));
        return codes;
    }
    // The scroll codes and positions sent by one scroll bar, in order.
    static std::vector<std::pair<WORD, int16_t>> Scrolls(HWND bar) {
        std::vector<std::pair<WORD, int16_t>> out;
        for (const Received& r : Log().messages)
            if ((r.msg == WM_HSCROLL || r.msg == WM_VSCROLL) && HIWORD(r.lParam) == bar)
                out.emplace_back(r.wParam, static_cast<int16_t>(LOWORD(r.lParam)));
        return out;
    }

    // Writes the screen as a PNG when MARIVELLE_TEST_SHOTS names a folder (to look at).
    void Shot(const std::string& name) const {
        const char* dir = std::getenv("MARIVELLE_TEST_SHOTS");
        if (dir && *dir) plat::WritePng(backend_->Screen(), std::string(dir) + "/" + name + ".png");
    }

    plat::HeadlessBackend* backend_ = nullptr;
    HWND parent_ = 0;
    size_t objectsAtStart_ = 0;
};

}  // namespace controls_test
