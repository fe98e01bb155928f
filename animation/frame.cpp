// One animation step per timer tick: the pose schedule, then a frame composed off-screen
// row by row through the scratch surface, and the screen brought up to date from the
// back buffer (the changed rectangles up to 50 rows, the whole buffer above).

#include "animation/animation.h"
#include "settings/settings.h"

SAVERCANVAS SaverCanvas;
int16_t tickPhase;

void ResetFrameState() {
    SaverCanvas = {};
    tickPhase = 0;
}

namespace {

constexpr int16_t kFullCopyAbove = 50;

RECT DancerRect(const DANCER& d) {
    const SPRITESHEET& s = SpriteSheet[d.pose & 3];
    return {d.x, d.y, static_cast<int16_t>(d.x + s.frameWidth), static_cast<int16_t>(d.y + s.frameHeight)};
}

DIRTYRECT* Node(NPDIRTYRECT handle) { return static_cast<DIRTYRECT*>(LocalPointer(handle)); }

void ComposeRow(const DANCER& d) {
    const SPRITESHEET& sheet = SpriteSheet[d.pose & 3];
    int16_t w = sheet.frameWidth, h = sheet.frameHeight;
    BitBlt(SaverCanvas.scratchDC, 0, 0, w, h, SaverCanvas.backDC, d.x, d.y, SRCCOPY);
    DrawHeader->bmiHeader.biWidth = static_cast<int16_t>(w);
    DrawHeader->bmiHeader.biHeight = static_cast<int16_t>(2 * h);
    // A sheet that failed to load covers an empty rectangle: nothing of it is drawn.
    if (sheet.bits) {
        const BYTE* pixels = sheet.bits + sizeof(BITMAPINFOHEADER) + 4 * CountDibColors(sheet.bits);
        StretchDIBits(SaverCanvas.scratchDC, 0, 0, w, h, 0, h, w, h, pixels, DrawHeader, DIB_PAL_COLORS, SRCAND);
        StretchDIBits(SaverCanvas.scratchDC, 0, 0, w, h, 0, 0, w, h, pixels, DrawHeader, DIB_PAL_COLORS, SRCPAINT);
    }
    BitBlt(SaverCanvas.backDC, d.x, d.y, w, h, SaverCanvas.scratchDC, 0, 0, SRCCOPY);
}

}  // namespace

void TickAnimation(void) {
    int16_t n = SaverSettings.dancerCount;
    int16_t stride = n < 10 ? 4 : n < 25 ? 3 : n < 40 ? 2 : 1;
    tickPhase = static_cast<int16_t>((tickPhase + 1) % stride);
    if ((n == 1 || n > 10 || tickPhase == 1) && tickPhase < n) {
        for (int16_t k = tickPhase; k < n; k = static_cast<int16_t>(k + stride))
            Dancers[k].pose = static_cast<int16_t>((Dancers[k].pose + 1) % 4);
    }
    RenderFrame();
}

void RenderFrame(void) {
    int16_t n = SaverSettings.dancerCount;
    bool rectangles = n <= kFullCopyAbove;
    if (rectangles) {
        for (int16_t i = 0; i < n; ++i) {
            RECT r = DancerRect(Dancers[i]);
            FillRect(SaverCanvas.backDC, &r, SaverCanvas.backgroundBrush);
            DirtyRectAdd(&SaverCanvas.dirtyRects, &r);
        }
    } else {
        FillRect(SaverCanvas.backDC, &ClientArea.rect, SaverCanvas.backgroundBrush);
    }
    for (int16_t i = 0; i < n; ++i) {
        DANCER& d = Dancers[i];
        MoveDancer(&d, &SpriteSheet[d.pose & 3]);
        if (rectangles) {
            RECT r = DancerRect(d);
            DirtyRectAdd(&SaverCanvas.dirtyRects, &r);
        }
        ComposeRow(d);
    }
    if (rectangles) {
        DirtyRectMerge(&SaverCanvas.dirtyRects);
        for (NPDIRTYRECT h = SaverCanvas.dirtyRects.head; h; h = Node(h)->next) {
            const RECT& r = Node(h)->rect;
            BitBlt(SaverCanvas.windowDC, r.left, r.top, static_cast<int16_t>(r.right - r.left),
                   static_cast<int16_t>(r.bottom - r.top), SaverCanvas.backDC, r.left, r.top, SRCCOPY);
        }
        DirtyRectClear(&SaverCanvas.dirtyRects);
    } else {
        BitBlt(SaverCanvas.windowDC, 0, 0, ClientArea.width, ClientArea.height, SaverCanvas.backDC, 0, 0, SRCCOPY);
    }
}

DIRTYRECT* DirtyRectAdd(DIRTYRECTLIST* list, const RECT* rect) {
    HLOCAL handle = LocalAlloc(LMEM_ZEROINIT, sizeof(DIRTYRECT));
    if (!handle) return nullptr;
    DIRTYRECT* node = Node(handle);
    node->rect = *rect;
    node->next = list->head;
    node->prev = 0;
    list->head = handle;
    if (node->next) Node(node->next)->prev = handle;
    return node;
}

void DirtyRectRemove(DIRTYRECTLIST* list, DIRTYRECT* node) {
    NPDIRTYRECT p = node->prev, n = node->next;
    if (n) Node(n)->prev = p;
    if (p)
        Node(p)->next = n;
    else
        list->head = n;
    LocalFree(LocalHandleOf(node));
}

void DirtyRectClear(DIRTYRECTLIST* list) {
    while (list->head) DirtyRectRemove(list, Node(list->head));
}

namespace {

bool Meet(const DIRTYRECT* a, const DIRTYRECT* b) {
    RECT common;
    return IntersectRect(&common, &a->rect, &b->rect) != 0;
}

// `into` (the earlier node) takes the union of both; `gone` leaves the list.
void MergeInto(DIRTYRECTLIST* list, DIRTYRECT* into, DIRTYRECT* gone) {
    RECT both;
    UnionRect(&both, &into->rect, &gone->rect);
    into->rect = both;
    DirtyRectRemove(list, gone);
}

}  // namespace

// Merges as a scan that starts again from the head after every merge, and skips only the
// pairs such a scan would find apart once more: when a merge stops it at node a, every node
// before a meets no node after it, and only a has changed. So the rescan can merge only a
// node before a with a, the first in order that meets it; failing that, it goes on from a.
// The merges, their order and the list they leave are the same, with far fewer pairs tested
// (rows that overlap little merge often and rescan long lists).
void DirtyRectMerge(DIRTYRECTLIST* list) {
    if (!list || !list->head) return;
    NPDIRTYRECT a = list->head;
    while (a) {
        DIRTYRECT* na = Node(a);
        DIRTYRECT* hit = nullptr;
        for (NPDIRTYRECT b = na->next; b && !hit;) {
            DIRTYRECT* nb = Node(b);
            if (Meet(na, nb))
                hit = nb;
            else
                b = nb->next;
        }
        if (!hit) {
            a = na->next;
            continue;
        }
        MergeInto(list, na, hit);
        // The node that grew may now meet one before it: the first such takes it in.
        for (NPDIRTYRECT grown = a;;) {
            NPDIRTYRECT x = list->head;
            while (x != grown && !Meet(Node(x), Node(grown))) x = Node(x)->next;
            if (x == grown) break;
            MergeInto(list, Node(x), Node(grown));
            grown = a = x;
        }
    }
}
