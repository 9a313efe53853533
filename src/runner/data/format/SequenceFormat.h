#pragma once
// The sequences chunk (SEQN): a u32 format word (SEQUENCE_FORMAT_VERSION; the loader does not
// read it), then an offset table of sequence records (an entry of 0: a sequence with its
// defaults).
//
// Every field is a little-endian 32-bit word; records follow each other inline, in this order,
// with nothing between them:
//
// sequence: SequenceRecord; i32 M and M message keyframes; i32 T and T tracks; i32 E and E
//           event-function entries {i32 event id, text: function name}; i32 K and K moment
//           keyframes.
// track:    TrackRecord; tagCount tags (an i32 kind; TagLink is followed by the linked track's
//           id, other kinds by nothing); curveCount owned-curve entries (a text: a model name;
//           "TWAnimCurve" is followed by an embedded curve, anything else by nothing);
//           subTrackCount tracks; then the keyframe block of its model, if it has one.
// keyframe block: aligned to the next multiple of 4 of the file offset; real and colour blocks
//           a u32 interpolation; i32 K and K keyframes.
// keyframe: KeyframeRecord, then channelCount channel records: an i32 channel, then the words
//           of its kind (below); a real or colour channel whose curve flag is not 0 is followed
//           by its embedded curve.
// embedded curve: EmbeddedCurveRecord, channelCount CurveChannelRecords each followed by its
//           pointCount CurvePointRecords.
//
// Channel words by key kind: graphic i32 sprite; audio i32 sound, i32 emitter, i32 mode; real
// f32 value, u32 curve flag, i32 curve index; colour u32 colour, u32 curve flag, i32 curve
// index; bool u32 (low byte); string text; sequence i32; sprite frames i32 image; instance i32
// object; text: text, u32 wrap (1 only is true), u32 alignment (low byte horizontal, next byte
// vertical, bit 16 SEQUENCE_TEXT_CLIP), i32 font; message i32 n and n texts; moment i32 m and,
// when m > 0, one text.
//
// The sequence's own keyframes keep no length (0), and a frame less than 0.0002 below the
// sequence's length is moved onto it.

#include "runner/data/format/Layout.h"

constexpr uint32_t SEQUENCE_FORMAT_VERSION = 1;

// Owned-curve entries that carry an embedded curve.
constexpr char SEQUENCE_CURVE_MODEL[] = "TWAnimCurve";
// Track models: the name from its third character on (the first two are a prefix nobody
// compares), and the track type it makes.
struct SequenceTrackModel {
    const char* name;
    int32_t type;
};
constexpr SequenceTrackModel kSequenceTrackModels[] = {
    {"RealTrack", 3},          {"GraphicTrack", 1},  {"InstanceTrack", 14}, {"ColourTrack", 4},
    {"SpriteFramesTrack", 13}, {"SequenceTrack", 7}, {"AudioTrack", 2},     {"TextTrack", 17},
    {"GroupTrack", 11},        {"ClipMaskTrack", 8}, {"ClipMask_Mask", 9},  {"ClipMask_Subject", 10},
    {"StringTrack", 6},        {"BoolTrack", 5},
};
// The prefix the packer writes before a model name.
constexpr char SEQUENCE_MODEL_PREFIX[] = "GM";

// Nesting deeper than this (tracks in tracks) refuses the chunk.
constexpr int32_t SEQUENCE_MAX_TRACK_DEPTH = 64;

// The bit of a text key's alignment word that clips its text to its frame.
constexpr uint32_t SEQUENCE_TEXT_CLIP = 0x10000;

// Tag kinds of a track record.
constexpr int32_t SEQUENCE_TAG_LINK = 0;
constexpr int32_t SEQUENCE_TAG_INVISIBLE = 1;
constexpr int32_t SEQUENCE_TAG_DISABLE = 2;

// Event ids of the event-function entries: the sequence member each overrides.
constexpr const char* kSequenceEventIds[] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system",
};

struct SequenceRecord {
    const char* name = nullptr;
    int32_t loopMode = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    float length = 0.0f;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    float volume = 1.0f;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.loopMode);
        visit(r.playbackSpeed);
        visit(r.playbackSpeedType);
        visit(r.length);
        visit(r.xorigin);
        visit(r.yorigin);
        visit(r.volume);
    }
};

struct TrackRecord {
    const char* model = nullptr;
    const char* name = nullptr;
    int32_t subType = 0;
    int32_t traits = 0;
    bool claimsParameter = false;
    int32_t tagCount = 0;
    int32_t curveCount = 0;
    int32_t subTrackCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.model);
        visit(r.name);
        visit(r.subType);
        visit(r.traits);
        visit(r.claimsParameter);
        visit(r.tagCount);
        visit(r.curveCount);
        visit(r.subTrackCount);
    }
};

struct KeyframeRecord {
    float frame = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    int32_t channelCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.frame);
        visit(r.length);
        visit(r.stretch);
        visit(r.disabled);
        visit(r.channelCount);
    }
};

struct EmbeddedCurveRecord {
    int32_t channelCount = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit.Skip(4);
        visit(r.channelCount);
    }
};

struct CurveChannelRecord {
    const char* name = nullptr;
    uint32_t type = 0; // 0 linear, 1 Catmull-Rom, 2 bezier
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

struct CurvePointRecord {
    float posx = 0;
    float value = 0;
    float inX = 0; // the handle toward the previous point, an offset from this one
    float inY = 0;
    float outX = 0; // the handle toward the next point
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
