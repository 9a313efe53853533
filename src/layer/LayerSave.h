#pragma once
// A room's layers in a saved game: the layer count and one block per layer (its header, then
// its backgrounds, tilemaps, sprites and tiles; instances come back to their layers with their
// own records, other element kinds are not saved).

#include <cstdint>

class CRoom;
class IBuffer;

// The fewest bytes a saved layer block takes (its header and four element counts).
constexpr int32_t kSavedLayerBlockBytes = 65;

// The layer count and every layer's block, as the room's saved state holds them.
void Room_SerialiseLayers(CRoom* room, IBuffer& buffer);
// One layer block into the room being rebuilt. A count or tilemap size that the bytes left cannot
// hold marks the read failed before anything is made of it; the loader then drops the rebuilt
// rooms whole. A restored layer raises the layer id floor, as the game data's do.
void Room_RestoreLayers(CRoom* room, IBuffer& buffer, bool isCurrentRoom);
