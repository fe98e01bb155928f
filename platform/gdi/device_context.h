// Device contexts: a current state record with a stack of saved ones, and the resolution
// of a DC to the surface, offset and clip that one drawing call lands on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_gate.h"
#include "platform/win16.h"

namespace plat::gdi {

struct DevicePoint {
    int x = 0, y = 0;
};

// Logical to device coordinates: origins apply in every mode, extents only in
// MM_ANISOTROPIC, with results rounded to the nearest pixel.
struct Mapping {
    int16_t mode = MM_TEXT;
    int windowOrgX = 0, windowOrgY = 0, windowExtX = 1, windowExtY = 1;
    int viewportOrgX = 0, viewportOrgY = 0, viewportExtX = 1, viewportExtY = 1;

    DevicePoint ToDevice(int x, int y) const;
    // The device rectangle between two logical corners, normalised so left <= right.
    IRect ToDevice(int left, int top, int right, int bottom) const;
    bool Scales() const {
        return mode == MM_ANISOTROPIC && (windowExtX != viewportExtX || windowExtY != viewportExtY);
    }
};

struct DcState {
    HBITMAP bitmap = 0;  // memory DCs only
    HBRUSH brush = 0;
    HPEN pen = 0;
    HPALETTE palette = 0;
    bool paletteBackground = false;
    TextState text;
    Mapping mapping;
    int currentX = 0, currentY = 0;  // logical
    std::optional<IRect> clip;       // device coordinates
};

class DeviceContext {
public:
    enum class Kind : uint8_t { Memory, Window };

    DeviceContext(Kind kind, HWND hwnd, bool clientArea);

    Kind kind() const { return kind_; }
    HWND hwnd() const { return hwnd_; }
    bool clientArea() const { return clientArea_; }

    DcState& state() { return state_; }
    const DcState& state() const { return state_; }
    const std::vector<DcState>& saved() const { return saved_; }

    // Returns the new depth (the level a positive RestoreDC names).
    int Save();
    // `level` > 0 restores the state that Save returned it for; < 0 counts back (-1 = last).
    bool Restore(int level);

    // True when the current state or a saved one refers to the handle.
    bool Refers(HGDIOBJ object) const;

private:
    Kind kind_;
    HWND hwnd_;
    bool clientArea_;
    DcState state_;
    std::vector<DcState> saved_;
};

DeviceContext* Dc(HDC hdc);

// Whether any DC other than `except` refers to the object in its current or saved states.
bool ObjectInUse(HGDIOBJ object, HDC except = 0);

// Where one drawing call lands, resolved afresh for every call. Its pixels are had only
// through the gate: Write and WriteAll for pixels about to change, Read for pixels about to
// be read (see pixel_gate.h).
class Canvas {
public:
    HDC hdc = 0;
    DeviceContext* dc = nullptr;
    int originX = 0, originY = 0;  // device (0, 0) on the surface
    IRect clip;                    // surface coordinates, inside the surface

    IRect ToSurface(const IRect& device) const { return device.Offset(originX, originY); }
    // Reports changed pixels to the window layer (window DCs only).
    void Damage(const IRect& surfaceRect) const;
    // Damage of each of `rects`, which do not overlap.
    void DamageAll(const std::vector<IRect>& rects) const;

    // `surfaceRect` is about to be written.
    Surface& Write(const IRect& surfaceRect) const { return PixelGate::Write(*this, surfaceRect); }
    // The surface is about to be written, where is not said.
    Surface& WriteAll() const { return PixelGate::WriteAll(*this); }
    const Surface& Read() const { return PixelGate::Read(*this); }

    IRect Bounds() const { return surface_->Bounds(); }
    bool SameSurface(const Canvas& other) const { return surface_ == other.surface_; }
    bool Memory() const { return dc->kind() == DeviceContext::Kind::Memory; }

private:
    friend class PixelGate;
    friend bool ResolveCanvas(HDC hdc, Canvas& out);
    Surface* surface_ = nullptr;
    BitmapObject* bitmap_ = nullptr;  // memory DCs only
};
// Resolves a DC for one drawing call.
bool ResolveCanvas(HDC hdc, Canvas& out);

// The XRGB pixel of a DC's selected brush and pen; nullopt when they paint nothing.
std::optional<uint32_t> BrushPixel(HBRUSH brush);
struct PenInfo {
    uint32_t pixel = 0;
    int width = 1;
    bool dotted = false;
};
std::optional<PenInfo> PenOf(const DcState& state);

void ResetDeviceContexts();

}  // namespace plat::gdi
