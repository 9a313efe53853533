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
    if (count < 0 || count > buffer.BytesLeft() / minBytes) {
        m_exhausted = true;
        return false;
    }
    return true;
}

bool RollbackStateReader::ReadInstance(Buffer_Standard& buffer, CInstance* instance, bool rebindObject)
{
    CInstance& in = *instance;
    const uint32_t flags = Get<uint32_t>(buffer);
    const int32_t objectIndex = Get<int32_t>(buffer);
    if (m_exhausted) return true;
    // What says which lists and indexes hold the instance stays the live instance's.
    constexpr uint32_t kMembership = INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX;
    in.m_instanceFlags = (flags & ~kMembership) | (in.m_instanceFlags & kMembership);
    if (rebindObject && Object_Exists(objectIndex))
        in.SetObjectIndex(objectIndex, (in.m_instanceFlags & INSTANCE_DEACTIVATED) == 0);
    in.m_spriteIndex = Get<int32_t>(buffer);
    float* const floats[] = {&in.m_sequenceHead, &in.m_sequenceHeadPrevious, &in.m_sequenceSpeed,
                             &in.m_imageIndex,   &in.m_imageSpeed,           &in.m_imageXScale,
                             &in.m_imageYScale,  &in.m_imageAngle,           &in.m_imageAlpha};
    for (float* field : floats) *field = Get<float>(buffer);
    in.m_imageBlend = Get<uint32_t>(buffer);
    in.m_maskIndex = Get<int32_t>(buffer);
    float* const motion[] = {&in.m_depth,    &in.m_sortDepth,        &in.m_x,         &in.m_y,         &in.m_xstart,
                             &in.m_ystart,   &in.m_xprevious,        &in.m_yprevious, &in.m_direction, &in.m_speed,
                             &in.m_friction, &in.m_gravityDirection, &in.m_gravity,   &in.m_hspeed,    &in.m_vspeed,
                             &in.m_bbox[0],  &in.m_bbox[2],          &in.m_bbox[1],   &in.m_bbox[3]};
    for (float* field : motion) *field = Get<float>(buffer);
    in.SetFlag(INSTANCE_PERSISTENT, Get<int32_t>(buffer) != 0);
    for (int32_t& alarm : in.m_alarm) alarm = Get<int32_t>(buffer);
    if (Get<int32_t>(buffer) == 1 && !m_exhausted) {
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

bool RollbackStateReader::ReadVariable(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object, int32_t depth)
{
    const int32_t key = Get<int32_t>(buffer);
    if (m_exhausted) return false;
    const int32_t id = RollbackMember_Id(key);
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
    RValue* slot = (object->m_slots && id >= 0 && id < object->m_slotCount) ? &object->m_slots[id]
                                                                            : object->FindOrCreateVariable(id);
    RValue_Free(slot);
    SetUndefined(slot);
    PushGCParent(object);
    const bool ok = ReadValue(buffer, self, object, slot, depth);
    PopGCParent(1);
    return ok;
}

bool RollbackStateReader::ReadValue(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container, RValue* slot,
                                    int32_t depth)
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
        if (ReadReference(buffer, self, container, slot, OBJECT_KIND_ARRAY, depth)) return !m_exhausted;
        RefDynamicArrayOfRValue* array = slot->Kind() == VALUE_ARRAY ? slot->pArray : nullptr;
        const int32_t length = Get<int32_t>(buffer);
        if (!array || !Fits(buffer, length, kMinValue)) return false;
        Array_Grow(array, length);
        for (int32_t i = 0; i < length; ++i)
            if (!ReadValue(buffer, self, array, &array->m_items[i], depth + 1)) return false;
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
    if (ReadReference(buffer, self, container, slot, kind, depth)) return !m_exhausted;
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
    for (int32_t i = 0; i < members; ++i)
        if (!ReadVariable(buffer, self, target, depth + 1)) return false;
    return true;
}

bool RollbackStateReader::ReadReference(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* container,
                                        RValue* slot, int32_t objectKind, int32_t depth)
{
    const uint8_t reference = Get<uint8_t>(buffer);
    if (m_exhausted) return true;
    switch (reference) {
    case 0: {
        const int32_t refId = Get<int32_t>(buffer);
        if (m_exhausted) return true;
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
        } else {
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
        CreateObjectOfKind(objectKind, container, slot);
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
        made->m_className = "___struct___";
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
    // Sorted lists rather than hashed ones: a load runs every rollback, and nodes per instance
    // cost more than the searches.
    std::vector<int32_t> saved(ids);
    std::sort(saved.begin(), saved.end());
    const auto isSaved = [&](int32_t id) { return std::binary_search(saved.begin(), saved.end(), id); };
    std::vector<std::pair<int32_t, CInstance*>> live;
    const auto byId = [](const std::pair<int32_t, CInstance*>& a, const std::pair<int32_t, CInstance*>& b) {
        return a.first < b.first;
    };
    const auto findLive = [&](int32_t id) -> CInstance* {
        const auto at = std::lower_bound(live.begin(), live.end(), std::pair<int32_t, CInstance*>(id, nullptr), byId);
        return at != live.end() && at->first == id ? at->second : nullptr;
    };
    std::vector<CInstance*> unsaved;
    InstanceIterator it;
    for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (!instance || (instance->m_instanceFlags & (INSTANCE_MANAGED | INSTANCE_DESTROYED)) != INSTANCE_MANAGED)
            continue;
        if (isSaved(instance->m_id)) {
            live.emplace_back(instance->m_id, instance);
        } else if (!((instance->m_instanceFlags & INSTANCE_DESTROY_PENDING) &&
                     instance->m_destroyFrame <= Run_GetRollbackFrame())) {
            unsaved.push_back(instance);
        }
    }
    // Of two live instances with one id the last met stands, as a map's later entry would.
    std::stable_sort(live.begin(), live.end(), byId);
    for (size_t i = 0; i + 1 < live.size();)
        if (live[i].first == live[i + 1].first)
            live.erase(live.begin() + ptrdiff_t(i));
        else
            ++i;
    // The walk skips instances pending destruction; those restored by their frame are found by id.
    std::vector<std::pair<int32_t, CInstance*>> pendingLive;
    for (int32_t id : ids)
        if (!findLive(id))
            if (CInstance* found = FindInstanceById(id);
                found && (found->m_instanceFlags & INSTANCE_MANAGED) && !(found->m_instanceFlags & INSTANCE_DESTROYED))
                if (std::none_of(pendingLive.begin(), pendingLive.end(),
                                 [&](const auto& entry) { return entry.first == id; }))
                    pendingLive.emplace_back(id, found);
    live.insert(live.end(), pendingLive.begin(), pendingLive.end());
    std::sort(live.begin(), live.end(), byId);
    // Forced: a destruction deferred to a later frame would keep them in the restored room.
    for (CInstance* instance : unsaved) Instance_Destroy(nullptr, nullptr, instance->m_id, false, true);

    RollbackStateReader reader(ids);
    reader.Get<int32_t>(buffer); // the record count: the id list's decides
    for (int32_t id : ids) {
        if (reader.Exhausted()) break;
        CInstance* instance = findLive(id);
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
