#pragma once
// The rooms chunk (ROOM): an offset table of room records.
//
// A room record is a RoomHeaderRecord and a RoomLayerListsRecord. Its four lists are offset
// tables of entries: RoomBackgroundRecord and RoomViewRecord (one per slot),
// RoomInstanceRecord and RoomTileRecord.

#include "runner/data/format/Layout.h"

// The background and view lists have one entry per slot; entries past the last slot are none.
constexpr int32_t ROOM_SLOT_COUNT = 8;

// The flags word: three bits, and the record level in the upper 16 bits (a signed 16-bit
// value; layer records from level 2, sequence records from level 3).
constexpr uint32_t ROOM_FLAG_VIEWS_ENABLED = 0x1;
constexpr uint32_t ROOM_FLAG_CLEAR_WINDOW_BEFORE_VIEWS = 0x2;
constexpr uint32_t ROOM_FLAG_KEEP_DISPLAY_BUFFER = 0x4; // the display buffer is not cleared
constexpr int ROOM_FLAG_LEVEL_SHIFT = 16;

// The format version from which the record's physics settings are read.
constexpr uint8_t ROOM_PHYSICS_FORMAT = 6;

struct RoomHeaderRecord {
    const char* name = nullptr;
    const char* caption = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t speed = 0;
    bool persistent = false;
    uint32_t backgroundColour = 0;
    bool showBackgroundColour = false;
    int32_t creationCode = -1; // a code index
    uint32_t flags = 0;
    FileOffset backgrounds;
    FileOffset views;
    FileOffset instances;
    FileOffset tiles;
    bool physicsWorld = false;
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    float pixelsToMetres = 0.0f;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.caption);
        visit(r.width);
        visit(r.height);
        visit(r.speed);
        visit(r.persistent);
        visit(r.backgroundColour);
        visit(r.showBackgroundColour);
        visit(r.creationCode);
        visit(r.flags);
        visit(r.backgrounds);
        visit(r.views);
        visit(r.instances);
        visit(r.tiles);
        visit(r.physicsWorld);
        visit.Skip(16);
        visit(r.gravityX);
        visit(r.gravityY);
        visit(r.pixelsToMetres);
    }
};

constexpr size_t ROOM_HEADER_SIZE = Layout_Size<RoomHeaderRecord>();
static_assert(ROOM_HEADER_SIZE == 88);

// After the header; read by the record's level (layers are not read yet).
struct RoomLayerListsRecord {
    FileOffset layers;
    FileOffset sequences;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.layers);
        visit(r.sequences);
    }
};

constexpr size_t ROOM_RECORD_SIZE = ROOM_HEADER_SIZE + Layout_Size<RoomLayerListsRecord>();

// The defaults are an unused slot's.
struct RoomBackgroundRecord {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0;
    int32_t y = 0;
    bool tileHorizontally = true;
    bool tileVertically = true;
    int32_t hspeed = 0;
    int32_t vspeed = 0;
    bool stretch = false;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.visible);
        visit(r.foreground);
        visit(r.index);
        visit(r.x);
        visit(r.y);
        visit(r.tileHorizontally);
        visit(r.tileVertically);
        visit(r.hspeed);
        visit(r.vspeed);
        visit(r.stretch);
    }
};

// The defaults are an unused slot's.
struct RoomViewRecord {
    bool visible = false;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t viewWidth = 640;
    int32_t viewHeight = 480;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portWidth = 640;
    int32_t portHeight = 480;
    int32_t hborder = 32;
    int32_t vborder = 32;
    int32_t hspeed = -1;
    int32_t vspeed = -1;
    int32_t objectToFollow = -1;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.visible);
        visit(r.viewX);
        visit(r.viewY);
        visit(r.viewWidth);
        visit(r.viewHeight);
        visit(r.portX);
        visit(r.portY);
        visit(r.portWidth);
        visit(r.portHeight);
        visit(r.hborder);
        visit(r.vborder);
        visit(r.hspeed);
        visit(r.vspeed);
        visit(r.objectToFollow);
    }
};

// One instance entry. In the file the two code fields are code indices; the runner keeps the
// entries it read with slots of its room code table there instead.
struct RoomInstanceRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = -1; // negative: no instance is made
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF; // blend in the low 24 bits, alpha in the top byte
    float rotation = 0.0f;
    int32_t preCreateCode = -1;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.x);
        visit(r.y);
        visit(r.objectIndex);
        visit(r.id);
        visit(r.creationCode);
        visit(r.xscale);
        visit(r.yscale);
        visit(r.imageSpeed);
        visit(r.imageIndex);
        visit(r.colour);
        visit(r.rotation);
        visit(r.preCreateCode);
    }
};

// One legacy tile entry.
struct RoomTileRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = -1;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // blend in the low 24 bits, alpha in the top byte

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.x);
        visit(r.y);
        visit(r.background);
        visit(r.sourceLeft);
        visit(r.sourceTop);
        visit(r.width);
        visit(r.height);
        visit(r.depth);
        visit(r.id);
        visit(r.xscale);
        visit(r.yscale);
        visit(r.colour);
    }
};

static_assert(Layout_Size<RoomBackgroundRecord>() == 40 && Layout_Size<RoomViewRecord>() == 56);
static_assert(Layout_Size<RoomInstanceRecord>() == 48 && Layout_Size<RoomTileRecord>() == 48);
