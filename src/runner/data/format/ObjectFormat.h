#pragma once
// The objects chunk (OBJT): an offset table of object records.
//
// An object record is an ObjectRecord; from data version 6 on an ObjectPhysicsRecord and its
// pointCount PhysicsPointRecords follow. Then the events: an i32 count of event types and that
// many offsets of event lists, one list per type; a list is an i32 count and the offsets of its
// event records; an event record is an i32 subtype and the event's body (EventFormat.h).

#include "runner/data/format/Layout.h"

// The event types an object record lists (the packer writes one list per type).
constexpr int32_t OBJECT_EVENT_TYPE_COUNT = 15;

// The data versions from which an object record carries its physics block, and that block its
// friction, awake and kinematic fields.
constexpr uint8_t OBJECT_PHYSICS_VERSION = 6;
constexpr uint8_t OBJECT_FULL_PHYSICS_VERSION = 9;

// A sprite index with bit 31 set and bits 28 to 30 clear carries a marker in bit 31.
constexpr uint32_t OBJECT_SPRITE_MARKER = 0x80000000u;
constexpr uint32_t OBJECT_SPRITE_MARKER_CLEAR_BITS = 0x70000000u;

struct ObjectRecord {
    const char* name = nullptr;
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.sprite);
        visit(r.visible);
        visit(r.managed);
        visit(r.solid);
        visit(r.depth);
        visit(r.persistent);
        visit(r.parent);
        visit(r.mask);
    }
};

constexpr size_t OBJECT_RECORD_SIZE = Layout_Size<ObjectRecord>();
static_assert(OBJECT_RECORD_SIZE == 36);

// The defaults are what a data version without the later fields gives.
struct ObjectPhysicsRecord {
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    int32_t group = 0;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    int32_t pointCount = 0;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit, uint8_t dataVersion)
    {
        visit(r.usesPhysics);
        visit(r.sensor);
        visit(r.shape);
        visit(r.density);
        visit(r.restitution);
        visit(r.group);
        visit(r.linearDamping);
        visit(r.angularDamping);
        visit(r.pointCount);
        if (dataVersion < OBJECT_FULL_PHYSICS_VERSION) return;
        visit(r.friction);
        visit(r.awake);
        visit(r.kinematic);
    }
};

struct PhysicsPointRecord {
    float x = 0.0f;
    float y = 0.0f;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.x);
        visit(r.y);
    }
};

// An event record's subtype, before the event's body.
struct ObjectEventRecord {
    int32_t subtype = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.subtype);
    }
};
