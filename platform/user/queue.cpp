// The one message queue: posted messages, input made from the backend's events, paint when
// idle, timers, and the blocking wait on the backend that sits under GetMessage.

#include <algorithm>
#include <cstring>

#include "platform/core/faults.h"
#include "platform/kernel/codepage.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

constexpr uint64_t kNoDeadline = UINT64_MAX;
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

DWORD Now() { return static_cast<DWORD>(Display().NowMs()); }

POINT CursorPoint() {
    UserState& s = State();
    return {static_cast<int16_t>(s.lastMouseX < -32768 ? 0 : s.lastMouseX),
            static_cast<int16_t>(s.lastMouseY < -32768 ? 0 : s.lastMouseY)};
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, Now(), CursorPoint()};
    return m;
}

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

void SetKeyDown(uint16_t vk, bool down) {
    UserState& s = State();
    uint16_t& k = s.keyState[vk & 0xFF];
    if (down) {
        if (!(k & 0x8000)) k ^= 1;  // toggle bit flips on each fresh press
        k |= 0x8000;
    } else {
        k &= ~0x8000;
    }
}

bool KeyIsDown(int vk) { return (State().keyState[vk & 0xFF] & 0x8000) != 0; }

void PushInput(const MSG& m) {
    UserState& s = State();
    InputMessage in{m, {}};
    std::copy(std::begin(s.keyState), std::end(s.keyState), in.keys.begin());
    s.input.push_back(in);
}

HWND KeyboardTarget(bool& sys) {
    UserState& s = State();
    if (s.focus && IsWindow(s.focus)) return s.focus;
    // With no focus the active window gets the keys, as system keys.
    sys = true;
    return s.active;
}

void QueueKey(const Event& ev, bool down) {
    SetKeyDown(ev.vk, down);
    // The modifiers follow what the display reports with each key, so a release missed
    // while another window had the focus does not leave a key held here.
    bool alt = (ev.mods & kModAlt) != 0;
    SetKeyDown(VK_MENU, alt || (ev.vk == VK_MENU && down));
    SetKeyDown(VK_SHIFT, (ev.mods & kModShift) || (ev.vk == VK_SHIFT && down));
    SetKeyDown(VK_CONTROL, (ev.mods & kModCtrl) || (ev.vk == VK_CONTROL && down));
    bool sys = (alt && !(ev.mods & kModCtrl)) || ev.vk == VK_F10 || ev.vk == VK_MENU;
    HWND target = KeyboardTarget(sys);
    if (!target) return;
    uint32_t lp = 1;
    if (alt) lp |= 1u << 29;
    if (down && ev.repeat) lp |= 1u << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    MSG m = MakeMsg(target, msg, ev.vk, static_cast<LPARAM>(lp));
    PushInput(m);
}

void QueueText(const Event& ev) {
    // Alt and Ctrl combinations become characters in TranslateMessage, from the key itself.
    if (KeyIsDown(VK_MENU) || KeyIsDown(VK_CONTROL)) return;
    std::string ansi;
    bool ok = Utf8ToAnsi(ev.text, ansi);
    if (!ok) Display().Beep();
    bool sys = false;
    HWND target = KeyboardTarget(sys);
    if (!target) return;
    for (unsigned char c : ansi) PushInput(MakeMsg(target, sys ? WM_SYSCHAR : WM_CHAR, c, 1));
    if (!ok) PushInput(MakeMsg(target, kMsgCharsDropped, 1, 0));
}

constexpr LRESULT kHtClient = 1;
constexpr LRESULT kMaNoActivate = 3;

WPARAM MouseKeyFlags(const std::array<uint16_t, 256>& keys) {
    auto down = [&](int vk) { return (keys[static_cast<size_t>(vk)] & 0x8000) != 0; };
    WPARAM f = 0;
    if (down(VK_LBUTTON)) f |= MK_LBUTTON;
    if (down(VK_RBUTTON)) f |= MK_RBUTTON;
    if (down(VK_MBUTTON)) f |= MK_MBUTTON;
    if (down(VK_SHIFT)) f |= MK_SHIFT;
    if (down(VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

void PushMouse(UINT msg, const Event& ev) {
    UserState& s = State();
    InputMessage in{MakeMsg(0, msg, 0, 0), {}, true};
    in.msg.time = static_cast<DWORD>(ev.timeMs);
    in.msg.pt = {static_cast<int16_t>(ev.x), static_cast<int16_t>(ev.y)};
    std::copy(std::begin(s.keyState), std::end(s.keyState), in.keys.begin());
    s.input.push_back(in);
}

// Input reaches a window only while it and every window it sits in are enabled: the
// controls of a modal dialog's disabled owner are enabled themselves.
bool TakesInput(HWND hwnd) {
    Window* w = Get(hwnd);
    for (; w; w = (w->style & WS_CHILD) ? Get(w->parent) : nullptr)
        if (w->style & WS_DISABLED) return false;
    return hwnd != 0;
}

// A click on a window of a disabled top-level window (the owner of a modal dialog) beeps
// and brings the dialog forward instead of reaching it; one on a disabled control of an
// enabled window goes nowhere.
bool RefuseDisabled(HWND target) {
    if (TakesInput(target)) return false;
    HWND top = TopLevelOf(target);
    if (!IsWindowEnabled(top)) {
        ActivateWindow(top, true);
        Display().Beep();
    }
    return true;
}

// Turns waiting mouse input into the message for the window it reaches now; false when it
// reaches none. `taking` does what taking it does: the cursor, activation, double clicks.
bool ResolveMouse(const InputMessage& in, MSG& out, bool taking) {
    UserState& s = State();
    int x = in.msg.pt.x, y = in.msg.pt.y;
    UINT msg = in.msg.message;
    bool move = msg == WM_MOUSEMOVE;
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    LRESULT hit = kHtClient;
    HWND target = s.capture && IsWindow(s.capture) ? s.capture : 0;
    if (!target) {
        target = WindowFromPoint({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        if (!target) return false;
        hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    }
    if (taking && (move || down)) {
        SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(hit, msg));
        if (!IsWindow(target)) return false;
    }
    if (down && taking) {
        if (s.capture != target && RefuseDisabled(target)) return false;
        HWND top = TopLevelOf(target);
        // Menu popups take clicks without taking the activation.
        if (top && s.active != top && SendMessage(top, WM_MOUSEACTIVATE, s.active, MAKELPARAM(hit, msg)) != kMaNoActivate)
            ActivateWindow(top, true);
        if (!IsWindow(target)) return false;
        Window* w = Get(target);
        if (w && (w->cls->style & CS_DBLCLKS) && s.lastClickMsg == msg && s.lastClickHwnd == target &&
            in.msg.time - s.lastClickTime <= kDoubleClickMs && std::abs(x - s.lastClickX) <= kDoubleClickSlop &&
            std::abs(y - s.lastClickY) <= kDoubleClickSlop) {
            msg = msg + 2;  // the button's double-click message
            s.lastClickMsg = 0;
        } else {
            s.lastClickMsg = msg;
            s.lastClickTime = in.msg.time;
            s.lastClickX = x;
            s.lastClickY = y;
            s.lastClickHwnd = target;
        }
    } else if (s.capture != target && !TakesInput(target)) {
        return false;
    }
    Window* w = Get(target);
    if (!w) return false;
    out = in.msg;
    out.hwnd = target;
    if (hit == kHtClient || s.capture == target) {
        int cx, cy;
        ClientOriginOnScreen(*w, cx, cy);
        out.message = msg;
        out.wParam = MouseKeyFlags(in.keys);
        out.lParam = MAKELPARAM(x - cx, y - cy);
    } else {
        out.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        out.wParam = static_cast<WPARAM>(hit);
        out.lParam = MAKELPARAM(x, y);
    }
    return true;
}

void HandleMouseMove(const Event& ev) {
    UserState& s = State();
    if (ev.x == s.lastMouseX && ev.y == s.lastMouseY) return;  // no travel, no message
    s.lastMouseX = ev.x;
    s.lastMouseY = ev.y;
    PushMouse(WM_MOUSEMOVE, ev);
}

void HandleButton(const Event& ev, bool down) {
    UserState& s = State();
    s.lastMouseX = ev.x;
    s.lastMouseY = ev.y;
    int vk = ev.button == kButtonLeft ? VK_LBUTTON : ev.button == kButtonRight ? VK_RBUTTON : VK_MBUTTON;
    SetKeyDown(static_cast<uint16_t>(vk), down);
    int base = ev.button == kButtonLeft ? WM_LBUTTONDOWN : ev.button == kButtonRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    PushMouse(static_cast<UINT>(down ? base : base + 1), ev);
}

void HandleCloseRequest(HWND target) {
    UserState& s = State();
    if (!target) target = s.active;
    if (!target)
        for (HWND z : s.zorder)
            if (IsWindowVisible(z)) {
                target = z;
                break;
            }
    if (target) s.posted.push_back(MakeMsg(target, WM_SYSCOMMAND, SC_CLOSE, 0));
}

bool TakeTimer(MSG& out, HWND hwnd) {
    UserState& s = State();
    uint64_t now = Display().NowMs();
    Timer* best = nullptr;
    for (Timer& t : s.timers)
        if (t.due <= now && (!hwnd || t.hwnd == hwnd) && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    out = MakeMsg(best->hwnd, WM_TIMER, static_cast<WPARAM>(best->id), reinterpret_cast<LPARAM>(best->proc));
    ++s.timerMessages;
    // Keep the period's rhythm, but never let a late loop queue up a burst of ticks.
    best->due += best->period;
    if (best->due <= now) best->due = now + best->period;
    return true;
}

// The first window of the tree under `hwnd` (itself first) that waits to be painted.
Window* FindPaint(HWND hwnd, HWND filter) {
    Window* w = Get(hwnd);
    if (!w || !IsVisibleOnScreen(*w)) return nullptr;
    if (!w->update.Empty() && (!filter || filter == w->hwnd)) return w;
    for (HWND child : w->children)
        if (Window* found = FindPaint(child, filter)) return found;
    return nullptr;
}

bool TakePaint(MSG& out, HWND filter) {
    const UserState& s = State();
    // Parents paint before their children, which draw over them; the bottom window first.
    for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it)
        if (Window* w = FindPaint(*it, filter)) {
            out = MakeMsg(w->hwnd, WM_PAINT, 0, 0);
            return true;
        }
    return false;
}

// Looks through the queues in their order of priority.
bool Take(MSG& out, HWND hwnd, UINT first, UINT last, bool remove) {
    UserState& s = State();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        out = *it;
        if (remove) s.posted.erase(it);
        return true;
    }
    for (auto it = s.input.begin(); it != s.input.end();) {
        if (it->mouse) {
            // Mouse input is for whatever window it reaches, so a window filter passes it by.
            bool inRange = (first == 0 && last == 0) || (it->msg.message >= first && it->msg.message <= last);
            if (hwnd || !inRange) {
                ++it;
                continue;
            }
            MSG resolved;
            InputMessage in = *it;
            if (remove) it = s.input.erase(it);
            if (!ResolveMouse(in, resolved, remove)) {
                if (!remove) ++it;
                continue;
            }
            out = resolved;
            if (remove) std::copy(in.keys.begin(), in.keys.end(), std::begin(s.messageKeys));
            return true;
        }
        if (!Matches(it->msg, hwnd, first, last)) {
            ++it;
            continue;
        }
        out = it->msg;
        if (remove) {
            std::copy(it->keys.begin(), it->keys.end(), std::begin(s.messageKeys));
            s.input.erase(it);
        }
        return true;
    }
    if (s.quitPending && !hwnd) {
        out = MakeMsg(0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove) s.quitPending = false;
        return true;
    }
    bool wantPaint = (first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last);
    if (wantPaint && TakePaint(out, hwnd)) return true;
    bool wantTimer = (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
    if (wantTimer) {
        if (!remove) {
            uint64_t now = Display().NowMs();
            for (Timer& t : s.timers)
                if (t.due <= now && (!hwnd || t.hwnd == hwnd)) {
                    out = MakeMsg(t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(t.proc));
                    return true;
                }
        } else if (TakeTimer(out, hwnd)) {
            return true;
        }
    }
    return false;
}

// Whether the queues may hold something to take now, whatever the filter: nothing is sent
// or removed to find out.
bool MayTake() {
    UserState& s = State();
    if (!s.posted.empty() || !s.input.empty() || s.quitPending) return true;
    MSG paint;
    if (TakePaint(paint, 0)) return true;
    const uint64_t now = Display().NowMs();
    return std::any_of(s.timers.begin(), s.timers.end(), [now](const Timer& t) { return t.due <= now; });
}

void DrainBackend() {
    Event ev;
    while (Display().PollEvent(ev)) ProcessBackendEvent(ev);
}

// A focus loss that no gain of another of our windows followed: the desktop has it now.
void SettleFocus() {
    if (!State().focusLossPending) return;
    State().focusLossPending = false;
    DeactivateApp();
}

}  // namespace

void ProcessBackendEvent(const Event& ev) {
    CheckDirect();
    switch (ev.type) {
    case EventType::KeyDown: QueueKey(ev, true); break;
    case EventType::KeyUp: QueueKey(ev, false); break;
    case EventType::Text: QueueText(ev); break;
    case EventType::MouseMove: HandleMouseMove(ev); break;
    case EventType::ButtonDown: HandleButton(ev, true); break;
    case EventType::ButtonUp: HandleButton(ev, false); break;
    case EventType::FocusGained:
        State().focusLossPending = false;
        if (HWND h = WindowOfNative(ev.window)) {
            // One of several windows: the desktop gave it the focus. That is the activation
            // (WM_ACTIVATEAPP included); nothing is asked of the desktop in return.
            ActivateWindow(h, true, true);
        } else {
            ActivateApp();
        }
        break;
    case EventType::FocusLost:
        // When the focus only moves between our own windows, the gain follows at once.
        if (ev.window)
            State().focusLossPending = true;
        else
            DeactivateApp();
        break;
    case EventType::CloseRequest: HandleCloseRequest(WindowOfNative(ev.window)); break;
    case EventType::Expose:
        if (Window* w = Get(WindowOfNative(ev.window)))
            Damage(w->rect);
        else
            Damage({0, 0, Display().ScreenWidth(), Display().ScreenHeight()});
        break;
    case EventType::Moved: FollowDesktopMove(WindowOfNative(ev.window), ev.x, ev.y); break;
    case EventType::ScreenChanged: FollowScreenSize(ev.x, ev.y); break;
    case EventType::Terminate:
        State().quitPending = true;
        State().quitCode = 0;
        break;
    case EventType::None: break;
    }
}

uint64_t NextTimerDue() {
    uint64_t due = kNoDeadline;
    for (const Timer& t : State().timers) due = std::min(due, t.due);
    return due;
}

void KillTimersOf(HWND hwnd) {
    std::erase_if(State().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace plat::user

using namespace plat::user;
using plat::IRect;
using plat::Event;
using plat::Backend;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    State().posted.push_back(MakeMsg(hwnd, msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return reinterpret_cast<WNDPROC>(proc)(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int16_t exitCode) {
    State().quitPending = true;
    State().quitCode = exitCode;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    UserState& s = State();
    // A wait that ran to its deadline has just found the display with nothing to say; asking
    // it again at once would cost the X backend a read of each connection every tick.
    bool drain = true;
    for (;;) {
        FlushScreen();
        // What the display holds comes before what the queues hold. When they hold nothing to
        // take, the wait below reads it just as soon, and asking first would cost the X
        // backend a system call every tick; a focus loss waits for the gain that may follow.
        // Nothing read and nothing to take: taking would only look through the queues again.
        bool mayTake = true;
        if (drain) {
            mayTake = s.focusLossPending || MayTake();
            if (mayTake) DrainBackend();
        }
        SettleFocus();
        if (mayTake && Take(*msg, hwnd, first, last, true)) break;
        FlushScreen();
        Event ev;
        drain = Display().WaitEvent(ev, NextTimerDue());
        if (drain) ProcessBackendEvent(ev);
    }
    s.current = *msg;
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    if (!msg) return FALSE;
    FlushScreen();
    DrainBackend();
    SettleFocus();
    if (!Take(*msg, hwnd, first, last, (flags & PM_REMOVE) != 0)) return FALSE;
    State().current = *msg;
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    UINT vk = msg->wParam;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Whether Alt was held comes with the key itself: by now it may have been let go.
    bool alt = (static_cast<uint32_t>(msg->lParam) & (1u << 29)) != 0;
    int ch = -1;
    // Typed characters come from the display's text input; here only the keys that make
    // control characters, and Alt or Ctrl with a letter or digit, turn into characters.
    switch (vk) {
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default:
        if (alt || ctrl) {
            if (vk >= 'A' && vk <= 'Z') ch = ctrl && !alt ? static_cast<int>(vk - 'A' + 1) : static_cast<int>(shift ? vk : vk + 32);
            else if (vk >= '0' && vk <= '9' && alt) ch = static_cast<int>(vk);
            else if (vk == VK_SPACE && alt) ch = ' ';
        }
        break;
    }
    if (ch < 0) return FALSE;
    UINT out = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    MSG m = *msg;
    m.message = out;
    m.wParam = static_cast<WPARAM>(ch);
    // Ahead of later input, like a character made from this very key press, with the keys
    // as they were for it.
    UserState& s = State();
    InputMessage in{m, {}};
    std::copy(std::begin(s.messageKeys), std::end(s.messageKeys), in.keys.begin());
    s.input.push_front(in);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    if (msg->message == WM_PAINT) {
        Window* w = Get(msg->hwnd);
        if (!w) return 0;
        IRect before = w->update;
        LRESULT r = SendMessage(msg->hwnd, WM_PAINT, 0, 0);
        // A procedure that paints without BeginPaint must not make WM_PAINT come forever.
        if ((w = Get(msg->hwnd)) && w->update == before) {
            w->update = {};
            w->erase = false;
        }
        return r;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos(void) {
    const MSG& m = State().current;
    return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}

LONG GetMessageTime(void) { return static_cast<LONG>(State().current.time); }

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    UserState& s = State();
    UINT period = std::max<UINT>(1, elapseMs);
    uint64_t due = Display().NowMs() + period;
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.proc = proc;
            t.due = due;
            return id ? id : 1;
        }
    s.timers.push_back({hwnd, id, period, proc, due});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    UserState& s = State();
    size_t before = s.timers.size();
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    std::erase_if(s.posted, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; });
    return s.timers.size() != before ? TRUE : FALSE;
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name || plat::ShouldFail(plat::Fault::RegisterWindowMessage)) return 0;
    auto& names = State().registeredMessages;
    for (size_t i = 0; i < names.size(); ++i)
        if (lstrcmpi(names[i].c_str(), name) == 0) return static_cast<UINT>(0xC000 + i);
    if (names.size() >= 0x3FFF) return 0;
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

HHOOK SetWindowsHook(int16_t id, HOOKPROC proc) {
    if (!proc) return nullptr;
    auto& hooks = State().hooks;
    HHOOK previous = nullptr;
    for (const HookEntry& h : hooks)
        if (h.id == id) {
            previous = h.proc;
            break;
        }
    hooks.insert(hooks.begin(), {id, proc});
    return previous;
}

BOOL UnhookWindowsHook(int16_t id, HOOKPROC proc) {
    auto& hooks = State().hooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->id == id && it->proc == proc) {
            hooks.erase(it);
            return TRUE;
        }
    return FALSE;
}

LRESULT DefHookProc(int16_t code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
    if (!next || !*next) return 0;
    return (*next)(code, wParam, lParam);
}

BOOL CallMsgFilter(LPMSG msg, int16_t code) {
    for (const HookEntry& h : State().hooks)
        if (h.id == WH_MSGFILTER) return h.proc(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
    return FALSE;
}

DWORD GetTickCount(void) { return static_cast<DWORD>(Display().NowMs()); }

void MessageBeep(UINT) { Display().Beep(); }

int16_t GetKeyState(int16_t vk) { return static_cast<int16_t>(State().messageKeys[vk & 0xFF]); }
