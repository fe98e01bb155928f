// Painting: update regions and WM_PAINT, window device contexts, and the compositor that
// copies the damaged parts of the window surfaces to the screen in z-order.

#include <algorithm>

#include "platform/core/lent_pixels.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

constexpr size_t kMaxDamageRects = 128;

bool Resolve(HWND hwnd, bool clientArea, gdi::WindowTarget& out) {
    Window* w = Get(hwnd);
    if (!w) return false;
    Window* top = Get(TopLevelOf(hwnd));
    if (!top || !top->surface) return false;
    int wx, wy;
    WindowOriginOnScreen(*w, wx, wy);
    int tx = top->rect.left, ty = top->rect.top;
    IRect area = clientArea ? ClientRectInWindow(*w) : IRect{0, 0, w->rect.Width(), w->rect.Height()};
    out.surface = top->surface.get();
    out.originX = wx - tx + area.left;
    out.originY = wy - ty + area.top;
    IRect clip = area.Offset(wx - tx, wy - ty);
    // A child never draws outside the client areas of the windows it sits in.
    for (Window* p = (w->style & WS_CHILD) ? Get(w->parent) : nullptr; p; p = (p->style & WS_CHILD) ? Get(p->parent) : nullptr) {
        int px, py;
        WindowOriginOnScreen(*p, px, py);
        clip = clip.Intersect(ClientRectInWindow(*p).Offset(px - tx, py - ty));
    }
    out.clip = clip.Intersect(top->surface->Bounds());
    return true;
}

void Damaged(HWND hwnd, const IRect& surfaceRect) {
    Window* top = Get(TopLevelOf(hwnd));
    if (!top || !(top->style & WS_VISIBLE)) return;
    Damage(surfaceRect.Offset(top->rect.left, top->rect.top));
}

void DamagedMany(HWND hwnd, const IRect* surfaceRects, int count) {
    Window* top = Get(TopLevelOf(hwnd));
    if (!top || !(top->style & WS_VISIBLE)) return;
    DamageMany(surfaceRects, count, top->rect.left, top->rect.top);
}

// The window that draws straight into the screen follows it to the display's next buffer.
void FollowScreen(const uint32_t* from, uint32_t* to, int stride) {
    Window* w = Get(State().direct);
    if (w && w->surface && w->surface->Borrowed() && w->surface->Pixels() == from) w->surface->Adopt(to, stride);
}

struct HookInstaller {
    HookInstaller() {
        gdi::SetWindowHooks({&Resolve, &Damaged, &DamagedMany});
        SetScreenMovedHandler(&FollowScreen);
    }
};
HookInstaller g_installHooks;

void Compose(Surface& screen, const IRect& r) {
    UserState& s = State();
    // Collect the windows over this rectangle from the top down to the first that covers it.
    HWND stack[64];
    int n = 0;
    bool covered = false;
    for (HWND h : s.zorder) {
        Window* w = Get(h);
        if (!w || !(w->style & WS_VISIBLE) || !w->surface) continue;
        IRect wr = w->rect;
        if (wr.Intersect(r).Empty()) continue;
        if (n < 64) stack[n++] = h;
        if (wr.left <= r.left && wr.top <= r.top && wr.right >= r.right && wr.bottom >= r.bottom) {
            covered = true;
            break;
        }
    }
    if (!covered) {
        WillOverwrite(screen, r);
        screen.Fill(r, 0);  // the bare desktop behind every window is black
    }
    for (int i = n - 1; i >= 0; --i) {
        Window* w = Get(stack[i]);
        if (w->surface->Pixels() == screen.Pixels()) continue;  // drawn there already
        IRect part = w->rect.Intersect(r);
        WillOverwrite(screen, part);
        screen.CopyFrom(*w->surface, part.Offset(-w->rect.left, -w->rect.top), part.left, part.top);
    }
}

bool IsDirect(const Window& w, const Surface& screen) {
    return w.surface && w.surface->Borrowed() && w.surface->Pixels() == screen.Pixels() &&
           w.surface->Stride() == screen.Stride();
}

// The topmost visible window takes the screen as its surface while it covers it exactly;
// another window that opens above it gets it back into pixels of its own (one copy), and
// composing goes on as for any window until it is the topmost again.
void UpdateDirect(Surface& screen) {
    UserState& s = State();
    Window* top = nullptr;
    for (HWND h : s.zorder) {
        Window* w = Get(h);
        if (w && (w->style & WS_VISIBLE) && w->surface) {
            top = w;
            break;
        }
    }
    const bool fits = top && top->rect == screen.Bounds() && top->surface->Width() == screen.Width() &&
                      top->surface->Height() == screen.Height() && screen.Pixels();
    const HWND want = fits ? top->hwnd : 0;
    if (want == s.direct) return;
    if (Window* old = Get(s.direct); old && old->surface && IsDirect(*old, screen)) {
        BringUpToDate(screen);
        old->surface->Detach();
    }
    s.direct = 0;
    if (!want) return;
    WillOverwrite(screen, screen.Bounds());
    screen.CopyFrom(*top->surface, top->surface->Bounds(), 0, 0);
    top->surface->Adopt(screen.Pixels(), screen.Stride());
    s.direct = want;
    Damage(screen.Bounds());
}

}  // namespace

void CheckDirect() {
    UserState& s = State();
    Window* w = Get(s.direct);
    if (!s.direct || !ActiveBackend()) return;
    if (w && w->surface && IsDirect(*w, Display().Screen())) return;
    s.direct = 0;
    if (!w || !w->surface || !w->surface->Borrowed()) return;
    // The buffer it drew in is gone with its picture: it paints afresh into its own.
    RecreateSurface(*w);
    InvalidateTree(*w, {0, 0, w->rect.Width(), w->rect.Height()}, true);
}

void Damage(const IRect& screenRect) { DamageMany(&screenRect, 1, 0, 0); }

void DamageMany(const IRect* rects, int count, int dx, int dy) {
    Backend* b = ActiveBackend();
    if (!b) return;
    const IRect screen{0, 0, b->ScreenWidth(), b->ScreenHeight()};
    auto& d = State().damage;
    // Each is looked for only in what was damaged before: they do not overlap one another.
    const size_t before = d.size();
    for (int i = 0; i < count; ++i) {
        const IRect r = rects[i].Offset(dx, dy).Intersect(screen);
        if (r.Empty()) continue;
        bool inside = false;
        for (size_t k = 0; k < before && !inside; ++k) {
            const IRect& e = d[k];
            inside = e.left <= r.left && e.top <= r.top && e.right >= r.right && e.bottom >= r.bottom;
        }
        if (!inside) d.push_back(r);
    }
    if (d.size() > kMaxDamageRects) {
        IRect u;
        for (const IRect& e : d) u = u.Union(e);
        d.assign(1, u);
    }
}

void ShowNative(Window& w, bool takesFocus) {
    UserState& s = State();
    if (w.style & WS_CHILD) return;
    Backend& b = Display();
    if (s.presentation == Presentation::Undecided) {
        // A topmost window over the whole screen takes the display for itself, and every
        // other window is composed inside it; otherwise each goes to the desktop on its own.
        bool coversScreen = w.rect.left <= 0 && w.rect.top <= 0 && w.rect.right >= b.ScreenWidth() &&
                            w.rect.bottom >= b.ScreenHeight() && (w.exStyle & WS_EX_TOPMOST);
        s.presentation = (!b.SupportsWindows() || coversScreen) ? Presentation::Screen : Presentation::Windows;
    }
    if (s.presentation != Presentation::Windows || w.native) return;
    WindowRole role = RoleOf(w);
    role.menu = !takesFocus;
    w.native = b.OpenWindow(w.rect, role);
}

void HideNative(Window& w) {
    if (!w.native) return;
    Display().CloseWindow(w.native);
    w.native = 0;
}

void PlaceNative(Window& w) {
    if (w.native) Display().PlaceWindow(w.native, w.rect);
}

void RaiseNatives(bool fromDesktop) {
    UserState& s = State();
    if (s.presentation != Presentation::Windows) return;
    // From the active window up (its owned windows and the topmost band), bottom first, so
    // the display stacks them as the window manager does. Windows below stay where the
    // desktop has them, among other programs' windows.
    auto active = std::find(s.zorder.begin(), s.zorder.end(), s.active);
    if (active == s.zorder.end()) return;
    for (auto it = std::make_reverse_iterator(active + 1); it != s.zorder.rend(); ++it)
        if (Window* w = Get(*it); w && w->native) Display().RaiseWindow(w->native, *it == s.active && !fromDesktop);
}

HWND WindowOfNative(int native) {
    HWND found = 0;
    if (native)
        State().windows.ForEach([&](HWND h, const Window& w) {
            if (w.native == native) found = h;
        });
    return found;
}

void FlushScreen() {
    auto& d = State().damage;
    if (d.empty()) return;
    Backend& b = Display();
    if (State().presentation == Presentation::Windows) {
        // Each window shows its own pixels; the desktop stacks them.
        std::vector<IRect> parts;
        for (HWND h : State().zorder) {
            Window* w = Get(h);
            if (!w || !w->native || !(w->style & WS_VISIBLE) || !w->surface) continue;
            parts.clear();
            for (const IRect& r : d) {
                IRect part = r.Intersect(w->rect);
                if (!part.Empty()) parts.push_back(part.Offset(-w->rect.left, -w->rect.top));
            }
            if (!parts.empty()) b.PresentWindow(w->native, *w->surface, parts.data(), static_cast<int>(parts.size()));
        }
        d.clear();
        return;
    }
    Surface& screen = b.Screen();
    CheckDirect();
    UpdateDirect(screen);
    for (const IRect& r : d) Compose(screen, r);
    b.Present(d.data(), static_cast<int>(d.size()));
    d.clear();
    if (!State().firstPresentMs) State().firstPresentMs = std::max<uint64_t>(1, b.NowMs());
}

void PlaceInZOrder(HWND hwnd) {
    UserState& s = State();
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    std::erase(s.zorder, hwnd);
    // Topmost windows form the upper band; a window goes to the top of its band, and its
    // owned windows are lifted back above it.
    bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    auto pos = s.zorder.begin();
    if (!topmost)
        while (pos != s.zorder.end() && Get(*pos) && (Get(*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
    s.zorder.insert(pos, hwnd);
    std::vector<HWND> owned;
    for (HWND z : s.zorder)
        if (Window* o = Get(z); o && o->owner == hwnd) owned.push_back(z);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) PlaceInZOrder(*it);
}

void RemoveFromZOrder(HWND hwnd) { std::erase(State().zorder, hwnd); }

void InvalidateTree(Window& w, const IRect& windowRect, bool erase) {
    IRect r = windowRect.Intersect({0, 0, w.rect.Width(), w.rect.Height()});
    if (r.Empty()) return;
    w.update = w.update.Union(r);
    w.erase = w.erase || erase;
    IRect c = ClientRectInWindow(w);
    for (HWND k : w.children) {
        Window* child = Get(k);
        if (!child) continue;
        IRect inChild = r.Offset(-c.left - child->rect.left, -c.top - child->rect.top);
        InvalidateTree(*child, inChild, erase);
    }
}

}  // namespace plat::user

using namespace plat::user;
using plat::IRect;

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    Window* w = Get(hwnd);
    if (!w) return;
    IRect c = ClientRectInWindow(*w);
    IRect r = rect ? IRect{rect->left, rect->top, rect->right, rect->bottom}.Offset(c.left, c.top) : c;
    InvalidateTree(*w, r.Intersect(c), erase != 0);
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = Get(hwnd);
    if (!w) return;
    if (!rect) {
        w->update = {};
        w->erase = false;
        return;
    }
    IRect c = ClientRectInWindow(*w);
    IRect r = IRect{rect->left, rect->top, rect->right, rect->bottom}.Offset(c.left, c.top);
    // Bounds only: a validated rectangle that covers the update region empties it.
    if (r.left <= w->update.left && r.top <= w->update.top && r.right >= w->update.right && r.bottom >= w->update.bottom) {
        w->update = {};
        w->erase = false;
    }
}

void UpdateWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || w->update.Empty() || !IsVisibleOnScreen(*w)) return;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = Get(hwnd))) {
        w->update = {};
        w->erase = false;
        std::vector<HWND> kids = w->children;
        for (HWND k : kids) UpdateWindow(k);
    }
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = Get(hwnd);
    if (!w || !ps) return 0;
    IRect c = ClientRectInWindow(*w);
    IRect upd = w->update;
    bool erase = w->erase;
    bool nonClient = !upd.Empty() && !(upd.left >= c.left && upd.top >= c.top && upd.right <= c.right && upd.bottom <= c.bottom);
    w->update = {};
    w->erase = false;
    // The parent draws over its children's places, so any child painted before it (say by
    // UpdateWindow while the parent still waited for WM_PAINT) paints again after it.
    for (HWND k : w->children)
        if (Window* child = Get(k))
            InvalidateTree(*child, upd.Offset(-c.left - child->rect.left, -c.top - child->rect.top), true);
    if (nonClient && !(w->style & WS_CHILD)) SendMessage(hwnd, WM_NCPAINT, 0, 0);
    HDC hdc = GetDC(hwnd);
    IRect paint = upd.Intersect(c).Offset(-c.left, -c.top);
    plat::gdi::SetWindowDCClip(hdc, paint);
    *ps = {};
    ps->hdc = hdc;
    ps->rcPaint = {static_cast<int16_t>(paint.left), static_cast<int16_t>(paint.top), static_cast<int16_t>(paint.right),
                   static_cast<int16_t>(paint.bottom)};
    ps->fErase = TRUE;
    if (erase && !paint.Empty()) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps) ReleaseDC(hwnd, ps->hdc);
}

HDC GetDC(HWND hwnd) {
    if (hwnd && !Get(hwnd)) return 0;
    return plat::gdi::CreateWindowDC(hwnd, true);
}

HDC GetWindowDC(HWND hwnd) {
    if (!Get(hwnd)) return 0;
    return plat::gdi::CreateWindowDC(hwnd, false);
}

int16_t ReleaseDC(HWND, HDC hdc) {
    if (!plat::gdi::WindowOfDC(hdc) && hdc) {
        // Only window DCs are released here.
        return 0;
    }
    return DeleteDC(hdc) ? 1 : 0;
}
