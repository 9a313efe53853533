#pragma once
// RollbackStateReader: a state of RollbackStateWriter read back, into the room's live instances
// (RollbackState_Restore), into new instances outside the room, or as one value on its own.
//
// Every buffer is untrusted (a player's preferences arrive from the network): nothing is read
// past its end (such a read gives 0 and stops the record), every count is held against the
// bytes left before anything is made for it, and values nested deeper than
// ROLLBACK_MAX_DEPTH read as undefined with "Invalid RValue in deserialisation.".
//
// Errors are kept in the reader's list in the order met, for the caller to raise; reading goes
// on after each as far as the bytes allow.
//
// A member read back over a live one writes into the slot the member already has. Where the state
// holds a new array and the slot held an array nothing else holds (one count, no weak references,
// no flags), that array takes the new one's elements in place of a new array (each at most once a
// restore, so two members read as two arrays stay two): no holder can tell the difference. Structs
// are always new, since nothing says whether some other value still holds the old one.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RValue.h"
#include "rollback/RollbackRefTable.h"

class Buffer_Standard;
class CInstance;
class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;

constexpr int32_t ROLLBACK_MAX_DEPTH = 256;

class RollbackStateReader {
public:
    // Position i of the mapping holds the id of record i; empty: mapping off.
    explicit RollbackStateReader(std::vector<int32_t> mapping = {});

    // Always true; with rebindObject the instance is bound to the record's object.
    bool ReadInstance(Buffer_Standard& buffer, CInstance* instance, bool rebindObject);
    // False when the bytes ran out or a nested element or member failed.
    bool ReadValue(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot,
                   int32_t depth = 0);
    // previous: what the slot held before (released here, or taken over by a new array read in its
    // place); null for a slot that held nothing.
    bool ReadValue(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot, int32_t depth,
                   RValue* previous);
    bool ReadObject(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot, int32_t depth);
    // True when the value is complete (known, self or refused); false when a body follows.
    bool ReadReference(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot,
                       int32_t objectKind, int32_t depth, RValue* previous);
    // *id receives the member's variable id (-1 for a key this process does not know).
    bool ReadVariable(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object, int32_t depth,
                      int32_t* id = nullptr);
    void CreateObjectOfKind(int32_t objectKind, PTObjectBase* container, RValue* slot);
    bool ReadAnimCurveBody(Buffer_Standard& buffer, CAnimCurve* curve);
    bool ReadAnimCurveChannel(Buffer_Standard& buffer, CAnimCurveChannel* channel);
    bool ReadCurvePoint(Buffer_Standard& buffer, CCurvePoint* point);
    void ResolvePendingInstances();

    // True once a read ran past the end of the buffer.
    bool Exhausted() const { return m_exhausted; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    void Raise(const char* format, ...) __attribute__((format(printf, 2, 3)));

    template <class T>
    T Get(Buffer_Standard& buffer);

private:
    // count items of at least minBytes each fit in what is left; otherwise the record stops.
    bool Fits(Buffer_Standard& buffer, int64_t count, int64_t minBytes);
    // The slot takes over the array previous held when that can stand for a new array (see above);
    // false, with previous left alone, when it cannot.
    bool TakeOver(int32_t objectKind, RValue* previous, PTObjectBase* container, RValue* slot);
    // A real or bool, the commonest values, read at once over what the slot held (released);
    // false, with nothing read, for a value of another kind or one the bytes do not hold whole.
    bool ReadNumber(Buffer_Standard& buffer, RValue* slot, int32_t depth);
    // A string's text read where it lies in the buffer; a slot that held the same text keeps its
    // holder (previous, released otherwise). False, with nothing read or released, where the
    // buffer's own string read must do it (no terminator before the end, an aligned or wrapping
    // buffer).
    bool ReadText(Buffer_Standard& buffer, RValue* slot, uint32_t kindWord, RValue* previous);
    // A state's key met: its variable id (RollbackMember_Id) and where its member was found last.
    struct KnownKey {
        int32_t key = 0;
        int32_t id = -1;
        uint32_t hint = 0;
    };
    KnownKey& Known(int32_t key);

    struct PendingInstance {
        RValue* slot;
        int32_t id;
        int32_t objectIndex;
    };
    std::vector<int32_t> m_mapping;
    // The objects read so far by RefID: a writer numbers them from 0 and each takes bytes of the
    // state, so an id below the buffer's size indexes the vector; any other (malformed input)
    // goes to the map.
    void NoteRef(const Buffer_Standard& buffer, int32_t refId, PTObjectBase* object);
    PTObjectBase* FoundRef(int32_t refId) const;
    std::vector<PTObjectBase*> m_refs;
    std::unordered_map<int32_t, PTObjectBase*> m_outlyingRefs;
    std::vector<PendingInstance> m_pending;
    std::vector<std::string> m_errors;
    bool m_exhausted = false;
    // The arrays taken over so far.
    RollbackRefTable m_taken;
    // The keys met, by their hash's top bits; a key of 0 stands for an empty entry.
    static constexpr size_t kKnownKeys = 256;
    KnownKey m_knownKeys[kKnownKeys];
};

// The room back in the state: managed instances the id list does not hold are destroyed (clean-up
// event only) unless pending destruction no later than the current rollback frame, the records
// read into the live instances or into instances made again, then the pending references filled.
// The buffer's cursor stands on the state's s32 count. idList is the id list's bytes. Always true.
bool RollbackState_Restore(Buffer_Standard& buffer, const uint8_t* idList, size_t idListBytes,
                           std::vector<std::string>* errors = nullptr);

// A saved id with no live instance: a new instance of that id read from the next record, put in
// the room by depth, in the id index and on a layer.
CInstance* RollbackState_ResurrectInstance(int32_t id, Buffer_Standard& buffer, RollbackStateReader& reader);

// s32 N at the cursor and N records into new instances outside the room (id 0), appended to out;
// the caller deletes them. References to other instances stay unresolved. Always true.
bool RollbackState_ReadDetachedInstances(Buffer_Standard& buffer, std::vector<CInstance*>* out,
                                         std::vector<std::string>* errors = nullptr);

// The variables of instances that hold references to instances outside the known ones: one
// warning on the debug console for each such reference.
class RollbackRefCheck {
public:
    explicit RollbackRefCheck(const std::vector<CInstance*>& known);
    void CheckInstance(CInstance* instance);
    void CheckVariables(PTObjectBase* object);
    void CheckValue(int32_t variableId, const RValue& value);
    bool IsVisited(const PTObjectBase* object) const;

private:
    std::unordered_map<int32_t, bool> m_ids;
    std::unordered_map<const PTObjectBase*, bool> m_visited;
    const PTObjectBase* m_checking = nullptr;
};
