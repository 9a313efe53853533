#include "rollback/RollbackStateReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Array.h"
#include "core/Console.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/MemoryManager.h"
#include "core/ObjectTable.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "layer/Layer.h"
#include "layer/LayerInstances.h"
#include "lib/AnimCurve.h"
#include "lib/Buffer.h"
#include "lib/TypeBuiltins.h"
#include "rollback/RollbackMemberKeys.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/Object.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/SpatialIndex.h"
#include "runner/world/Room.h"

namespace {

// A restored instance's box and place came from the record: the spatial index is told, as any
// move tells it.
void TouchRestored(CInstance* instance)
{
    instance->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    SpatialIndex_Touch(instance);
}

constexpr int64_t kInstanceReferenceTag = 0x7FF8000000000000;

// The ids of a state's id list, each with a live instance (null until one is found).
class SavedIds {
public:
    explicit SavedIds(const std::vector<int32_t>& ids)
    {
        size_t capacity = 16;
        while (capacity < ids.size() * 2) capacity *= 2;
        m_entries.assign(capacity, Entry{});
        m_mask = capacity - 1;
        for (int32_t id : ids) {
            Entry& entry = Slot(id);
            entry.used = true;
            entry.id = id;
        }
    }
    // The live instance's place for a saved id; null for an id the list does not hold.
    CInstance** Find(int32_t id)
    {
        Entry& entry = Slot(id);
        return entry.used ? &entry.instance : nullptr;
    }

private:
    struct Entry {
        int32_t id = 0;
        bool used = false;
        CInstance* instance = nullptr;
    };
    // The entry of id, or the empty one where it would go.
    Entry& Slot(int32_t id)
    {
        for (size_t at = (uint32_t(id) * 0x9E3779B1u) & m_mask;; at = (at + 1) & m_mask)
            if (!m_entries[at].used || m_entries[at].id == id) return m_entries[at];
    }

    std::vector<Entry> m_entries;
    size_t m_mask = 0;
};
// The fewest bytes each item can take, so that a count can be held against the bytes left.
constexpr int64_t kMinValue = 4;              // a kind word
constexpr int64_t kMinMember = 4 + kMinValue; // id and value
constexpr int64_t kMinPoint = 6 * 4;
constexpr int64_t kMinChannel = 1 + 4 * 3;
constexpr int64_t kMinRecord = 198 + 4;

void SetUndefined(RValue* slot)
{
    slot->SetRawPayload(0);
    slot->kind = VALUE_UNDEFINED;
}

// Whether a value of this kind word holds nothing the collector follows: then its member is
// read without the holder on the collector's parent stack.
bool HoldsNoObject(uint32_t kindWord)
{
    constexpr uint32_t kPlain = (1u << VALUE_REAL) | (1u << VALUE_BOOL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) |
                                (1u << VALUE_UNDEFINED) | (1u << VALUE_NULL) | (1u << VALUE_REF);
    const uint32_t kind = kindWord & KIND_MASK;
    return kind < 32 && ((kPlain >> kind) & 1) != 0;
}

// What a slot held, let go (no longer wanted, or never taken over).
void Release(RValue* previous)
{
    if (!previous) return;
    RValue_Free(previous);
    RValue_MakeUnset(previous);
}

// The class name of the structs a restore makes.
constexpr const char* kRestoredStructClass = "___struct___";

// An array only the slot holds, as a new one would be but for its elements.
bool IsLoneArray(const RefDynamicArrayOfRValue* array)
{
    return array && array->m_refCount == 1 && array->m_arrayFlags == 0 && array->m_weakRefCount == 0;
}

// The array's length set to length: the elements past it let go (and the block with them when none
// is left), or zeros added. False when the growth raised (and returned, errors suppressed).
bool SetLength(RefDynamicArrayOfRValue* array, int32_t length)
{
    if (length >= array->m_length) return Array_Grow(array, length);
    for (int32_t i = length; i < array->m_length; ++i) RValue_Free(&array->m_items[i]);
    array->m_length = length;
    if (length == 0) {
        MemoryManager::Free(array->m_items);
        array->m_items = nullptr;
    }
    return true;
}

} // namespace

RollbackStateReader::RollbackStateReader(std::vector<int32_t> mapping) : m_mapping(std::move(mapping))
{}

void RollbackStateReader::Raise(const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    m_errors.emplace_back(message);
}

template <class T>
T RollbackStateReader::Get(Buffer_Standard& buffer)
{
    T value{};
    if (m_exhausted || buffer.m_cursor < 0 || int64_t(buffer.m_size) - buffer.m_cursor < int64_t(sizeof value)) {
        m_exhausted = true;
        return T{};
    }
    // Within the bytes left the field is copied in place, as ReadBytes would, without its per-call
    // checks.
    std::memcpy(&value, buffer.m_data + buffer.m_cursor, sizeof value);
    buffer.m_cursor += int32_t(sizeof value);
    return value;
}

bool RollbackStateReader::Fits(Buffer_Standard& buffer, int64_t count, int64_t minBytes)
{
    if (m_exhausted) return false;
    // BytesLeft's count, without its call.
    const int64_t left = std::max<int64_t>(int64_t(buffer.m_size) - buffer.m_cursor, 0);
    if (count < 0 || count > left / minBytes) {
        m_exhausted = true;
        return false;
    }
    return true;
}

namespace {

// The record's fields from the flags to the path flag (188 bytes), each taken by take(zero of
// its type); false when the flags and object ran out.
template <class Take>
bool ReadFixedFields(CInstance& in, bool rebindObject, Take&& take, const bool& exhausted, int32_t* hasPath)
{
    const uint32_t flags = take(uint32_t{});
    const int32_t objectIndex = take(int32_t{});
    if (exhausted) return false;
    // What says which lists and indexes hold the instance stays the live instance's.
    constexpr uint32_t kMembership = INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX;
    in.m_instanceFlags = (flags & ~kMembership) | (in.m_instanceFlags & kMembership);
    if (rebindObject && Object_Exists(objectIndex))
        in.SetObjectIndex(objectIndex, (in.m_instanceFlags & INSTANCE_DEACTIVATED) == 0);
    in.m_spriteIndex = take(int32_t{});
    float* const floats[] = {&in.m_sequenceHead, &in.m_sequenceHeadPrevious, &in.m_sequenceSpeed,
                             &in.m_imageIndex,   &in.m_imageSpeed,           &in.m_imageXScale,
                             &in.m_imageYScale,  &in.m_imageAngle,           &in.m_imageAlpha};
    for (float* field : floats) *field = take(float{});
    in.m_imageBlend = take(uint32_t{});
    in.m_maskIndex = take(int32_t{});
    float* const motion[] = {&in.m_depth,    &in.m_sortDepth,        &in.m_x,         &in.m_y,         &in.m_xstart,
                             &in.m_ystart,   &in.m_xprevious,        &in.m_yprevious, &in.m_direction, &in.m_speed,
                             &in.m_friction, &in.m_gravityDirection, &in.m_gravity,   &in.m_hspeed,    &in.m_vspeed,
                             &in.m_bbox[0],  &in.m_bbox[2],          &in.m_bbox[1],   &in.m_bbox[3]};
    for (float* field : motion) *field = take(float{});
    in.SetFlag(INSTANCE_PERSISTENT, take(int32_t{}) != 0);
    for (int32_t& alarm : in.m_alarm) alarm = take(int32_t{});
    *hasPath = take(int32_t{});
    return true;
}

constexpr int64_t kFixedFieldBytes = 4 * (3 + 9 + 2 + 19 + 1 + 12 + 1);

} // namespace

bool RollbackStateReader::ReadInstance(Buffer_Standard& buffer, CInstance* instance, bool rebindObject)
{
    CInstance& in = *instance;
    int32_t hasPath = 0;
    if (!m_exhausted && buffer.m_cursor >= 0 && int64_t(buffer.m_size) - buffer.m_cursor >= kFixedFieldBytes) {
        // The fields are there: read without a check each.
        const uint8_t* at = buffer.m_data + buffer.m_cursor;
        const auto take = [&at](auto zero) {
            decltype(zero) value;
            std::memcpy(&value, at, sizeof value);
            at += sizeof value;
            return value;
        };
        ReadFixedFields(in, rebindObject, take, m_exhausted, &hasPath);
        buffer.m_cursor = int32_t(at - buffer.m_data);
    } else if (!ReadFixedFields(
                   in, rebindObject, [&](auto zero) { return Get<decltype(zero)>(buffer); }, m_exhausted, &hasPath)) {
        return true;
    }
    if (hasPath == 1 && !m_exhausted) {
        PathAndTimeline& path = in.PathRecord();
        path.pathIndex = Get<int32_t>(buffer);
        in.SetPathPosition(Get<float>(buffer));
        in.SetPathPositionPrevious(Get<float>(buffer));
        path.pathSpeed = Get<float>(buffer);
        path.pathScale = Get<float>(buffer);
        path.pathOrientation = Get<float>(buffer);
        path.pathEndAction = Get<int32_t>(buffer);
        path.pathXOrigin = Get<float>(buffer);
        path.pathYOrigin = Get<float>(buffer);
        path.timelineIndex = Get<int32_t>(buffer);
        path.timelinePrevious = Get<float>(buffer);
        path.timelinePosition = Get<float>(buffer);
        path.timelineSpeed = Get<float>(buffer);
    }
    in.m_layer = Get<int32_t>(buffer);
    in.m_mouseOver = uint16_t(Get<int16_t>(buffer));
    in.m_lastFrameCount = Get<float>(buffer);
    const int32_t members = Get<int32_t>(buffer);
    if (!Fits(buffer, members, kMinMember)) return true;
    for (int32_t i = 0; i < members; ++i)
        if (!ReadVariable(buffer, instance, instance, 0)) break;
    return true;
}

RollbackStateReader::KnownKey& RollbackStateReader::Known(int32_t key)
{
    // Open addressing over a few steps; a key that finds them all taken displaces the first.
    constexpr uint32_t kSteps = 8;
    const uint32_t home = uint32_t(key) * 0x9E3779B1u >> 24;
    for (uint32_t step = 0; step < kSteps && key != 0; ++step) {
        KnownKey& known = m_knownKeys[(home + step) % kKnownKeys];
        if (known.key == key) return known;
        if (known.key == 0) return known = KnownKey{key, RollbackMember_Id(key)};
    }
    KnownKey& displaced = m_knownKeys[home];
    return displaced = KnownKey{key, RollbackMember_Id(key)};
}

bool RollbackStateReader::ReadVariable(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object, int32_t depth,
                                       int32_t* readId)
{
    const int32_t key = Get<int32_t>(buffer);
    if (readId) *readId = -1;
    if (m_exhausted) return false;
    KnownKey& known = Known(key);
    const int32_t id = known.id;
    if (readId) *readId = id;
    if (id < 0) {
        // A name this process never met (another peer's preferences): the value is read past.
        Raise("Unknown member key %d in rollback data.", int(key));
        RValue dropped;
        SetUndefined(&dropped);
        PushGCParent(object);
        const bool ok = ReadValue(buffer, self, object, &dropped, depth);
        PopGCParent(1);
        RValue_Free(&dropped);
        return ok;
    }
    RValue* slot = nullptr;
    if (object->m_slots && id < object->m_slotCount) {
        slot = &object->m_slots[id];
    } else if (VariableMap* map = object->m_variables) {
        // Objects of one kind lay their members out alike: where the key's member was found last
        // is where to look first.
        slot = VariableMap_FindAtHint(map, id, known.hint);
        if (!slot)
            if (RValue** field = VariableMap_Find(map, id)) {
                slot = *field;
                known.hint = VariableMap_HintOf(map, field);
            }
    }
    if (!slot) slot = object->FindOrCreateVariable(id);
    if (ReadNumber(buffer, slot, depth)) return true;
    RValue previous = *slot;
    SetUndefined(slot);
    uint32_t kindWord = VALUE_OBJECT;
    if (buffer.m_cursor >= 0 && int64_t(buffer.m_size) - buffer.m_cursor >= 4)
        std::memcpy(&kindWord, buffer.m_data + buffer.m_cursor, 4);
    const bool parent = !HoldsNoObject(kindWord);
    if (parent) PushGCParent(object);
    const bool ok = ReadValue(buffer, self, object, slot, depth, &previous);
    if (parent) PopGCParent(1);
    Release(&previous);
    return ok;
}

bool RollbackStateReader::ReadNumber(Buffer_Standard& buffer, RValue* slot, int32_t depth)
{
    if (m_exhausted || depth > ROLLBACK_MAX_DEPTH || buffer.m_cursor < 0 ||
        int64_t(buffer.m_size) - buffer.m_cursor < 12)
        return false;
    const uint8_t* at = buffer.m_data + buffer.m_cursor;
    uint32_t kindWord;
    std::memcpy(&kindWord, at, 4);
    const uint32_t kind = kindWord & KIND_MASK;
    if (kind != VALUE_REAL && kind != VALUE_BOOL) return false;
    RValue_Free(slot);
    std::memcpy(&slot->val, at + 4, 8);
    slot->flags = 0;
    slot->kind = kindWord;
    buffer.m_cursor += 12;
    return true;
}

bool RollbackStateReader::ReadValue(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot,
                                    int32_t depth)
{
    return ReadValue(buffer, self, container, slot, depth, nullptr);
}

bool RollbackStateReader::ReadValue(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot,
                                    int32_t depth, RValue* previous)
{
    slot->SetRawPayload(0);
    slot->flags = 0;
    const uint32_t kindWord = Get<uint32_t>(buffer);
    if (m_exhausted) {
        SetUndefined(slot);
        return false;
    }
    if (depth > ROLLBACK_MAX_DEPTH) {
        Raise("Invalid RValue in deserialisation.");
        SetUndefined(slot);
        m_exhausted = true; // the rest of this value cannot be skipped without reading it
        return false;
    }
    if ((kindWord & KIND_MASK) == VALUE_STRING && ReadText(buffer, slot, kindWord, previous)) return true;
    // Only a new array can take over what the slot held.
    if ((kindWord & KIND_MASK) != VALUE_ARRAY) Release(previous);
    slot->kind = kindWord;
    switch (kindWord & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        slot->val = Get<double>(buffer);
        break;
    case VALUE_STRING: {
        char* text = buffer.ReadString();
        if (!text) {
            m_exhausted = true;
            SetUndefined(slot);
            return false;
        }
        slot->kind = VALUE_UNDEFINED;
        RValue_SetString(slot, text);
        slot->kind = (slot->kind & KIND_MASK) | (kindWord & ~KIND_MASK);
        MemoryManager::Free(text);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
        slot->SetRawPayload(int64_t(Get<uint64_t>(buffer)));
        break;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        break;
    case VALUE_INT32:
        slot->SetRawPayload(int64_t(uint32_t(Get<int32_t>(buffer))));
        break;
    case VALUE_OBJECT:
        return ReadObject(buffer, self, container, slot, depth);
    case VALUE_ARRAY: {
        if (ReadReference(buffer, self, container, slot, OBJECT_KIND_ARRAY, depth, previous)) return !m_exhausted;
        RefDynamicArrayOfRValue* array = slot->Kind() == VALUE_ARRAY ? slot->pArray : nullptr;
        const int32_t length = Get<int32_t>(buffer);
        if (!array || !Fits(buffer, length, kMinValue)) return false;
        // A taken-over array's elements are read over its old ones, which they may take over in
        // turn; a new one's are zeros.
        if (!SetLength(array, length)) return false;
        for (int32_t i = 0; i < length; ++i) {
            if (ReadNumber(buffer, &array->m_items[i], depth + 1)) continue;
            RValue element = array->m_items[i];
            SetUndefined(&array->m_items[i]);
            const bool ok = ReadValue(buffer, self, array, &array->m_items[i], depth + 1, &element);
            Release(&element);
            if (!ok) return false;
        }
        break;
    }
    case VALUE_REF: {
        int32_t n = Get<int32_t>(buffer);
        if (!m_mapping.empty()) {
            if (n >= 0 && n < int32_t(m_mapping.size()))
                n = m_mapping[size_t(n)];
            else
                Raise("Instance mapping is enabled but we tried to deserialise an out of range index. %d is not in "
                      "[0, %d].",
                      n, int32_t(m_mapping.size()));
        }
        slot->SetRawPayload(int64_t(n) | kInstanceReferenceTag);
        break;
    }
    default:
        Raise("Invalid RValue in deserialisation.");
        SetUndefined(slot);
        return true;
    }
    return !m_exhausted;
}

bool RollbackStateReader::ReadText(Buffer_Standard& buffer, RValue* slot, uint32_t kindWord, RValue* previous)
{
    // Only a text whose terminator lies in the block, in a buffer that neither aligns nor wraps:
    // anything else reads as IBuffer::ReadString reads it.
    if (buffer.m_alignment > 1 || buffer.IsWrap() || buffer.m_cursor < 0 || buffer.m_cursor >= buffer.m_size)
        return false;
    const char* start = reinterpret_cast<const char*>(buffer.m_data + buffer.m_cursor);
    const void* zero = std::memchr(start, 0, size_t(buffer.m_size - buffer.m_cursor));
    if (!zero) return false;
    const size_t length = size_t(static_cast<const char*>(zero) - start);
    buffer.m_cursor += int32_t(length + 1);
    const RefString* held = previous && previous->Kind() == VALUE_STRING ? previous->AsRefString() : nullptr;
    if (held && held->m_text && std::strncmp(held->m_text, start, length) == 0 && held->m_text[length] == '\0') {
        // The slot held this text already (a string that did not change since the save): its
        // holder stays, as a copy of the value would share it.
        RefString* kept = previous->AsRefString();
        RValue_MakeUnset(previous);
        slot->flags = 0;
        slot->SetRefString(kept);
    } else {
        Release(previous);
        // Made from the bytes where they lie, in one block.
        slot->kind = VALUE_UNDEFINED;
        RValue_SetStringBytes(slot, start, length);
    }
    slot->kind = (slot->kind & KIND_MASK) | (kindWord & ~KIND_MASK);
    return true;
}

bool RollbackStateReader::ReadObject(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot,
                                     int32_t depth)
{
    if (Get<int32_t>(buffer) == 1 || m_exhausted) return !m_exhausted;
    const int32_t kind = Get<int32_t>(buffer);
    if (kind == OBJECT_KIND_INSTANCE) {
        const int32_t id = Get<int32_t>(buffer);
        const int32_t objectIndex = Get<int32_t>(buffer);
        if (m_exhausted) return false;
        if (id == -1) {
            slot->pObj = self;
        } else if (CInstance* found = FindInstanceById(id)) {
            slot->pObj = found;
        } else {
            m_pending.push_back({slot, id, objectIndex});
        }
        return true;
    }
    if (ReadReference(buffer, self, container, slot, kind, depth, nullptr)) return !m_exhausted;
    PTObjectBase* object = slot->pObj;
    bool ok = true;
    if (object) {
        if (kind == OBJECT_KIND_ANIMCURVE) ok = ReadAnimCurveBody(buffer, static_cast<CAnimCurve*>(object));
        if (kind == OBJECT_KIND_ANIMCURVE_CHANNEL)
            ok = ReadAnimCurveChannel(buffer, static_cast<CAnimCurveChannel*>(object));
        if (kind == OBJECT_KIND_ANIMCURVE_POINT) ok = ReadCurvePoint(buffer, static_cast<CCurvePoint*>(object));
    }
    if (!ok) return false;
    const int32_t members = Get<int32_t>(buffer);
    if (!Fits(buffer, members, kMinMember)) return false;
    // An object that could not be made still has its members read, into a struct that is dropped.
    PTObjectBase* target = object ? object : AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    for (int32_t i = 0; i < members && ok; ++i) ok = ReadVariable(buffer, self, target, depth + 1);
    return ok;
}

bool RollbackStateReader::TakeOver(int32_t objectKind, RValue* previous, PTObjectBase* container, RValue* slot)
{
    if (!previous || objectKind != OBJECT_KIND_ARRAY || previous->Kind() != VALUE_ARRAY) return false;
    RefDynamicArrayOfRValue* array = previous->pArray;
    if (!IsLoneArray(array) || m_taken.FindOrAdd(array, 0) != -1) return false;
    // As a new array stands: no owner yet.
    array->m_owner = nullptr;
    // The slot's hold on it, and its one count, pass from previous.
    slot->pArray = array;
    RValue_MakeUnset(previous);
    if (container) GCWriteBarrier(container, array);
    return true;
}

bool RollbackStateReader::ReadReference(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container,
                                        RValue* slot, int32_t objectKind, int32_t depth, RValue* previous)
{
    const uint8_t reference = Get<uint8_t>(buffer);
    // Only a new array (reference 0 or 3) can take over what the slot held.
    const bool mayTakeOver = !m_exhausted && (reference == 0 || reference == 3) && objectKind == OBJECT_KIND_ARRAY;
    if (!mayTakeOver) Release(previous);
    if (m_exhausted) return true;
    switch (reference) {
    case 0: {
        const int32_t refId = Get<int32_t>(buffer);
        if (m_exhausted) {
            Release(previous);
            return true;
        }
        if (objectKind == OBJECT_KIND_SCRIPTREF) {
            const int32_t function = Get<int32_t>(buffer);
            RValue args[2];
            RValue_MakeObject(&args[0], container);
            RValue_MakeReal(&args[1], double(function));
            RValue made;
            RValue_MakeUndefined(&made);
            if (container) F_Method(&made, self, self, 2, args);
            CScriptRef* method = made.Kind() == VALUE_OBJECT && made.pObj && made.pObj->m_kind == OBJECT_KIND_SCRIPTREF
                                     ? static_cast<CScriptRef*>(made.pObj)
                                     : new CScriptRef();
            slot->pObj = method;
            if (container) GCWriteBarrier(container, method);
            if (Get<int32_t>(buffer) == 1) {
                RValue_Free(&method->m_boundSelf);
                if (!ReadValue(buffer, self, method, &method->m_boundSelf, depth + 1)) {
                    NoteRef(buffer, refId, method);
                    return true;
                }
            } else {
                RValue_Free(&method->m_boundSelf);
                RValue_MakeUnset(&method->m_boundSelf);
            }
        } else if (!TakeOver(objectKind, previous, container, slot)) {
            Release(previous);
            CreateObjectOfKind(objectKind, container, slot);
        }
        NoteRef(buffer, refId, slot->pObj);
        return false;
    }
    case 1: {
        const int32_t refId = Get<int32_t>(buffer);
        if (PTObjectBase* found = FoundRef(refId)) {
            // The bytes choose the slot's kind: a RefID of an array read as an object, or the
            // other way round, would make one read as the other.
            if ((found->m_kind == OBJECT_KIND_ARRAY) != (objectKind == OBJECT_KIND_ARRAY)) {
                Raise("RefID %d refers to a value of another kind (malformed input?).", refId);
                return true;
            }
            slot->pObj = found;
            // A second holder of an array counts, as a copy of the value would: copy-on-write
            // then treats the restored array as the saved one was treated, and a later restore
            // does not take it over from one holder while the other still sees it.
            if (objectKind == OBJECT_KIND_ARRAY) Array_AddRef(static_cast<RefDynamicArrayOfRValue*>(found));
            if (container) GCWriteBarrier(container, found);
        } else if (!m_exhausted) {
            Raise("RefID %d has no object (malformed input?).", refId);
        }
        return true;
    }
    case 2:
        // The writer's self is an instance, never an array: the slot would read it as one.
        if (objectKind == OBJECT_KIND_ARRAY) {
            Raise("An array refers to the writing instance (malformed input?).");
            return true;
        }
        slot->pObj = self;
        return true;
    case 3:
        if (!TakeOver(objectKind, previous, container, slot)) {
            Release(previous);
            CreateObjectOfKind(objectKind, container, slot);
        }
        return false;
    default:
        Raise("Invalid ReferenceKind %d (malformed input?).", int(reference));
        return true;
    }
}

void RollbackStateReader::NoteRef(const Buffer_Standard& buffer, int32_t refId, PTObjectBase* object)
{
    if (refId >= 0 && refId < buffer.m_size) {
        if (size_t(refId) >= m_refs.size()) m_refs.resize(size_t(refId) + 1, nullptr);
        m_refs[size_t(refId)] = object;
    } else {
        m_outlyingRefs[refId] = object;
    }
}

PTObjectBase* RollbackStateReader::FoundRef(int32_t refId) const
{
    if (refId >= 0 && size_t(refId) < m_refs.size()) return m_refs[size_t(refId)];
    const auto found = m_outlyingRefs.find(refId);
    return found != m_outlyingRefs.end() ? found->second : nullptr;
}

void RollbackStateReader::CreateObjectOfKind(int32_t objectKind, PTObjectBase* container, RValue* slot)
{
    PTObjectBase* made = nullptr;
    switch (objectKind) {
    case OBJECT_KIND_STRUCT:
        made = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        PTObjectBase_MakePlainObject(made);
        made->m_className = kRestoredStructClass;
        break;
    case OBJECT_KIND_ARRAY:
        made = Array_Create();
        break;
    case OBJECT_KIND_ANIMCURVE:
        made = AnimCurve_Create();
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        made = new CAnimCurveChannel();
        break;
    case OBJECT_KIND_ANIMCURVE_POINT:
        made = new CCurvePoint();
        break;
    default:
        Raise("No idea how to create OBJECT_KIND=%d.", objectKind);
        return;
    }
    slot->pObj = made;
    if (container) GCWriteBarrier(container, made);
}

bool RollbackStateReader::ReadAnimCurveBody(Buffer_Standard& buffer, CAnimCurve* curve)
{
    char* name = buffer.ReadString();
    if (!name) {
        m_exhausted = true;
        return false;
    }
    AnimCurve_SetName(curve, name);
    MemoryManager::Free(name);
    const int32_t channels = Get<int32_t>(buffer);
    curve->m_fromGameData = Get<int32_t>(buffer) != 0;
    if (!Fits(buffer, channels, kMinChannel)) return false;
    std::vector<CAnimCurveChannel*> made;
    bool ok = true;
    for (int32_t i = 0; i < channels && ok; ++i) {
        auto* channel = new CAnimCurveChannel();
        GCWriteBarrier(curve, channel);
        ok = ReadAnimCurveChannel(buffer, channel);
        made.push_back(channel);
    }
    curve->SetChannels(std::move(made));
    return ok;
}

bool RollbackStateReader::ReadAnimCurveChannel(Buffer_Standard& buffer, CAnimCurveChannel* channel)
{
    char* name = buffer.ReadString();
    if (!name) {
        m_exhausted = true;
        return false;
    }
    channel->m_name = name;
    channel->m_hasName = true;
    MemoryManager::Free(name);
    channel->m_type = uint32_t(Get<int32_t>(buffer));
    channel->m_iterations = Get<int32_t>(buffer);
    const int32_t points = Get<int32_t>(buffer);
    if (!Fits(buffer, points, kMinPoint)) return false;
    std::vector<CCurvePoint*> made;
    for (int32_t i = 0; i < points; ++i) {
        auto* point = new CCurvePoint();
        ReadCurvePoint(buffer, point);
        made.push_back(point);
    }
    channel->SetPoints(std::move(made));
    return !m_exhausted;
}

bool RollbackStateReader::ReadCurvePoint(Buffer_Standard& buffer, CCurvePoint* point)
{
    float* const fields[] = {&point->m_posx, &point->m_value, &point->m_inX,
                             &point->m_inY,  &point->m_outX,  &point->m_outY};
    for (float* field : fields) *field = Get<float>(buffer);
    return !m_exhausted;
}

void RollbackStateReader::ResolvePendingInstances()
{
    for (const PendingInstance& pending : m_pending) {
        if (CInstance* found = FindInstanceById(pending.id)) {
            pending.slot->pObj = found;
        } else {
            Raise("Couldn't find instance %d of object %d (%s) referenced in rollback data.", pending.id,
                  pending.objectIndex, Object_GetName(pending.objectIndex));
        }
    }
    m_pending.clear();
}

CInstance* RollbackState_ResurrectInstance(int32_t id, Buffer_Standard& buffer, RollbackStateReader& reader)
{
    auto* instance = new CInstance(0.0f, 0.0f, id, -1, false);
    reader.ReadInstance(buffer, instance, true);
    if (GC_Enabled()) ObjectContainer_Add(instance);
    if (Run_Room) {
        Run_Room->InsertInstanceByDepth(instance);
        TouchRestored(instance);
        InstanceHash_Add(instance);
        Room_AddInstanceToLayer(Run_Room, instance);
    } else {
        InstanceHash_Add(instance);
    }
    return instance;
}

bool RollbackState_Restore(Buffer_Standard& buffer, const uint8_t* idList, size_t idListBytes,
                           std::vector<std::string>* errors)
{
    std::vector<int32_t> ids;
    if (idListBytes >= 4) {
        uint32_t count = 0;
        std::memcpy(&count, idList, 4);
        count = uint32_t(std::min<uint64_t>(count, (idListBytes - 4) / 4));
        ids.resize(count);
        for (uint32_t i = 0; i < count; ++i) std::memcpy(&ids[i], idList + 4 + 4 * size_t(i), 4);
    }
    // Every saved id is looked up a few times in a restore: an open-addressed table of them, each
    // with its live instance (of two live instances with one id the last met stands, as a map's
    // later entry would).
    SavedIds saved(ids);
    std::vector<CInstance*> unsaved;
    InstanceIterator it;
    for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (!instance || (instance->m_instanceFlags & (INSTANCE_MANAGED | INSTANCE_DESTROYED)) != INSTANCE_MANAGED)
            continue;
        if (CInstance** live = saved.Find(instance->m_id)) {
            *live = instance;
        } else if (!((instance->m_instanceFlags & INSTANCE_DESTROY_PENDING) &&
                     instance->m_destroyFrame <= Run_GetRollbackFrame())) {
            unsaved.push_back(instance);
        }
    }
    // The walk skips instances pending destruction; those restored by their frame are found by id.
    for (int32_t id : ids)
        if (CInstance** live = saved.Find(id); !*live)
            if (CInstance* found = FindInstanceById(id);
                found && (found->m_instanceFlags & INSTANCE_MANAGED) && !(found->m_instanceFlags & INSTANCE_DESTROYED))
                *live = found;
    // Forced: a destruction deferred to a later frame would keep them in the restored room.
    for (CInstance* instance : unsaved) Instance_Destroy(nullptr, nullptr, instance->m_id, false, true);

    RollbackStateReader reader(ids);
    reader.Get<int32_t>(buffer); // the record count: the id list's decides
    for (int32_t id : ids) {
        if (reader.Exhausted()) break;
        CInstance* instance = *saved.Find(id);
        if (instance == nullptr) {
            reader.Raise("Trying to resurrect an instance which has been deleted!");
            RollbackState_ResurrectInstance(id, buffer, reader);
            continue;
        }
        reader.ReadInstance(buffer, instance, false);
        TouchRestored(instance);
        if (!Run_Room || instance->m_layer == -1) continue;
        CLayer* layer = Room_FindLayerById(Run_Room, instance->m_layer);
        const int32_t registered = Room_GetInstanceLayerId(Run_Room, instance->m_id);
        if (layer && registered != instance->m_layer) {
            instance->m_layer = registered;
            Layer_AddInstance(Run_Room, layer, instance);
        }
    }
    reader.ResolvePendingInstances();
    if (errors) errors->insert(errors->end(), reader.Errors().begin(), reader.Errors().end());
    return true;
}

bool RollbackState_ReadDetachedInstances(Buffer_Standard& buffer, std::vector<CInstance*>* out,
                                         std::vector<std::string>* errors)
{
    RollbackStateReader reader;
    const int32_t count = reader.Get<int32_t>(buffer);
    if (count > 0 && count <= buffer.BytesLeft() / kMinRecord) {
        for (int32_t i = 0; i < count && !reader.Exhausted(); ++i) {
            auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
            reader.ReadInstance(buffer, instance, true);
            out->push_back(instance);
        }
    }
    if (errors) errors->insert(errors->end(), reader.Errors().begin(), reader.Errors().end());
    return true;
}

RollbackRefCheck::RollbackRefCheck(const std::vector<CInstance*>& known)
{
    for (CInstance* instance : known) m_ids[instance->m_id] = true;
}

void RollbackRefCheck::CheckInstance(CInstance* instance)
{
    m_checking = instance;
    CheckVariables(instance);
    m_checking = nullptr;
}

void RollbackRefCheck::CheckVariables(PTObjectBase* object)
{
    VariableMap_ForEach(object->m_variables, [&](int32_t id, const RValue* value) {
        if (value->Kind() != VALUE_UNSET) CheckValue(id, *value);
    });
}

bool RollbackRefCheck::IsVisited(const PTObjectBase* object) const
{
    return object == m_checking || m_visited.count(object) != 0;
}

void RollbackRefCheck::CheckValue(int32_t variableId, const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = value.pArray;
        if (!array || IsVisited(array)) return;
        m_visited[array] = true;
        for (int32_t i = 0; i < array->m_length; ++i) CheckValue(variableId, array->m_items[i]);
        return;
    }
    case VALUE_OBJECT: {
        PTObjectBase* object = value.pObj;
        if (!object || object->m_kind == OBJECT_KIND_INSTANCE || IsVisited(object)) return;
        m_visited[object] = true;
        CheckVariables(object);
        return;
    }
    case VALUE_REF:
        if (!m_ids.count(int32_t(uint32_t(value.RawPayload()))))
            g_DebugConsole->Output("Warning! Object referenced in variable '%s' does not exist in the current room. "
                                   "Likely caused by creating the object in a different room. This reference will be "
                                   "replaced with 'undefined' in Rollback state.\n",
                                   Code_Variable_GetName(nullptr, variableId));
        return;
    default:
        return;
    }
}
