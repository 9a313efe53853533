#include "rollback/RollbackStateWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/Random.h"
#include "core/ScriptRef.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "lib/AnimCurve.h"
#include "lib/Buffer.h"
#include "lib/TypeBuiltins.h"
#include "rollback/RollbackMemberKeys.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIterator.h"

namespace {

// The reference kinds that open an array or object.
constexpr uint8_t REF_NEW = 0;
constexpr uint8_t REF_KNOWN = 1;
constexpr uint8_t REF_SELF = 2;
constexpr uint8_t REF_ANONYMOUS = 3;

// A grow buffer's own growth is to the exact end; a state is written field by field, so it
// doubles here instead.
void Reserve(Buffer_Standard& buffer, int64_t bytes)
{
    const int64_t end = int64_t(buffer.m_cursor) + bytes;
    if (end <= buffer.m_size) return;
    buffer.Resize(int32_t(std::min<int64_t>(std::max<int64_t>(end, int64_t(buffer.m_size) * 2), BUFFER_MAX_SIZE)));
}

template <class T>
void Put(Buffer_Standard& buffer, T value)
{
    Reserve(buffer, sizeof value);
    // Within the reserved block the field is copied in place, as WriteBytes would, without its
    // per-call checks; a buffer that could not grow (at its largest) drops it as WriteBytes does.
    if (int64_t(buffer.m_cursor) + int64_t(sizeof value) > buffer.m_size) return;
    std::memcpy(buffer.m_data + buffer.m_cursor, &value, sizeof value);
    buffer.m_cursor += int32_t(sizeof value);
    buffer.m_usedSize = std::max(buffer.m_usedSize, buffer.m_cursor);
}

void PutU8(Buffer_Standard& buffer, uint8_t value)
{
    Put(buffer, value);
}
void PutS32(Buffer_Standard& buffer, int32_t value)
{
    Put(buffer, value);
}
void PutU32(Buffer_Standard& buffer, uint32_t value)
{
    Put(buffer, value);
}
void PutF32(Buffer_Standard& buffer, float value)
{
    Put(buffer, value);
}

// The bytes a value takes when it holds nothing the writer follows or looks up (a real, bool,
// pointer, int64, int32, undefined or null), or 0 for any other.
int32_t PlainBytes(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_PTR:
    case VALUE_INT64:
        return 4 + 8;
    case VALUE_INT32:
        return 4 + 4;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return 4;
    default:
        return 0;
    }
}

// A plain value's bytes at at, as WriteValue puts them; the end of them.
uint8_t* PutPlainAt(uint8_t* at, const RValue& value)
{
    const uint32_t kind = value.kind;
    std::memcpy(at, &kind, 4);
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        std::memcpy(at + 4, &value.val, 8);
        return at + 12;
    case VALUE_PTR:
    case VALUE_INT64: {
        const uint64_t payload = uint64_t(value.RawPayload());
        std::memcpy(at + 4, &payload, 8);
        return at + 12;
    }
    case VALUE_INT32:
        std::memcpy(at + 4, &value.v32, 4);
        return at + 8;
    default:
        return at + 4;
    }
}

// Room for bytes more at the cursor, false when the buffer cannot grow so far (at its largest):
// then the caller puts its fields one by one, as a full buffer drops them.
bool Room(Buffer_Standard& buffer, int64_t bytes)
{
    Reserve(buffer, bytes);
    return int64_t(buffer.m_cursor) + bytes <= buffer.m_size;
}

// The cursor moved to at, within the reserved block.
void Advance(Buffer_Standard& buffer, const uint8_t* at)
{
    buffer.m_cursor = int32_t(at - buffer.m_data);
    buffer.m_usedSize = std::max(buffer.m_usedSize, buffer.m_cursor);
}

// An instance record's fixed fields (254 bytes with a path record), gathered before they go in.
struct RecordFields {
    uint8_t bytes[320];
    uint32_t used = 0;

    template <class T>
    void Put(T value)
    {
        static_assert(sizeof value <= 8);
        if (used + sizeof value > sizeof bytes) return; // never: the fields are fixed
        std::memcpy(bytes + used, &value, sizeof value);
        used += uint32_t(sizeof value);
    }
};

// Two names of one key in one object (a hash clash, rare): the order met differs between
// processes, so they go by their names' texts.
void SortClashesByName(std::vector<uint64_t>& keys, const std::vector<std::pair<int32_t, const RValue*>>& values)
{
    bool clash = false;
    for (size_t i = 1; i < keys.size() && !clash; ++i)
        clash = keys[i] >> 32 == keys[i - 1] >> 32 &&
                values[size_t(uint32_t(keys[i]))].first != values[size_t(uint32_t(keys[i - 1]))].first;
    if (!clash) return;
    std::stable_sort(keys.begin(), keys.end(), [&](uint64_t a, uint64_t b) {
        if (a >> 32 != b >> 32) return a >> 32 < b >> 32;
        const int32_t idA = values[size_t(uint32_t(a))].first, idB = values[size_t(uint32_t(b))].first;
        if (idA == idB) return false;
        return std::strcmp(Code_Variable_GetName(nullptr, idA), Code_Variable_GetName(nullptr, idB)) < 0;
    });
}

void PutText(Buffer_Standard& buffer, const char* text)
{
    Reserve(buffer, text ? int64_t(std::strlen(text)) + 1 : 2);
    buffer.WriteString(text);
}

} // namespace

RollbackStateWriter::RollbackStateWriter(const std::vector<CInstance*>& instances)
{
    m_positions.reserve(instances.size());
    for (size_t i = 0; i < instances.size(); ++i) m_positions.emplace_back(instances[i]->m_id, int32_t(i));
    std::stable_sort(m_positions.begin(), m_positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void RollbackStateWriter::SetLocalMembers(std::vector<RollbackLocalMember> members)
{
    m_localMembers = std::move(members);
    std::sort(m_localMembers.begin(), m_localMembers.end());
}

void RollbackStateWriter::Raise(std::string message)
{
    m_errors.push_back(std::move(message));
}

bool RollbackStateWriter::WriteInstance(Buffer_Standard& buffer, CInstance* instance)
{
    if (instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) BoundingBox_Compute(instance);
    m_self = instance;
    m_selfId = instance->m_id;
    const CInstance& in = *instance;
    // The record's fields before its members, gathered on the stack and put in the buffer at once.
    RecordFields fixed;
    fixed.Put<uint32_t>(in.m_instanceFlags & ~uint32_t(INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX));
    fixed.Put<int32_t>(in.m_objectIndex);
    fixed.Put<int32_t>(in.m_spriteIndex);
    const float fields[] = {in.m_sequenceHead, in.m_sequenceHeadPrevious, in.m_sequenceSpeed,
                            in.m_imageIndex,   in.m_imageSpeed,           in.m_imageXScale,
                            in.m_imageYScale,  in.m_imageAngle,           in.m_imageAlpha};
    for (float field : fields) fixed.Put<float>(field);
    fixed.Put<uint32_t>(in.m_imageBlend);
    fixed.Put<int32_t>(in.m_maskIndex);
    // The box is kept left, top, right, bottom and written left, right, top, bottom.
    const float motion[] = {in.m_depth,    in.m_sortDepth,        in.m_x,         in.m_y,         in.m_xstart,
                            in.m_ystart,   in.m_xprevious,        in.m_yprevious, in.m_direction, in.m_speed,
                            in.m_friction, in.m_gravityDirection, in.m_gravity,   in.m_hspeed,    in.m_vspeed,
                            in.m_bbox[0],  in.m_bbox[2],          in.m_bbox[1],   in.m_bbox[3]};
    for (float field : motion) fixed.Put<float>(field);
    fixed.Put<int32_t>((in.m_instanceFlags & INSTANCE_PERSISTENT) ? 1 : 0);
    for (int32_t alarm : in.m_alarm) fixed.Put<int32_t>(alarm);
    const PathAndTimeline* path = in.PathRecordIfAny();
    fixed.Put<int32_t>(path ? 1 : 0);
    if (path) {
        fixed.Put<int32_t>(path->pathIndex);
        const float pathFields[] = {path->pathPosition, path->pathPositionPrevious, path->pathSpeed, path->pathScale,
                                    path->pathOrientation};
        for (float field : pathFields) fixed.Put<float>(field);
        fixed.Put<int32_t>(path->pathEndAction);
        fixed.Put<float>(path->pathXOrigin);
        fixed.Put<float>(path->pathYOrigin);
        fixed.Put<int32_t>(path->timelineIndex);
        fixed.Put<float>(path->timelinePrevious);
        fixed.Put<float>(path->timelinePosition);
        fixed.Put<float>(path->timelineSpeed);
    }
    fixed.Put<int32_t>(in.m_layer);
    fixed.Put<int16_t>(int16_t(in.m_mouseOver));
    fixed.Put<float>(in.m_lastFrameCount);
    fixed.Put<int32_t>(0); // the member count, filled in below
    Reserve(buffer, fixed.used);
    // A buffer that could not grow (at its largest) takes nothing more, as Put would drop it.
    if (int64_t(buffer.m_cursor) + int64_t(fixed.used) > buffer.m_size) return false;
    std::memcpy(buffer.m_data + buffer.m_cursor, fixed.bytes, fixed.used);
    buffer.m_cursor += int32_t(fixed.used);
    buffer.m_usedSize = std::max(buffer.m_usedSize, buffer.m_cursor);
    const int32_t countAt = buffer.m_cursor - int32_t(sizeof(int32_t));
    int32_t count = 0;
    const bool ok = WriteVariables(buffer, instance, instance, 0, &count);
    std::memcpy(buffer.m_data + countAt, &count, sizeof count);
    return ok;
}

bool RollbackStateWriter::WriteVariables(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object,
                                         int32_t depth, int32_t* count)
{
    // Whatever slot layout the map has, the members are written in ascending id. Each nesting
    // level keeps its list between objects, so a state makes no list per object.
    if (m_memberLists.size() <= m_listsInUse) m_memberLists.emplace_back();
    MemberList& list = m_memberLists[m_listsInUse++];
    list.values.clear();
    const bool ownMembers = depth == 0 && object == m_self && !m_localMembers.empty();
    const auto add = [&](int32_t id, const RValue* value) {
        if (ownMembers &&
            std::binary_search(m_localMembers.begin(), m_localMembers.end(), RollbackLocalMember{m_selfId, id}))
            return;
        list.values.emplace_back(id, value);
    };
    for (int32_t i = 0; i < object->m_slotCount && object->m_slots; ++i)
        if (object->m_slots[i].Kind() != VALUE_UNSET) add(i, &object->m_slots[i]);
    VariableMap_ForEach(object->m_variables, [&](int32_t id, const RValue* value) {
        if (value->Kind() != VALUE_UNSET) add(id, value);
    });
    // Objects of one kind meet their members in one order (instances of one object, the structs a
    // constructor or a restore makes): the same ids as the last object's at this level, in the
    // same order, sort as they did, and their keys are not looked up again.
    const bool sameAsLast = list.values.size() == list.lastIds.size() &&
                            std::equal(list.values.begin(), list.values.end(), list.lastIds.begin(),
                                       [](const auto& member, int32_t id) { return member.first == id; });
    if (!sameAsLast) {
        list.keys.clear();
        list.lastIds.clear();
        for (const auto& [id, value] : list.values) {
            // The sort key orders by the member's key in the state (signed, so offset), then by
            // the order met, which keeps equal ids as met; its low half finds the value again.
            list.keys.push_back(uint64_t(uint32_t(RollbackMember_Key(id)) ^ 0x80000000u) << 32 |
                                uint64_t(list.lastIds.size()));
            list.lastIds.push_back(id);
        }
        // Plain integers sort in registers, where pairs of id and pointer moved through memory.
        std::sort(list.keys.begin(), list.keys.end());
        SortClashesByName(list.keys, list.values);
    }
    bool ok = true;
    for (const uint64_t key : list.keys) {
        const auto& [id, value] = list.values[size_t(uint32_t(key))];
        const int32_t stateKey = int32_t((key >> 32) ^ 0x80000000u);
        // A plain member, key and value, goes in at once.
        if (const int32_t bytes = PlainBytes(*value); bytes != 0 && Room(buffer, 4 + bytes)) {
            uint8_t* at = buffer.m_data + buffer.m_cursor;
            std::memcpy(at, &stateKey, 4);
            Advance(buffer, PutPlainAt(at + 4, *value));
            continue;
        }
        PutS32(buffer, stateKey);
        ok = WriteValue(buffer, self, *value, depth) && ok;
    }
    *count = int32_t(list.values.size());
    --m_listsInUse;
    return ok;
}

bool RollbackStateWriter::WriteValue(Buffer_Standard& buffer, PTObjectBase* self, const RValue& value, int32_t depth)
{
    const RValueKind kind = value.Kind();
    if (kind == VALUE_REF && !m_positions.empty()) {
        const int32_t id = int32_t(uint32_t(value.RawPayload()));
        // The last of the entries with the id: a later duplicate wins.
        const auto after = std::upper_bound(m_positions.begin(), m_positions.end(), id,
                                            [](int32_t key, const auto& entry) { return key < entry.first; });
        if (after == m_positions.begin() || std::prev(after)->first != id) {
            PutS32(buffer, VALUE_UNDEFINED);
            return true;
        }
        PutU32(buffer, value.kind);
        PutS32(buffer, std::prev(after)->second);
        return true;
    }
    PutU32(buffer, value.kind);
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        Put(buffer, value.val);
        return true;
    case VALUE_STRING:
        PutText(buffer, value.AsString());
        return true;
    case VALUE_PTR:
    case VALUE_INT64:
        Put(buffer, uint64_t(value.RawPayload()));
        return true;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_INT32:
        PutS32(buffer, value.v32);
        return true;
    case VALUE_REF:
        PutS32(buffer, int32_t(uint32_t(value.RawPayload())));
        return true;
    case VALUE_OBJECT:
        return WriteObject(buffer, self, value.pObj, depth);
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = value.pArray;
        if (!array) {
            PutU8(buffer, REF_ANONYMOUS);
            PutS32(buffer, 0);
            return true;
        }
        if (WriteReference(buffer, array)) return true;
        PutS32(buffer, array->m_length);
        bool ok = true;
        for (int32_t i = 0; i < array->m_length;) {
            // A run of plain elements goes in at once; any other element on its own.
            int32_t end = i;
            int64_t bytes = 0;
            for (int32_t b; end < array->m_length && (b = PlainBytes(array->m_items[end])) != 0; ++end) bytes += b;
            if (end > i && Room(buffer, bytes)) {
                uint8_t* at = buffer.m_data + buffer.m_cursor;
                for (; i < end; ++i) at = PutPlainAt(at, array->m_items[i]);
                Advance(buffer, at);
                continue;
            }
            for (end = std::max(end, i + 1); i < end; ++i)
                ok = WriteValue(buffer, self, array->m_items[i], depth + 1) && ok;
        }
        return ok;
    }
    default: {
        char message[128];
        std::snprintf(message, sizeof message, "Can't serialize RValue with kind=%d (%s).", int(kind),
                      RValue_KindName(&value));
        Raise(message);
        return true;
    }
    }
}

bool RollbackStateWriter::WriteReference(Buffer_Standard& buffer, PTObjectBase* object)
{
    if (object == m_self) {
        PutU8(buffer, REF_SELF);
        return true;
    }
    const int32_t known = m_refIds.FindOrAdd(object, m_nextRefId);
    if (known != -1) {
        PutU8(buffer, REF_KNOWN);
        PutS32(buffer, known);
        return true;
    }
    PutU8(buffer, REF_NEW);
    PutS32(buffer, m_nextRefId++);
    return false;
}

bool RollbackStateWriter::WriteObject(Buffer_Standard& buffer, PTObjectBase* self, PTObjectBase* object, int32_t depth)
{
    PutS32(buffer, object ? 0 : 1);
    if (!object) return true;
    PutS32(buffer, object->m_kind);
    if (object->m_kind == OBJECT_KIND_INSTANCE) {
        const auto* instance = static_cast<const CInstance*>(object);
        PutS32(buffer, object == self ? -1 : instance->m_id);
        PutS32(buffer, instance->m_objectIndex);
        return true;
    }
    if (WriteReference(buffer, object)) return true;
    bool ok = true;
    switch (object->m_kind) {
    case OBJECT_KIND_SCRIPTREF: {
        const auto* method = static_cast<const CScriptRef*>(object);
        RValue asValue{};
        asValue.SetObject(object);
        PutS32(buffer, Method_GetFunctionIndex(&asValue));
        const bool bound = method->m_boundSelf.Kind() != VALUE_UNSET;
        PutS32(buffer, bound ? 1 : 0);
        if (bound) ok = WriteValue(buffer, self, method->m_boundSelf, depth + 1);
        break;
    }
    case OBJECT_KIND_ANIMCURVE: {
        const auto* curve = static_cast<const CAnimCurve*>(object);
        PutText(buffer, curve->m_hasName ? curve->m_name.c_str() : nullptr);
        PutS32(buffer, int32_t(curve->Channels().size()));
        PutS32(buffer, curve->m_fromGameData ? 1 : 0);
        for (const CAnimCurveChannel* channel : curve->Channels()) WriteAnimCurveChannel(buffer, *channel);
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        WriteAnimCurveChannel(buffer, *static_cast<const CAnimCurveChannel*>(object));
        break;
    case OBJECT_KIND_ANIMCURVE_POINT:
        WriteCurvePoint(buffer, *static_cast<const CCurvePoint*>(object));
        break;
    default:
        break;
    }
    const int32_t countAt = buffer.m_cursor;
    PutS32(buffer, 0);
    int32_t count = 0;
    ok = WriteVariables(buffer, self, object, depth + 1, &count) && ok;
    std::memcpy(buffer.m_data + countAt, &count, sizeof count);
    return ok;
}

void RollbackStateWriter::WriteAnimCurveChannel(Buffer_Standard& buffer, const CAnimCurveChannel& channel)
{
    PutText(buffer, channel.m_hasName ? channel.m_name.c_str() : nullptr);
    PutS32(buffer, int32_t(channel.m_type));
    PutS32(buffer, channel.m_iterations);
    PutS32(buffer, int32_t(channel.Points().size()));
    for (const CCurvePoint* point : channel.Points()) WriteCurvePoint(buffer, *point);
}

void RollbackStateWriter::WriteCurvePoint(Buffer_Standard& buffer, const CCurvePoint& point)
{
    const float fields[] = {point.m_posx, point.m_value, point.m_inX, point.m_inY, point.m_outX, point.m_outY};
    for (float field : fields) PutF32(buffer, field);
}

std::vector<CInstance*> RollbackState_SavedInstances()
{
    std::vector<CInstance*> saved;
    InstanceIterator it;
    for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        if (!instance) continue;
        const uint32_t flags = instance->m_instanceFlags;
        if ((flags & INSTANCE_MANAGED) && !(flags & INSTANCE_GONE)) saved.push_back(instance);
    }
    return saved;
}

bool RollbackState_Save(Buffer_Standard& buffer, std::vector<uint8_t>* idList, int32_t* count,
                        std::vector<std::string>* errors, const std::vector<RollbackLocalMember>& localMembers)
{
    const std::vector<CInstance*> saved = RollbackState_SavedInstances();
    const uint32_t n = uint32_t(saved.size());
    idList->resize(4 + 4 * size_t(n));
    std::memcpy(idList->data(), &n, 4);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t id = uint32_t(saved[i]->m_id);
        std::memcpy(idList->data() + 4 + 4 * size_t(i), &id, 4);
    }
    RollbackStateWriter writer(saved);
    writer.SetLocalMembers(localMembers);
    // States of one game reach about as many objects each: the last one's count saves the
    // object map's growth on the way.
    static size_t s_lastObjects = 0;
    writer.ReserveObjects(s_lastObjects);
    PutS32(buffer, int32_t(n));
    for (CInstance* instance : saved) writer.WriteInstance(buffer, instance);
    s_lastObjects = writer.ObjectsMet();
    *count = int32_t(n);
    if (errors) errors->insert(errors->end(), writer.Errors().begin(), writer.Errors().end());
    return true;
}

bool RollbackState_SaveGame(int64_t frame, const uint8_t* inputBlock, int32_t inputBytes, std::vector<uint8_t>* state,
                            std::vector<uint8_t>* idList, std::vector<std::string>* errors,
                            const std::vector<RollbackLocalMember>& localMembers)
{
    // States of one game are alike in size: the last one's size saves the doublings up to it.
    static int32_t s_lastSize = 128;
    Buffer_Standard buffer(s_lastSize, BUFFER_GROW, 1);
    Put(buffer, uint64_t(frame));
    int32_t count = 0;
    RollbackState_Save(buffer, idList, &count, errors, localMembers);
    Reserve(buffer, inputBytes + int64_t(sizeof(RandomState)));
    if (inputBytes > 0) buffer.WriteBytes(inputBlock, 1, inputBytes);
    RandomState random{};
    Random_SaveState(random);
    buffer.WriteBytes(&random, 1, int32_t(sizeof random));
    state->assign(buffer.m_data, buffer.m_data + buffer.m_cursor);
    s_lastSize = std::max<int32_t>(128, buffer.m_cursor);
    return true;
}
