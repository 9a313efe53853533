/*
 * Builds, fills and tears down rooms, and keeps the instances of each on two linked lists, active
 * and deactivated. LoadFromChunk turns a data-file record into a definition with a RoomRecord, and
 * InstantiateFromTemplate copies a definition into another room, on request creating instances and
 * tiles from that record. Destruction takes two steps: marking an instance raises a count shared
 * by all rooms, and RemoveDestroyedInstances later takes the marked ones out. Linking and
 * unlinking move g_RoomListsGeneration on, which makes a recorded active order stale. Layer work
 * goes through hooks that may be null and are then skipped.
 */
#include "runner/world/Room.h"

#include <algorithm>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/ObjectContainer.h"
#include "runner/data/Code.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/LayoutReader.h"
#include "runner/world/Cameras.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/Object.h"
#include "runner/world/PhysicsHooks.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomLayerHooks.h"
#include "runner/world/SpatialIndex.h"
#include "sprite/Background.h"

// Physics worlds belong to the physics bridge, reached through Physics_Services; layers and
// cameras are the layer subsystem's, reached through Room_LayerServices and World_Cameras.

CRoom* Run_Room = nullptr;
uint32_t g_RoomListsGeneration = 0;

namespace {

// Shared by all rooms and counting marks, not distinct instances: one marked twice counts twice.
// It only decides whether a removal pass runs and whether it rebuilds the collision tree.
int32_t s_destroyedCount = 0;

// The caller passes the two ends of the list that really holds the instance and adjusts that
// list's count itself; neither is checked here.
void Unlink(CInstance*& first, CInstance*& last, CInstance* instance)
{
    ++g_RoomListsGeneration;
    if (instance->m_roomPrevious) instance->m_roomPrevious->m_roomNext = instance->m_roomNext;
    if (instance->m_roomNext) instance->m_roomNext->m_roomPrevious = instance->m_roomPrevious;
    if (first == instance) first = instance->m_roomNext;
    if (last == instance) last = instance->m_roomPrevious;
    // Cleared links matter to RemoveInstance, which takes a null previous link on an instance that
    // heads neither list as proof that it is already off both. They also mean a walk must fetch
    // its next pointer before unlinking.
    instance->m_roomNext = nullptr;
    instance->m_roomPrevious = nullptr;
}

// Adds at the tail without looking at depth, so it suits the unordered deactivated list; the
// active list goes through InsertInstanceByDepth. The count is left to the caller.
void Append(CInstance*& first, CInstance*& last, CInstance* instance)
{
    ++g_RoomListsGeneration;
    instance->m_roomPrevious = last;
    instance->m_roomNext = nullptr;
    if (last)
        last->m_roomNext = instance;
    else
        first = instance;
    last = instance;
}

// Walks the list link by link, so the cost grows with its length. An empty list or a null instance
// gives false.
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
    // The count is checked before the vector is sized, so a corrupt one cannot ask for a huge
    // allocation; the caller then gets an empty list.
    if (!list.CountFits(count, 4)) {
        list.Fail("room list of %u entries runs past the image", count);
        return offsets;
    }
    offsets.resize(count);
    for (uint32_t& at : offsets) at = list.U32();
    return offsets;
}

// The slots past the eighth do not exist: extra entries in a list are ignored rather than
// written beyond the room's eight records. The entries read, in slot order.
template <class Entry, class Slot>
std::vector<Entry> ReadSlots(DataReader& record, FileOffset list, std::array<Slot, ROOM_SLOT_COUNT>& slots,
                             Slot (*slotOf)(const Entry&))
{
    const std::vector<uint32_t> offsets = ReadOffsetList(record, list.value);
    std::vector<Entry> entries;
    // Slots without an entry keep what the caller put there: a list of 3 offsets fills slots 0 to
    // 2 and leaves the rest at their defaults. The returned entries share the slots' indices,
    // which LoadFromChunk relies on when it gives each view its camera.
    for (size_t i = 0; i < offsets.size() && i < slots.size(); ++i) {
        DataReader entry = record.RecordAt(offsets[i], Layout_Size<Entry>());
        Entry& read = entries.emplace_back();
        Layout_Read(entry, read);
        slots[i] = slotOf(read);
    }
    return entries;
}

// The run-time slot keeps positions and speeds as reals; the stretch needs the background's
// size, which CRoom::StretchBackgrounds applies once the backgrounds are read.
RoomBackground BackgroundOf(const RoomBackgroundRecord& entry)
{
    // Scale, blend and alpha have no source in the entry and keep the defaults of RoomBackground:
    // scale 1, blend 0xFFFFFF, alpha 1.
    RoomBackground slot;
    slot.visible = entry.visible;
    slot.foreground = entry.foreground;
    slot.index = entry.index;
    slot.x = float(entry.x);
    slot.y = float(entry.y);
    slot.tileHorizontally = entry.tileHorizontally;
    slot.tileVertically = entry.tileVertically;
    slot.hspeed = float(entry.hspeed);
    slot.vspeed = float(entry.vspeed);
    slot.stretch = entry.stretch;
    return slot;
}

RoomView ViewOf(const RoomViewRecord& entry)
{
    // Angle, surface and camera keep their defaults here. The camera id stays -1 until
    // LoadFromChunk creates the cameras, after the layers are loaded.
    RoomView slot;
    slot.visible = entry.visible;
    slot.viewX = float(entry.viewX);
    slot.viewY = float(entry.viewY);
    slot.viewWidth = float(entry.viewWidth);
    slot.viewHeight = float(entry.viewHeight);
    slot.portX = entry.portX;
    slot.portY = entry.portY;
    slot.portWidth = entry.portWidth;
    slot.portHeight = entry.portHeight;
    slot.hborder = entry.hborder;
    slot.vborder = entry.vborder;
    slot.hspeed = entry.hspeed;
    slot.vspeed = entry.vspeed;
    slot.objectToFollow = entry.objectToFollow;
    return slot;
}

// Unlike ReadSlots this has no upper limit on the number of entries.
template <class Entry>
std::vector<Entry> ReadEntries(DataReader& record, FileOffset list)
{
    std::vector<Entry> entries;
    for (uint32_t offset : ReadOffsetList(record, list.value)) {
        DataReader entry = record.RecordAt(offset, Layout_Size<Entry>());
        Layout_Read(entry, entries.emplace_back());
        // Stops at the first bad entry instead of working through the rest of the offsets. That
        // entry stays in the result, but LoadFromChunk checks the same reader and gives up before
        // keeping the vector.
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
    // The colour packs alpha in its top byte and the blend colour in the low 24 bits: 0x80FFFFFF
    // gives blend 0xFFFFFF and alpha 128/255, about 0.5.
    tile.blend = record.colour & 0xFFFFFF;
    tile.alpha = float(record.colour >> 24) / 255.0f;
    tile.visible = true;
    return tile;
}

// Expects code fields that are already slots of the room code table, as LoadFromChunk and
// AddInstanceRecord leave them. The code is only attached to the instance here, not run.
void ApplyRecordLook(CInstance& instance, const RoomInstanceRecord& record)
{
    instance.m_creationCode = Code_GetByIndex(record.creationCode);
    instance.m_preCreateCode = Code_GetByIndex(record.preCreateCode);
    instance.SetImageXScale(record.xscale);
    instance.SetImageYScale(record.yscale);
    instance.m_imageSpeed = record.imageSpeed;
    // The start frame goes into the image index and both sequence heads, so that all three agree
    // from the outset.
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
    // The mark is set on the object, not the instance, so after the first instance of such an
    // object later calls return at the test below. Either flag on an ancestor is enough, and the
    // walk ends at the first one that has it.
    constexpr uint32_t kCollides = OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET;
    if (object == nullptr || (object->m_flags & kCollides) != 0) return;
    for (const CObject* ancestor : Object_Chain(object->m_parent)) {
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
    // The clean-up events and the Reset below run with this room as the current one. Afterwards
    // the former room is put back, or null if the room being destroyed was itself the current one.
    CRoom* const previous = Run_Room;
    Run_Room = this;
    if (g_GeneralInfo.CurrentRuntime()) {
        for (CInstance* instance = m_activeFirst; instance != nullptr;) {
            CInstance* next = instance->m_roomNext;
            // Destroyed, deactivated and persistent instances get no clean-up event here; active
            // persistent ones can get theirs from CleanUpPersistentInstances.
            constexpr uint32_t kSkip = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT;
            if ((instance->m_instanceFlags & kSkip) == 0) Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
            instance = next;
        }
        // Instances carried to the next room must leave the lists before Reset, which deletes
        // everything still linked.
        for (CInstance* carried : RoomChange_CarriedInstances())
            if (carried != nullptr && (OnList(m_activeFirst, carried) || OnList(m_deactivatedFirst, carried)))
                DetachInstanceKeepObject(carried);
    }
    m_record.reset();
    Reset();
    Run_Room = previous == this ? nullptr : previous;
    // The reset above rebuilt the tree over this room, current only for its clean-up events; the
    // room that runs would be left with flagged instances missing from an empty tree.
    if (Run_Room != nullptr) CollisionTree_Rebuild(true);
}

// Leaves m_name and m_ownsRecordCopy as they are. InstantiateFromTemplate depends on that: it
// reads m_ownsRecordCopy after resetting to decide between sharing and copying the record.
void CRoom::Reset()
{
    // The layers go first: instances freed below find no element to leave.
    m_layers.reset();
    if (m_physicsWorld != nullptr) Physics_Services().destroyRoomWorld(this);
    m_effectLayers.clear();
    m_sequenceElements.clear();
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
    // Comes last, once both lists are empty, so the index is told of the clearing after every
    // instance has gone.
    SpatialIndex_RoomCleared();
}

void CRoom::AddEffectLayer(int32_t layerId)
{
    if (std::find(m_effectLayers.begin(), m_effectLayers.end(), layerId) == m_effectLayers.end())
        m_effectLayers.push_back(layerId);
}

void CRoom::RemoveEffectLayer(int32_t layerId)
{
    const auto found = std::find(m_effectLayers.begin(), m_effectLayers.end(), layerId);
    if (found == m_effectLayers.end()) return;
    *found = m_effectLayers.back();
    // The last id has been copied over the removed one, so nothing else shifts: removing 4 from
    // {4, 7, 9} leaves {9, 7}. If the removed id is the last, the copy changes nothing and the pop
    // alone removes it.
    m_effectLayers.pop_back();
}

// AddSequenceElement does not look for duplicates, and this removes just the first match, so an id
// added twice needs two removals.
void CRoom::RemoveSequenceElement(int32_t elementId)
{
    const auto found = std::find(m_sequenceElements.begin(), m_sequenceElements.end(), elementId);
    if (found == m_sequenceElements.end()) return;
    *found = m_sequenceElements.back();
    m_sequenceElements.pop_back();
}

// The header, slots, instances and tiles are read into locals first, so a failure there leaves the
// room as it was. Failures in the layers or the sequence list come after Reset; a false return
// therefore does not promise that the old contents are still there.
bool CRoom::LoadFromChunk(DataReader& record)
{
    RoomHeaderRecord header;
    Layout_Read(record, header);
    std::array<RoomBackground, ROOM_SLOT_COUNT> backgrounds{};
    ReadSlots(record, header.backgrounds, backgrounds, BackgroundOf);
    std::array<RoomView, ROOM_SLOT_COUNT> views{};
    const std::vector<RoomViewRecord> viewRecords = ReadSlots(record, header.views, views, ViewOf);
    auto own = std::make_shared<RoomRecord>();
    own->speed = header.speed;
    own->instances = ReadEntries<RoomInstanceRecord>(record, header.instances);
    own->tiles = ReadEntries<RoomTileRecord>(record, header.tiles);
    if (record.Failed()) return false;

    Reset();
    m_name = header.name != nullptr ? header.name : "";
    m_caption = header.caption != nullptr ? header.caption : "";
    m_width = header.width;
    m_height = header.height;
    m_speed = header.speed;
    m_persistent = header.persistent;
    m_backgroundColour = header.backgroundColour;
    m_showBackgroundColour = header.showBackgroundColour;
    m_hasCreationCodeText = true;
    // A negative index means the room has no creation code. Otherwise Code_Add gives the index a
    // slot in the room code table, and the pointer is fetched through that slot.
    m_creationCode = header.creationCode >= 0 ? Code_GetByIndex(Code_Add(header.creationCode, 0)) : nullptr;
    m_viewsEnabled = (header.flags & ROOM_FLAG_VIEWS_ENABLED) != 0;
    m_clearWindowBeforeViews = (header.flags & ROOM_FLAG_CLEAR_WINDOW_BEFORE_VIEWS) != 0;
    // The file's flag has the opposite sense: it asks to keep the display buffer, so the member is
    // true when the bit is clear.
    m_clearDisplayBuffer = (header.flags & ROOM_FLAG_KEEP_DISPLAY_BUFFER) == 0;
    // For earlier formats the physics fields of the header are ignored and the values from Reset
    // stay: no world, zero gravity, zero scale.
    if (g_GeneralInfo.formatVersion >= ROOM_PHYSICS_FORMAT) {
        m_physicsWorldEnabled = header.physicsWorld;
        m_gravityX = Convert_ClampToInt32(header.gravityX);
        m_gravityY = Convert_ClampToInt32(header.gravityY);
        m_pixelsToMetres = header.pixelsToMetres;
        if (m_physicsWorldEnabled) Physics_Services().createRoomWorld(this);
    }
    m_backgrounds = backgrounds;
    m_views = views;
    // Layer records from level 2 on, after the header.
    const int16_t level = int16_t(header.flags >> ROOM_FLAG_LEVEL_SHIFT);
    if (level >= 2 && Room_LayerServices().load != nullptr) {
        const uint32_t layers = record.U32At(record.Begin() + ROOM_HEADER_SIZE);
        if (record.Failed() || !Room_LayerServices().load(this, record, layers)) return false;
    }
    // The sequences it lists, from level 3: a count and that many sequence indices.
    if (level >= 3 && Room_LayerServices().addSequenceLayer != nullptr) {
        // Two offsets follow the header: the layers' first, then this one, 4 bytes on. Offset 0
        // means no list, yet the hook is still called, with an empty vector.
        const uint32_t list = record.U32At(record.Begin() + ROOM_HEADER_SIZE + 4);
        std::vector<int32_t> sequences;
        if (list != 0) {
            DataReader entries = record.RecordAt(list, 4);
            const int32_t count = entries.I32();
            // The sign is tested before the cast, since a negative count would turn into an
            // enormous unsigned one. A count that is refused leaves the vector empty.
            if (count > 0 && entries.CountFits(uint64_t(count), 4)) {
                sequences.resize(size_t(count));
                for (int32_t& index : sequences) index = entries.I32();
            }
        }
        if (record.Failed()) return false;
        Room_LayerServices().addSequenceLayer(this, sequences);
    }
    // Every view record of a definition gets a camera, enabled or not; rooms copy them.
    if (g_GeneralInfo.CurrentRuntime())
        for (size_t i = 0; i < viewRecords.size(); ++i)
            m_views[i].cameraId = World_Cameras().createFromRoomView(viewRecords[i]);
    // An empty list is recorded as no list, and InstantiateFromTemplate then skips instance
    // creation.
    own->hasInstanceList = !own->instances.empty();
    // Turns the data file's code indexes into slots of the room code table. It must happen exactly
    // once per entry, before the record is shared: a second pass would treat slots as file
    // indexes.
    for (RoomInstanceRecord& entry : own->instances) {
        entry.creationCode = Code_Add(entry.creationCode, 0);
        entry.preCreateCode = Code_Add(entry.preCreateCode, 0);
    }
    m_record = std::move(own);
    return true;
}

// Replaces whatever record the room had with an empty one. Rooms that shared the old record keep
// it, as the pointer is reference-counted.
void CRoom::CreateOwnRecord()
{
    m_record = std::make_shared<RoomRecord>();
}

// Without resetFirst the instances already in this room stay, and new ones are linked in among
// them. A null source leaves the room merely reset, or untouched when no reset was asked for.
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
    // Done before the instance loop below, which asks for each instance's physics fixture in this
    // room.
    if (source->m_physicsWorld != nullptr) Physics_Services().copyRoomWorld(this, source);
    m_backgrounds = source->m_backgrounds;
    m_viewsEnabled = source->m_viewsEnabled;
    m_clearWindowBeforeViews = source->m_clearWindowBeforeViews;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;
    // A live room's views draw through copies of the definition's cameras, which go with the
    // room; a copied definition keeps copies of its own for good.
    const bool cameras = g_GeneralInfo.CurrentRuntime();
    for (size_t i = 0; i < m_views.size(); ++i) {
        // The surface belongs to this room's own view, so it survives the copy of the source's
        // view. After a reset it is -1, the screen.
        const int32_t surface = m_views[i].surfaceId;
        m_views[i] = source->m_views[i];
        m_views[i].surfaceId = surface;
        m_views[i].cameraId = cameras ? World_Cameras().cloneCamera(source->m_views[i].cameraId, fromRecords) : -1;
    }

    if (Room_LayerServices().build != nullptr) Room_LayerServices().build(this, source);
    // A shared record means that an entry added through one room shows up in every room holding
    // it. A room with m_ownsRecordCopy set gets a deep copy instead, or an empty record when the
    // source has none.
    if (!m_ownsRecordCopy) {
        m_record = source->m_record;
    } else {
        auto own = std::make_shared<RoomRecord>();
        if (source->m_record) *own = *source->m_record;
        m_record = std::move(own);
    }

    // Without records to build from, no instances are made. A room that shares its record takes
    // the source's current tiles; one with its own copy keeps the tiles it has.
    if (!fromRecords || !source->m_record) {
        if (!m_ownsRecordCopy) m_tiles = source->m_tiles;
        return;
    }
    const RoomRecord& record = *source->m_record;
    m_createdIds.clear();
    if (record.hasInstanceList) {
        m_createdIds.reserve(record.instances.size());
        for (const RoomInstanceRecord& entry : record.instances) {
            // An entry with a negative object index makes nothing. An entry whose id is being
            // carried over is skipped because that instance already exists: with entries 101 and
            // 102 and 101 carried, only 102 is created, and two instances never share the id.
            if (entry.objectIndex < 0 || RoomChange_IsCarried(entry.id)) continue;
            // The look is applied before the instance is linked or indexed. Linking is done step
            // by step rather than through AddInstance, so neither that method's layer hooks nor
            // its collision-target marking are reached from this loop.
            auto* instance = new CInstance(float(entry.x), float(entry.y), entry.id, entry.objectIndex, true);
            ApplyRecordLook(*instance, entry);
            Instance_CreatePhysicsFixture(instance, this);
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

// Changes only the record; no live instance appears until a room is instantiated from it. The
// entry is visible to every room that shares the record.
int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex)
{
    if (!m_record) CreateOwnRecord();
    RoomInstanceRecord entry;
    // room_instance_add's position, any number a script gives.
    entry.x = Convert_ClampToInt32(x);
    entry.y = Convert_ClampToInt32(y);
    entry.objectIndex = objectIndex;
    // The counter is raised first, so a counter at 500 gives id 501 and leaves 501 as the last id
    // used. Live instances draw from the same counter.
    entry.id = int32_t(++g_InstanceIdCounter);
    // No code: slot 0 of the room code table belongs to the first entry read from the file,
    // whose creation code the new instance must not run.
    entry.creationCode = -1;
    entry.preCreateCode = -1;
    m_record->instances.push_back(entry);
    // Needed for a record that started without entries, whose flag is false; the new entry would
    // otherwise be passed over at instantiation.
    m_record->hasInstanceList = true;
    return entry.id;
}

// Only one walk may record at a time. A walk nested inside another gets false and must not record,
// or it would clear and mix up the outer walk's order.
bool CRoom::BeginActiveOrder()
{
    if (m_activeOrderRecording) return false;
    m_activeOrderRecording = true;
    m_activeOrderMade = false;
    m_activeOrder.clear();
    return true;
}

void CRoom::EndActiveOrder(uint32_t generation)
{
    m_activeOrderRecording = false;
    // The generation is the value read before the walk began. If it was 7 and an instance was
    // linked meanwhile, the counter now reads 8 and the record is dropped, since it may miss or
    // misplace that instance.
    m_activeOrderMade = generation == g_RoomListsGeneration;
    m_activeOrderGeneration = generation;
}

// The instance must not be on a list already, because its old links are overwritten. The search
// compares the sort depth stored with each linked instance, not its current depth, so a depth
// changed since linking cannot upset the order until ResortInstance runs.
void CRoom::InsertInstanceByDepth(CInstance* instance)
{
    ++g_RoomListsGeneration;
    ++m_activeCount;
    // Searching from the tail puts equal depths in arrival order: inserting depth 10 into 0, 10,
    // 10, 20 passes the 20, stops at the second 10 and links in behind it.
    CInstance* after = m_activeLast;
    while (after != nullptr && after->m_sortDepth > instance->m_depth) after = after->m_roomPrevious;
    // Either the list is empty or every sort depth in it is greater, so the instance becomes the
    // head, and the tail as well if there was none.
    if (after == nullptr) {
        instance->m_roomPrevious = nullptr;
        instance->m_roomNext = m_activeFirst;
        if (m_activeFirst) m_activeFirst->m_roomPrevious = instance;
        m_activeFirst = instance;
        if (m_activeLast == nullptr) m_activeLast = instance;
    } else {
        instance->m_roomPrevious = after;
        instance->m_roomNext = after->m_roomNext;
        if (after->m_roomNext)
            after->m_roomNext->m_roomPrevious = instance;
        else
            m_activeLast = instance;
        after->m_roomNext = instance;
    }
    instance->m_sortDepth = instance->m_depth;
}

void CRoom::AddInstance(CInstance* instance, CLayer* layer)
{
    ObjectContainer_Add(instance);
    InsertInstanceByDepth(instance);
    InstanceHash_Add(instance);
    MarkCollisionTargetFromAncestors(instance->m_object);
    SpatialIndex_Touch(instance);
    // With a layer given but no hook for placing on a layer, the general hook is used and picks
    // the layer itself.
    RoomLayerServices& layers = Room_LayerServices();
    if (layer != nullptr && layers.addInstanceOnLayer != nullptr)
        layers.addInstanceOnLayer(this, layer, instance);
    else if (layers.addInstance != nullptr)
        layers.addInstance(this, instance);
}

namespace {

// Refused before the instance is made, so that a raised error leaves nothing half-made behind.
bool ManagedCreationRefused(int32_t objectIndex)
{
    // The guard counts nested sections, and at 0 nothing is refused. An unknown object index is
    // let through as well; only objects flagged as managed are stopped.
    if (ManagedObjectGuard_Depth() <= 0) return false;
    const CObject* object = Object_Find(objectIndex);
    if (object == nullptr || (object->m_flags & OBJECT_MANAGED) == 0) return false;
    PTError("Unable to create managed object during draw or destroy event and before the rollback start event. %s",
            ManagedObjectGuard_Reason());
    return true;
}

} // namespace

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex)
{
    if (ManagedCreationRefused(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, int32_t(++g_InstanceIdCounter), objectIndex, true);
    // The depth must be set before AddInstance, which sorts the instance into the active list by
    // it. The same holds in CreateInstanceOnLayer.
    instance->m_depth = float(depth);
    Instance_CreatePhysicsFixture(instance, this);
    AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t depth, int32_t objectIndex)
{
    // A null layer returns before the managed-object check, so it raises no error and uses up no
    // id.
    if (layer == nullptr || ManagedCreationRefused(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, int32_t(++g_InstanceIdCounter), objectIndex, true);
    instance->m_depth = float(depth);
    Instance_CreatePhysicsFixture(instance, this);
    AddInstance(instance, layer);
    return instance;
}

// The instance's own Detach already takes it off the room's lists, so the RemoveInstance at the
// end usually finds nothing to do and returns at once. With leaveRoot false the instance stays in
// the root container.
void CRoom::DeleteInstance(CInstance* instance, bool leaveRoot)
{
    InstanceHash_Remove(instance);
    instance->Detach();
    if (leaveRoot) ObjectContainer_Remove(instance);
    RemoveInstance(instance);
}

void CRoom::DetachInstanceKeepObject(CInstance* instance)
{
    // The object pointer is saved across Detach and put back because the instance lives on. The
    // root container is not touched, so the instance stays held while it belongs to no room.
    CObject* const object = instance->m_object;
    InstanceHash_Remove(instance);
    instance->Detach();
    instance->m_object = object;
    RemoveInstance(instance);
}

void CRoom::UnlinkInstance(CInstance* instance)
{
    // An instance on neither list is left entirely alone, root container included. For a listed
    // one the id index still finds it afterwards, as InstanceHash_Remove is not called.
    if (!OnList(m_activeFirst, instance) && !OnList(m_deactivatedFirst, instance)) return;
    RemoveInstance(instance);
    ObjectContainer_Remove(instance);
}

void CRoom::RemoveInstance(CInstance* instance)
{
    // An instance already off both lists (the second removal of every delete) is known at once:
    // walking the lists for it made emptying a room quadratic in its instances.
    if (instance->m_roomPrevious == nullptr && instance != m_activeFirst && instance != m_deactivatedFirst) return;
    if (OnList(m_activeFirst, instance)) {
        Unlink(m_activeFirst, m_activeLast, instance);
        --m_activeCount;
    } else if (OnList(m_deactivatedFirst, instance)) {
        Unlink(m_deactivatedFirst, m_deactivatedLast, instance);
        --m_deactivatedCount;
    }
    // A repeated removal returns at the first test above, so it does not tell the layers about the
    // same instance twice.
    if (Room_LayerServices().removeInstance != nullptr) Room_LayerServices().removeInstance(this, instance);
}

void CRoom::UpdateLayers()
{
    if (Room_LayerServices().update != nullptr) Room_LayerServices().update(this);
}

// Call it after the depth has changed. Deactivated instances are ignored, since their list has no
// order and reactivation inserts them by their depth at that time. Even with an unchanged depth
// the instance moves behind the others of equal depth.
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

// The instance stays linked until the next removal pass, so walks in between still meet it and
// must test the flag.
void Room_MarkDestroyed(CInstance* instance)
{
    instance->m_instanceFlags |= INSTANCE_DESTROYED;
    Room_NoteDestroyed();
}

void Room_NoteDestroyed()
{
    ++s_destroyedCount;
}

int32_t Room_DestroyedCount()
{
    return s_destroyedCount;
}

void CRoom::CarryOutPendingDestructions(bool rollbackBound)
{
    // A frame not below the bound may still be rolled back, and the instance with it.
    const int64_t bound = rollbackBound ? Run_GetRollbackFrame() + 1 : Run_GetRollbackCounter();
    int32_t left = 0;
    for (CInstance* instance = m_activeFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        const uint32_t flags = instance->m_instanceFlags;
        // Walks the active list only. Instances already marked destroyed are passed over, so their
        // events do not run a second time.
        if ((flags & INSTANCE_DESTROY_PENDING) != 0 && (flags & INSTANCE_DESTROYED) == 0) {
            if (instance->m_destroyFrame < bound) {
                // When the destroy event is still owed, the full destroy command handles it;
                // otherwise only the clean-up event and the mark remain.
                if ((flags & INSTANCE_DESTROY_EVENT_PENDING) != 0) {
                    Command_InstanceDestroy(instance);
                } else {
                    Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
                    Room_MarkDestroyed(instance);
                }
            } else {
                ++left;
            }
        }
        instance = next;
    }
    // A restore clears the flag of instances it brings back; the count follows what is left.
    Run_AddRollbackPending(left - Run_RollbackPendingCount());
}

void CRoom::RemoveDestroyedInstances(bool rollbackBound)
{
    // Must precede the count test below, because carrying out pending destructions can mark
    // further instances for this same pass.
    if (Run_RollbackPendingCount() > 0) CarryOutPendingDestructions(rollbackBound);
    if (s_destroyedCount <= 0) return;
    // Each removal would update the tree; past the bound one rebuild costs less.
    const bool rebuild = s_destroyedCount > kRoomRebuildAbove;
    if (rebuild) CollisionTree_Delete();
    // Every list is walked whole: an instance counted twice, or marked in another room, must not
    // stop the walk before the last one here.
    for (CInstance** first : {&m_activeFirst, &m_deactivatedFirst}) {
        for (CInstance* instance = *first; instance != nullptr;) {
            CInstance* next = instance->m_roomNext;
            if ((instance->m_instanceFlags & INSTANCE_DESTROYED) != 0) DeleteInstance(instance, true);
            instance = next;
        }
    }
    // Set to zero rather than lowered per removal, because the count may include double marks or
    // instances of other rooms.
    s_destroyedCount = 0;
    if (rebuild) CollisionTree_Rebuild(false);
}

// Only runs the event: the instances are neither marked destroyed nor taken off the list.
void CRoom::CleanUpPersistentInstances()
{
    for (CInstance* instance = m_activeFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & INSTANCE_PERSISTENT) != 0)
            Instance_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
        instance = next;
    }
}

// Moves every slot by one step of its speed, visible or not, and does not wrap the position.
void CRoom::ScrollBackgrounds()
{
    for (RoomBackground& background : m_backgrounds) {
        background.x += background.hspeed;
        background.y += background.vspeed;
    }
}

void CRoom::StretchBackgrounds()
{
    for (RoomBackground& slot : m_backgrounds) {
        const CBackground* background = slot.stretch ? Background_Get(slot.index) : nullptr;
        if (background == nullptr) continue;
        // A room 1280 wide over a background 640 wide gives xscale 2. A zero size would divide by
        // zero, so that axis keeps the scale it has.
        if (background->GetWidth() > 0) slot.xscale = float(m_width) / float(background->GetWidth());
        if (background->GetHeight() > 0) slot.yscale = float(m_height) / float(background->GetHeight());
    }
}

// Orders tiles from greatest depth to least, the reverse of the active instance list.
void CRoom::SortTilesByDepth()
{
    bool ordered = true;
    for (size_t i = 1; i < m_tiles.size() && ordered; ++i) ordered = m_tiles[i].depth <= m_tiles[i - 1].depth;
    if (ordered) return;
    // An insertion sort that moves a tile only past strictly smaller depths, so tiles of equal
    // depth keep their order: 10, 30, 20 becomes 30, 10, 20 and then 30, 20, 10.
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

// Setting or clearing INSTANCE_DEACTIVATED moves nothing by itself; this brings the lists, their
// counts, the object's own instance list and the layers into line with the flag.
void Run_ProcessActivations(CRoom* room)
{
    if (room == nullptr) return;
    for (CInstance* instance = room->m_deactivatedFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) == 0) {
            Unlink(room->m_deactivatedFirst, room->m_deactivatedLast, instance);
            --room->m_deactivatedCount;
            // The instance rejoins by its current depth, behind active ones of equal depth, not at
            // the place it had before it was deactivated.
            room->InsertInstanceByDepth(instance);
            instance->m_instanceFlags &= ~INSTANCE_IN_DEACTIVATED_LIST;
            if (instance->m_object != nullptr) instance->m_object->AddInstance(instance);
            if (Room_LayerServices().reorderInstance != nullptr) Room_LayerServices().reorderInstance(room, instance);
        }
        instance = next;
    }
    // Instances just reactivated have the flag clear, so this second pass walks over them without
    // moving them back.
    for (CInstance* instance = room->m_activeFirst; instance != nullptr;) {
        CInstance* next = instance->m_roomNext;
        if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) {
            Unlink(room->m_activeFirst, room->m_activeLast, instance);
            --room->m_activeCount;
            Append(room->m_deactivatedFirst, room->m_deactivatedLast, instance);
            ++room->m_deactivatedCount;
            if (instance->m_object != nullptr) instance->m_object->RemoveInstance(instance);
            instance->m_instanceFlags |= INSTANCE_IN_DEACTIVATED_LIST;
            if (Room_LayerServices().reorderInstance != nullptr) Room_LayerServices().reorderInstance(room, instance);
        }
        instance = next;
    }
}
