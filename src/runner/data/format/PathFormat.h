#pragma once
// The paths chunk (PATH): an offset table of path records (0: the slot is empty), slot i being
// path i.
//
// A path record is a PathRecord followed by its points as a counted list of PathPointRecords.

#include "runner/data/format/Layout.h"

struct PathPointRecord {
    float x = 0;
    float y = 0;
    float speed = 100;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.x);
        visit(r.y);
        visit(r.speed);
    }
};

struct PathRecord {
    const char* name = nullptr;
    uint32_t kind = 0; // 1 smooth; any other value straight
    bool closed = false;
    uint32_t precision = 4; // as stored; nothing clamps it at load

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.kind);
        visit(r.closed);
        visit(r.precision);
    }
};
