#include "runner/world/Room.h"

#include "core/ObjectContainer.h"
#include "runner/data/Code.h"
#include "runner/data/DataReader.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/RoomChange.h"
#include "runner/world/SpatialIndex.h"

// Layers, cameras, physics worlds and background images do not exist yet: a room reads and
// keeps their settings, and the calls into them join here as those subsystems arrive. Until
// then a background entry that asks to stretch keeps its scales, views have no camera, and
// a record's layer and sequence lists are not read.

CRoom* Run_Room = nullptr;

namespace {

constexpr size_t kRecordSize = 88;
constexpr size_t kBackgroundEntrySize = 40;
constexpr size_t kViewEntrySize = 56;
constexpr size_t kInstanceEntrySize = 48;
constexpr size_t kTileEntrySize = 48;

void Unlink(CInstance*& first, CInstance*& last, CInstance* instance)
{
    if (instance->m_roomPrevious) instance->m_roomPrevious->m_roomNext = instance->m_roomNext;
    if (instance->m_roomNext) instance->m_roomNext->m_roomPrevious = instance->m_roomPrevious;
    if (first == instance) first = instance->m_roomNext;
    if (last == instance) last = instance->m_roomPrevious;
    instance->m_roomNext = nullptr;
    instance->m_roomPrevious = nullptr;
}

void Append(CInstance*& first, CInstance*& last, CInstance* instance)
{
    instance->m_roomPrevious = last;
    instance->m_roomNext = nullptr;
    if (last) last->m_roomNext = instance;
    else first = instance;
    last = instance;
}

bool OnList(const CInstance* first, const CInstance* instance)
{
    for (const CInstance* at = first; at != nullptr; at = at->m_roomNext)
        if (at == instance) return true;
    return false;
}

// The absolute offsets of a list {u32 count, count x u32 offset}; none for offset 0.
std::vector<uint32_t> ReadOffsetList(DataReader& record, uint32_t offset)
{
    std::vector<uint32_t> offsets;
    if (offset == 0) return offsets;
    DataReader list = record.RecordAt(offset, 4);
    const uint32_t count = list.U32();
    if (!list.CountFits(count, 4)) {
        list.Fail("room list of %u entries runs past the image", count);
        return offsets;
    }
    offsets.resize(count);
    for (uint32_t& at : offsets) at = list.U32();
    return offsets;
}

// The slots past the eighth do not exist: extra entries in a list are ignored rather than
// written beyond the room's eight records.
template <class Entry, class Read>
void ReadSlots(DataReader& record, uint32_t listOffset, size_t entrySize,
               std::array<Entry, ROOM_SLOT_COUNT>& slots, Read read)
{
    const std::vector<uint32_t> offsets = ReadOffsetList(record, listOffset);
    for (size_t i = 0; i < offsets.size() && i < slots.size(); ++i) {
        DataReader entry = record.RecordAt(offsets[i], entrySize);
        read(entry, slots[i]);
    }
}

void ReadBackground(DataReader& entry, RoomBackground& slot)
{
    slot = RoomBackground{};
    slot.visible = entry.U32() != 0;
    slot.foreground = entry.U32() != 0;
    slot.index = entry.I32();
    slot.x = float(entry.I32());
    slot.y = float(entry.I32());
    slot.tileHorizontally = entry.U32() != 0;
    slot.tileVertically = entry.U32() != 0;
    slot.hspeed = float(entry.I32());
    slot.vspeed = float(entry.I32());
    entry.U32(); // stretch: needs the background's size, which nothing provides yet
}

void ReadView(DataReader& entry, RoomView& slot)
{
    slot = RoomView{};
    slot.visible = entry.U32() != 0;
    slot.viewX = float(entry.I32());
    slot.viewY = float(entry.I32());
    slot.viewWidth = float(entry.I32());
    slot.viewHeight = float(entry.I32());
    slot.portX = entry.I32();
    slot.portY = entry.I32();
    slot.portWidth = entry.I32();
    slot.portHeight = entry.I32();
    slot.hborder = entry.I32();
    slot.vborder = entry.I32();
    slot.hspeed = entry.I32();
    slot.vspeed = entry.I32();
    slot.objectToFollow = entry.I32();
}

RoomInstanceRecord ReadInstanceEntry(DataReader& entry)
{
    RoomInstanceRecord record;
    record.x = entry.I32();
    record.y = entry.I32();
    record.objectIndex = entry.I32();
    record.id = entry.I32();
    record.creationCode = entry.I32();
    record.xscale = entry.F32();
    record.yscale = entry.F32();
    record.imageSpeed = entry.F32();
    record.imageIndex = entry.I32();
    record.colour = entry.U32();
    record.rotation = entry.F32();
    record.preCreateCode = entry.I32();
    return record;
}

RoomTileRecord ReadTileEntry(DataReader& entry)
{
    RoomTileRecord tile;
    tile.x = entry.I32();
    tile.y = entry.I32();
    tile.background = entry.I32();
    tile.sourceLeft = entry.I32();
    tile.sourceTop = entry.I32();
    tile.width = entry.I32();
    tile.height = entry.I32();
    tile.depth = entry.I32();
    tile.id = entry.I32();
    tile.xscale = entry.F32();
    tile.yscale = entry.F32();
    tile.colour = entry.U32();
    return tile;
}

template <class Entry, class Read>
std::vector<Entry> ReadEntries(DataReader& record, uint32_t listOffset, size_t entrySize, Read read)
{
    std::vector<Entry> entries;
    for (uint32_t offset : ReadOffsetList(record, listOffset)) {
        DataReader entry = record.RecordAt(offset, entrySize);
        entries.push_back(read(entry));
        if (record.Failed()) break;
    }
    return entries;
}

LegacyTile TileOf(const RoomTileRecord& record)
{
    LegacyTile tile;
    tile.x = float(record.x);
    tile.y = float(record.y);
    tile.background = record.background;
    tile.sourceLeft = record.sourceLeft;
    tile.sourceTop = record.sourceTop;
    tile.width = record.width;
    tile.height = record.height;
    tile.depth = float(record.depth);
    tile.id = record.id;
    tile.xscale = record.xscale;
    tile.yscale = record.yscale;
    tile.blend = record.colour & 0xFFFFFF;
    tile.alpha = float(record.colour >> 24) / 255.0f;
    tile.visible = true;
    return tile;
}

void ApplyRecordLook(CInstance& instance, const RoomInstanceRecord& record)
{
    instance.m_creationCode = Code_GetByIndex(record.creationCode);
    instance.m_preCreateCode = Code_GetByIndex(record.preCreateCode);
    instance.SetImageXScale(record.xscale);
    instance.SetImageYScale(record.yscale);
    instance.m_imageSpeed = record.imageSpeed;
    instance.m_imageIndex = float(record.imageIndex);
    instance.m_sequenceHead = float(record.imageIndex);
    instance.m_sequenceHeadPrevious = float(record.imageIndex);
    instance.m_imageBlend = record.colour & 0xFFFFFF;
    instance.UpdateUntransformedFlag();
    instance.m_imageAlpha = float(record.colour >> 24) / 255.0f;
    instance.UpdateUntransformedFlag();
    instance.SetImageAngle(record.rotation);
}

// An object that takes part in no collisions becomes a collision target when an ancestor does.
void MarkCollisionTargetFromAncestors(CObject* object)
{
    constexpr uint32_t kCollides = OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET;
    if (object == nullptr || (object->m_flags & kCollides) != 0) return;
    for (CObject* ancestor = object->m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if ((ancestor->m_flags & kCollides) != 0) {
            object->m_flags |= OBJECT_COLLISION_TARGET;
            return;
        }
    }
}

} // namespace

CRoom::CRoom() = default;

CRoom::~CRoom()
{
    CRoom* const previous = Run_Room;
    Run_Room = this;
    if (g_GeneralInfo.CurrentRuntime()) {
        for (CInstance* instance = m_activeFirst; instance != nullptr;) {
            CInstance* next = instance->m_roomNext;
            constexpr uint32_t kSkip = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT;
            if ((instance->m_instanceFlags & kSkip) == 0)
                Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
            instance = next;
        }
        for (CInstance* carried : RoomChange_CarriedInstances())
            if (carried != nullptr && (OnList(m_activeFirst, carried) || OnList(m_deactivatedFirst, carried)))
                DetachInstanceKeepObject(carried);
    }
    m_record.reset();
    Reset();
    Run_Room = previous == this ? nullptr : previous;
}

void CRoom::Reset()
{
    m_record.reset();
    m_caption.clear();
    m_hasCreationCodeText = false;
    m_creationCode = nullptr;
    m_width = 640;
    m_height = 480;
    m_speed = 30;
    m_persistent = false;
    m_backgroundColour = 0xC0C0C0;
    m_showBackgroundColour = true;
    m_physicsWorldEnabled = false;
    m_gravityX = m_gravityY = 0;
    m_pixelsToMetres = 0.0f;
    m_backgrounds.fill(RoomBackground{});
    m_viewsEnabled = m_clearWindowBeforeViews = m_clearDisplayBuffer = false;
    m_views.fill(RoomView{});
    FreeActiveInstances();
    FreeDeactivatedInstances();
    m_createdIds.clear();
    m_tiles.clear();
    m_lastTileIndex = -1;
}

bool CRoom::LoadFromChunk(DataReader& record)
{
    const uint32_t nameAt = record.U32();
    const uint32_t captionAt = record.U32();
    const int32_t width = record.I32();
    const int32_t height = record.I32();
    const int32_t speed = record.I32();
    const bool persistent = record.U32() != 0;
    const uint32_t colour = record.U32();
    const bool showColour = record.U32() != 0;
    const int32_t creationCode = record.I32();
    const uint32_t flags = record.U32();
    const uint32_t backgroundList = record.U32();
    const uint32_t viewList = record.U32();
    const uint32_t instanceList = record.U32();
    const uint32_t tileList = record.U32();
    const bool physics = record.U32() != 0;
    record.Skip(16);
    const float gravityX = record.F32();
    const float gravityY = record.F32();
    const float pixelsToMetres = record.F32();
    const char* name = record.StringAt(nameAt);
    const char* caption = record.StringAt(captionAt);

    std::array<RoomBackground, ROOM_SLOT_COUNT> backgrounds{};
    ReadSlots(record, backgroundList, kBackgroundEntrySize, backgrounds, ReadBackground);
    std::array<RoomView, ROOM_SLOT_COUNT> views{};
    ReadSlots(record, viewList, kViewEntrySize, views, ReadView);
    auto own = std::make_shared<RoomRecord>();
    own->speed = speed;
    own->instances = ReadEntries<RoomInstanceRecord>(record, instanceList, kInstanceEntrySize, ReadInstanceEntry);
    own->tiles = ReadEntries<RoomTileRecord>(record, tileList, kTileEntrySize, ReadTileEntry);
    if (record.Failed()) return false;

    Reset();
    m_name = name != nullptr ? name : "";
    m_caption = caption != nullptr ? caption : "";
    m_width = width;
    m_height = height;
    m_speed = speed;
    m_persistent = persistent;
    m_backgroundColour = colour;
    m_showBackgroundColour = showColour;
    m_hasCreationCodeText = true;
    m_creationCode = creationCode >= 0 ? Code_GetByIndex(Code_Add(creationCode, 0)) : nullptr;
    m_viewsEnabled = (flags & 1) != 0;
    m_clearWindowBeforeViews = (flags & 2) != 0;
    m_clearDisplayBuffer = (flags & 4) == 0;
    if (g_GeneralInfo.formatVersion >= 6) {
        m_physicsWorldEnabled = physics;
        m_gravityX = int32_t(gravityX);
        m_gravityY = int32_t(gravityY);
        m_pixelsToMetres = pixelsToMetres;
    }
    m_backgrounds = backgrounds;
    m_views = views;
    own->hasInstanceList = !own->instances.empty();
    for (RoomInstanceRecord& entry : own->instances) {
        entry.creationCode = Code_Add(entry.creationCode, 0);
        entry.preCreateCode = Code_Add(entry.preCreateCode, 0);
    }
    m_record = std::move(own);
    return true;
}

void CRoom::CreateOwnRecord()
{
    m_record = std::make_shared<RoomRecord>();
}

void CRoom::InstantiateFromTemplate(const CRoom* source, bool resetFirst, bool fromRecords)
{
    if (resetFirst) Reset();
    if (source == nullptr) return;
    m_caption = source->m_caption;
    m_width = source->m_width;
    m_height = source->m_height;
    m_speed = source->m_speed;
    m_persistent = source->m_persistent;
    m_backgroundColour = source->m_backgroundColour;
    m_showBackgroundColour = source->m_showBackgroundColour;
    m_hasCreationCodeText = source->m_hasCreationCodeText;
    m_creationCode = source->m_creationCode;
    m_physicsWorldEnabled = source->m_physicsWorldEnabled;
    m_gravityX = source->m_gravityX;
    m_gravityY = source->m_gravityY;
    m_pixelsToMetres = source->m_pixelsToMetres;
    m_backgrounds = source->m_backgrounds;
    m_viewsEnabled = source->m_viewsEnabled;
    m_clearWindowBeforeViews = source->m_clearWindowBeforeViews;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;
    for (size_t i = 0; i < m_views.size(); ++i) {
        const int32_t surface = m_views[i].surfaceId;
        m_views[i] = source->m_views[i];
        m_views[i].surfaceId = surface;
        m_views[i].cameraId = -1; // no camera manager yet
    }

    if (!m_ownsRecordCopy) {
        m_record = source->m_record;
    } else {
        auto own = std::make_shared<RoomRecord>();
        if (source->m_record) *own = *source->m_record;
        m_record = std::move(own);
    }

    if (!fromRecords || !source->m_record) {
        if (!m_ownsRecordCopy) m_tiles = source->m_tiles;
        return;
    }
    const RoomRecord& record = *source->m_record;
    m_createdIds.clear();
    if (record.hasInstanceList) {
        m_createdIds.reserve(record.instances.size());
        for (const RoomInstanceRecord& entry : record.instances) {
            if (entry.objectIndex < 0 || RoomChange_IsCarried(entry.id)) continue;
            auto* instance = new CInstance(float(entry.x), float(entry.y), entry.id, entry.objectIndex, true);
            ApplyRecordLook(*instance, entry);
            g_EventObject = entry.objectIndex;
            ObjectContainer_Add(instance);
            InsertInstanceByDepth(instance);
            InstanceHash_Add(instance);
            SpatialIndex_Touch(instance);
            m_createdIds.push_back(entry.id);
        }
    }
    m_tiles.clear();
    m_tiles.reserve(record.tiles.size());
    for (const RoomTileRecord& tile : record.tiles) m_tiles.push_back(TileOf(tile));
}

int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex)
{
    if (!m_record) CreateOwnRecord();
    RoomInstanceRecord entry;
    entry.x = int32_t(x);
    entry.y = int32_t(y);
    entry.objectIndex = objectIndex;
    entry.id = int32_t(++g_InstanceIdCounter);
    // No code: slot 0 of the room code table belongs to the first entry read from the file,
    // whose creation code the new instance must not run.
    entry.creationCode = -1;
    entry.preCreateCode = -1;
    m_record->instances.push_back(entry);
    m_record->hasInstanceList = true;
    return entry.id;
}

void CRoom::InsertInstanceByDepth(CInstance* instance)
{
    ++m_activeCount;
    CInstance* after = m_activeLast;
    while (after != nullptr && after->m_sortDepth > instance->m_depth) after = after->m_roomPrevious;
    if (after == nullptr) {
        instance->m_roomPrevious = nullptr;
        instance->m_roomNext = m_activeFirst;
        if (m_activeFirst) m_activeFirst->m_roomPrevious = instance;
        m_activeFirst = instance;
        if (m_activeLast == nullptr) m_activeLast = instance;
    } else {
        instance->m_roomPrevious = after;
        instance->m_roomNext = after->m_roomNext;
        if (after->m_roomNext) after->m_roomNext->m_roomPrevious = instance;
        else m_activeLast = instance;
        after->m_roomNext = instance;
    }
    instance->m_sortDepth = instance->m_depth;
}

void CRoom::AddInstance(CInstance* instance)
{
    ObjectContainer_Add(instance);
    InsertInstanceByDepth(instance);
    InstanceHash_Add(instance);
    MarkCollisionTargetFromAncestors(instance->m_object);
    SpatialIndex_Touch(instance);
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex)
{
    auto* instance = new CInstance(x, y, int32_t(++g_InstanceIdCounter), objectIndex, true);
    instance->m_depth = float(depth);
    AddInstance(instance);
    return instance;
}

void CRoom::DeleteInstance(CInstance* instance, bool leaveRoot)
{
    InstanceHash_Remove(instance);
    instance->Detach();
    if (leaveRoot) ObjectContainer_Remove(instance);
    RemoveInstance(instance);
}

void CRoom::DetachInstanceKeepObject(CInstance* instance)
{
    CObject* const object = instance->m_object;
    InstanceHash_Remove(instance);
    instance->Detach();
    instance->m_object = object;
    RemoveInstance(instance);
}

void CRoom::UnlinkInstance(CInstance* instance)
{
    if (!OnList(m_activeFirst, instance) && !OnList(m_deactivatedFirst, instance)) return;
    RemoveInstance(instance);
    ObjectContainer_Remove(instance);
}

void CRoom::RemoveInstance(CInstance* instance)
{
    if (OnList(m_activeFirst, instance)) {
        Unlink(m_activeFirst, m_activeLast, instance);
        --m_activeCount;
    } else if (OnList(m_deactivatedFirst, instance)) {
        Unlink(m_deactivatedFirst, m_deactivatedLast, instance);
        --m_deactivatedCount;
    }
}

void CRoom::ResortInstance(CInstance* instance)
{
    if (!OnList(m_activeFirst, instance)) return;
    Unlink(m_activeFirst, m_activeLast, instance);
    --m_activeCount;
    InsertInstanceByDepth(instance);
}

void CRoom::FreeActiveInstances()
{
    // Each release takes the head, so the instance's own detach finds it at once.
    while (m_activeFirst != nullptr) DeleteInstance(m_activeFirst, true);
}

void CRoom::FreeDeactivatedInstances()
{
    while (m_deactivatedFirst != nullptr) DeleteInstance(m_deactivatedFirst, true);
}

void CRoom::RemoveDestroyedInstances(bool)
{
    // No rollback layer exists yet, so there are no pending destructions to carry out first.
    for (CInstance** first : {&m_activeFirst, &m_deactivatedFirst}) {
        for (CInstance* instance = *first; instance != nullptr;) {
            CInstance* next = instance->m_roomNext;
            if ((instance->m_instanceFlags & INSTANCE_DESTROYED) != 0) DeleteInstance(instance, true);
            instance = next;
        }
    }
}

void CRoom::CleanUpPersistentInstances()
{
    for (CInstance* instance = m_activeFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & INSTANCE_PERSISTENT) != 0)
            Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
        instance = next;
    }
}

void CRoom::ScrollBackgrounds()
{
    for (RoomBackground& background : m_backgrounds) {
        background.x += background.hspeed;
        background.y += background.vspeed;
    }
}

void CRoom::SortTilesByDepth()
{
    bool ordered = true;
    for (size_t i = 1; i < m_tiles.size() && ordered; ++i) ordered = m_tiles[i].depth <= m_tiles[i - 1].depth;
    if (ordered) return;
    for (size_t i = 1; i < m_tiles.size(); ++i) {
        const LegacyTile tile = m_tiles[i];
        size_t at = i;
        while (at > 0 && tile.depth > m_tiles[at - 1].depth) {
            m_tiles[at] = m_tiles[at - 1];
            --at;
        }
        m_tiles[at] = tile;
    }
}

void Run_ProcessActivations(CRoom* room)
{
    if (room == nullptr) return;
    for (CInstance* instance = room->m_deactivatedFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) == 0) {
            Unlink(room->m_deactivatedFirst, room->m_deactivatedLast, instance);
            --room->m_deactivatedCount;
            room->InsertInstanceByDepth(instance);
            instance->m_instanceFlags &= ~INSTANCE_IN_DEACTIVATED_LIST;
            if (instance->m_object != nullptr) instance->m_object->AddInstance(instance);
        }
        instance = next;
    }
    for (CInstance* instance = room->m_activeFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) {
            Unlink(room->m_activeFirst, room->m_activeLast, instance);
            --room->m_activeCount;
            Append(room->m_deactivatedFirst, room->m_deactivatedLast, instance);
            ++room->m_deactivatedCount;
            if (instance->m_object != nullptr) instance->m_object->RemoveInstance(instance);
            instance->m_instanceFlags |= INSTANCE_IN_DEACTIVATED_LIST;
        }
        instance = next;
    }
}
