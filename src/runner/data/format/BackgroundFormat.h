#pragma once
// The backgrounds chunk (BGND): an offset table of tile-set records (an absent entry leaves its
// slot empty). A record is a BackgroundRecord; in files of major version 2 or more a record of
// version 2 or more goes on with a BackgroundTilesRecord and its tile ids, tileCount x
// framesPerTile u32 values. Everything lies inside the chunk.

#include "runner/data/format/Layout.h"

constexpr uint32_t BACKGROUND_RECORD_VERSION = 2;
// Files of this major version or later carry tile sets.
constexpr int32_t BACKGROUND_TILES_MAJOR = 2;

struct BackgroundRecord {
    const char* name = nullptr;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    FileOffset image; // a TPAG entry
    uint32_t version = BACKGROUND_RECORD_VERSION;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.transparent);
        visit(r.smooth);
        visit(r.preload);
        visit(r.image);
        visit(r.version);
    }
};

struct BackgroundTilesRecord {
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    uint64_t frameTime = 0; // microseconds a frame of an animated tile shows

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.tileWidth);
        visit(r.tileHeight);
        visit(r.borderX);
        visit(r.borderY);
        visit(r.columns);
        visit(r.framesPerTile);
        visit(r.tileCount);
        visit.Skip(4);
        visit(r.frameTime);
    }
};
