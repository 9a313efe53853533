#pragma once
// CSequenceBaseClass: the base of the collected objects of sequences and animation curves, with
// their change stamps; the sequences extend it with their own kinds.
//
// Invariants:
// - One process-wide version counter (64 bits: a long run of sequences never wraps it); every
//   change takes the next value (MarkChanged), so a stamp taken from the counter is older than
//   every change made after it. A new object counts as changed when it is made.
// - An object's version is its own last change, or the newest of its children's once
//   RefreshFromChildren has looked at them; the refresh stamp says when that last happened.
// - Children are held by raw pointer: storing one goes through the write barrier, and the
//   derived class's Mark queues them.

#include <cstdint>

#include "core/SelfDeletingObject.h"

// Object kinds of the sequence family: argument checks, setters and loaders tell the classes
// apart by them.
constexpr int32_t OBJECT_KIND_SEQUENCE = 8;
constexpr int32_t OBJECT_KIND_SEQUENCE_INSTANCE = 9;
constexpr int32_t OBJECT_KIND_SEQUENCE_TRACK = 10;
constexpr int32_t OBJECT_KIND_ANIMCURVE = 11;
constexpr int32_t OBJECT_KIND_ANIMCURVE_CHANNEL = 12;
constexpr int32_t OBJECT_KIND_ANIMCURVE_POINT = 13;
constexpr int32_t OBJECT_KIND_KEYFRAME_STORE = 14;
constexpr int32_t OBJECT_KIND_KEYFRAME = 15;
constexpr int32_t OBJECT_KIND_KEY_DATA = 16;
constexpr int32_t OBJECT_KIND_EVAL_NODE = 18;

class CSequenceBaseClass : public SelfDeletingObject {
public:
    // Registered in the object table, born in the collector's allocation generation.
    explicit CSequenceBaseClass(int32_t objectKind);

    void Free(bool keepSmallMap) override;

    // Brings the view of the children up to date once per counter value, then tells whether
    // stamp is older than this object's version.
    virtual bool HasChangedSince(int64_t stamp);
    // This object changed: its version takes the counter's next value.
    virtual void MarkChanged();

    int64_t m_version = 0;
    int64_t m_refresh = -1;

protected:
    // Raises the version to the newest of the children's; nothing for an object without any.
    virtual void RefreshFromChildren() {}
};

// The counter's current value: nothing changed since a stamp that is not older than it.
int64_t Sequence_VersionCounter();
