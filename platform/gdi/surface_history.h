// What changed in a surface since it was last filled whole with one colour, and since it
// was last copied whole to another surface. With that, refilling the whole surface with
// the same colour touches only what was drawn since, and copying it whole again copies
// only what changed (a frame that refills and recopies its back buffer every tick).
// Changes are kept as 32 x 8 tiles: extra pixels inside a tile are ones that did not
// change, so filling or copying them again changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"
#include "platform/gdi/tile_map.h"

namespace plat::gdi::history {

// The tiles changes are kept in: every rectangle PlanCopyAll gives is made of them.
constexpr int kTileW = TileMap::kTileW, kTileH = TileMap::kTileH;

// `r` of the surface (clipped to it) is about to change, by any drawing.
void Changed(const Surface* surface, const IRect& r);
// The surface is about to change where nobody said.
void ChangedAll(const Surface* surface);

// The whole surface is to be filled with `pixel`: `filled` becomes the map of the tiles that
// need it (what it held is lost), which the caller fills before anything else reads or
// writes the surface. Tiles, not rectangles: the fill is deferred as tiles.
void PlanFillAll(Surface& surface, uint32_t pixel, TileMap& filled);
// All of `src` is to be copied to `dst` at (0, 0) (`dst` at least as large): `copied`
// receives the rectangles that need it, which the caller copies before anything else reads
// or writes either surface.
void PlanCopyAll(Surface& dst, const Surface& src, std::vector<IRect>& copied);

// The surface is new or gone: nothing is known of it.
void Forget(const Surface* surface);
void Reset();

}  // namespace plat::gdi::history
