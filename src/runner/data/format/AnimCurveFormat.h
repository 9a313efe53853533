#pragma once
// The animation curves chunk (ACRV): a u32 format word (ANIMCURVE_FORMAT_VERSION; the loader does
// not read it), then an offset table of curve records (every entry present).
//
// A curve record is an AnimCurveRecord followed by its channelCount channels back to back; a
// channel is an AnimCurveChannelRecord followed by its pointCount AnimCurvePointRecords. Every
// record lies inside the chunk.

#include "runner/data/format/Layout.h"

constexpr uint32_t ANIMCURVE_FORMAT_VERSION = 1;

struct AnimCurveRecord {
    const char* name = nullptr;
    int32_t channelCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit.Skip(4);
        visit(r.channelCount);
    }
};

struct AnimCurveChannelRecord {
    const char* name = nullptr;
    uint32_t type = 0; // 0 linear, 1 smooth, 2 bezier; any other value bakes as linear
    uint32_t iterations = 16;
    int32_t pointCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.type);
        visit(r.iterations);
        visit(r.pointCount);
    }
};

struct AnimCurvePointRecord {
    float posx = 0;
    float value = 0;
    float inX = 0; // the handles, offsets from the point
    float inY = 0;
    float outX = 0;
    float outY = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.posx);
        visit(r.value);
        visit(r.inX);
        visit(r.inY);
        visit(r.outX);
        visit(r.outY);
    }
};
