#pragma once
// The asset kinds: scripts compare with these numbers and the tag database keeps them in its keys.

#include <cstdint>

enum AssetKind : int32_t {
    ASSET_NONE = -1,
    ASSET_OBJECT = 0,
    ASSET_SPRITE = 1,
    ASSET_SOUND = 2,
    ASSET_ROOM = 3,
    ASSET_BACKGROUND = 4, // the background table, for data files before major version 2
    ASSET_PATH = 5,
    ASSET_SCRIPT = 6,
    ASSET_FONT = 7,
    ASSET_TIMELINE = 8,
    ASSET_TILESET = 9, // the same background table, from major version 2
    ASSET_SHADER = 10,
    ASSET_SEQUENCE = 11,
    ASSET_ANIMCURVE = 12,
};

// The tag database's key: kind in the top 8 bits, index in the low 24.
inline uint32_t Asset_Key(int32_t index, int32_t kind)
{
    return uint32_t(kind) << 24 | (uint32_t(index) & 0xFFFFFF);
}
