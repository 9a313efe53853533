/*
 * Writes the live rooms with their backgrounds, views, tiles, layers and instances into a saved
 * game, and reads them back. Loading has two stages: RoomSave_Read builds the rooms in a
 * RestoredRooms holder without touching the live list, and RoomSave_Install then swaps them in and
 * brings the current room's instances into the game. A failed read therefore leaves the running
 * rooms as they were, and the holder's destructor frees what was built. The format carries no
 * field names, so each writer and its reader must keep the same fields, types and order.
 */
#include "runner/builtins/RoomSave.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/ObjectContainer.h"
#include "layer/FrameDraw.h"
#include "layer/LayerInstances.h"
#include "layer/LayerSave.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/data/SaveValues.h"
#include "runner/world/SpatialIndex.h"

namespace {

// ReadBackground must mirror this field for field; a field added on one side alone would shift
// everything read after it.
void WriteBackground(IBuffer& buffer, const RoomBackground& background)
{
    Save_WriteBool(buffer, background.visible);
    Save_WriteBool(buffer, background.foreground);
    Save_WriteS32(buffer, background.index);
    Save_WriteF32(buffer, background.x);
    Save_WriteF32(buffer, background.y);
    Save_WriteBool(buffer, background.tileHorizontally);
    Save_WriteBool(buffer, background.tileVertically);
    for (float value : {background.hspeed, background.vspeed, background.xscale, background.yscale})
        Save_WriteF32(buffer, value);
    // The colour travels as a signed number and is cast back on reading, so 0xFFFFFFFF is stored
    // as -1 and returns unchanged.
    Save_WriteS32(buffer, int32_t(background.blend));
    Save_WriteF32(buffer, background.alpha);
}

void ReadBackground(IBuffer& buffer, RoomBackground& background)
{
    background.visible = Save_ReadBool(buffer);
    background.foreground = Save_ReadBool(buffer);
    background.index = Save_ReadS32(buffer);
    background.x = Save_ReadF32(buffer);
    background.y = Save_ReadF32(buffer);
    background.tileHorizontally = Save_ReadBool(buffer);
    background.tileVertically = Save_ReadBool(buffer);
    for (float* value : {&background.hspeed, &background.vspeed, &background.xscale, &background.yscale})
        *value = Save_ReadF32(buffer);
    background.blend = uint32_t(Save_ReadS32(buffer));
    background.alpha = Save_ReadF32(buffer);
}

void WriteView(IBuffer& buffer, const RoomView& view)
{
    Save_WriteBool(buffer, view.visible);
    // A script sets the view's rectangle to any float; the saved game keeps whole numbers.
    for (float value : {view.viewX, view.viewY, view.viewWidth, view.viewHeight})
        Save_WriteS32(buffer, Convert_ClampToInt32(value));
    for (int32_t value : {view.portX, view.portY, view.portWidth, view.portHeight}) Save_WriteS32(buffer, value);
    Save_WriteF32(buffer, view.angle);
    for (int32_t value :
         {view.hborder, view.vborder, view.hspeed, view.vspeed, view.objectToFollow, view.surfaceId, view.cameraId})
        Save_WriteS32(buffer, value);
}

// The view rectangle comes back from whole numbers, so a fraction it had when saved is gone after
// loading. The angle was stored as a float and keeps its fraction.
void ReadView(IBuffer& buffer, RoomView& view)
{
    view.visible = Save_ReadBool(buffer);
    for (float* value : {&view.viewX, &view.viewY, &view.viewWidth, &view.viewHeight})
        *value = float(Save_ReadS32(buffer));
    for (int32_t* value : {&view.portX, &view.portY, &view.portWidth, &view.portHeight}) *value = Save_ReadS32(buffer);
    view.angle = Save_ReadF32(buffer);
    for (int32_t* value : {&view.hborder, &view.vborder, &view.hspeed, &view.vspeed, &view.objectToFollow,
                           &view.surfaceId, &view.cameraId})
        *value = Save_ReadS32(buffer);
}

// The depth is a float between integer fields, which is why the id is not part of the integer loop
// before it. ReadTile follows the same sequence.
void WriteTile(IBuffer& buffer, const LegacyTile& tile)
{
    Save_WriteF32(buffer, tile.x);
    Save_WriteF32(buffer, tile.y);
    for (int32_t value : {tile.background, tile.sourceLeft, tile.sourceTop, tile.width, tile.height})
        Save_WriteS32(buffer, value);
    Save_WriteF32(buffer, tile.depth);
    Save_WriteS32(buffer, tile.id);
    Save_WriteF32(buffer, tile.xscale);
    Save_WriteF32(buffer, tile.yscale);
    Save_WriteS32(buffer, int32_t(tile.blend));
    Save_WriteF32(buffer, tile.alpha);
    Save_WriteBool(buffer, tile.visible);
}

LegacyTile ReadTile(IBuffer& buffer)
{
    LegacyTile tile;
    tile.x = Save_ReadF32(buffer);
    tile.y = Save_ReadF32(buffer);
    for (int32_t* value : {&tile.background, &tile.sourceLeft, &tile.sourceTop, &tile.width, &tile.height})
        *value = Save_ReadS32(buffer);
    tile.depth = Save_ReadF32(buffer);
    tile.id = Save_ReadS32(buffer);
    tile.xscale = Save_ReadF32(buffer);
    tile.yscale = Save_ReadF32(buffer);
    tile.blend = uint32_t(Save_ReadS32(buffer));
    tile.alpha = Save_ReadF32(buffer);
    tile.visible = Save_ReadBool(buffer);
    return tile;
}

// Shared by the check before saving and by CRoom::Serialise, so both refuse with the same message.
void RaisePhysicsRefusal()
{
    PTError("ERROR: game_save unavailable for rooms using physics");
}

void WriteInstances(IBuffer& buffer, CInstance* first, int32_t count)
{
    // The count comes from the caller and not from the walk below, so it must equal the list's
    // length: the reader takes exactly that many records.
    Save_WriteS32(buffer, count);
    for (CInstance* instance = first; instance != nullptr; instance = instance->m_roomNext) instance->Serialise(buffer);
}

// Makes room in the root container for the instances about to be read. A damaged count may claim
// more records than the bytes left hold; every record takes well over 64 bytes, so no more are
// made room for than could fit.
void ReserveInstances(IBuffer& buffer, int32_t count)
{
    // A deliberately low bound; a smaller value would only reserve more than needed.
    constexpr int64_t kSmallestRecordBytes = 64;
    const int64_t fit = std::max<int64_t>(buffer.BytesLeft() / kSmallestRecordBytes, 0);
    // With 6400 bytes left, a claimed count of 1000000 reserves 6400 / 64 = 100 places. This is
    // only a reservation; the reading loop still goes by the count and stops when a read fails.
    // The count must not be negative, as the cast would make it huge.
    ObjectContainer_Reserve(uint32_t(std::min<int64_t>(count, fit)));
}

// A blank instance filled from its record; the room takes it.
CInstance* ReadInstance(IBuffer& buffer, bool isCurrentRoom)
{
    auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
    instance->Deserialise(buffer, isCurrentRoom);
    // Done for instances of every restored room, while the id index is left to the caller, since
    // only the current room's instances belong there.
    ObjectContainer_Add(instance);
    return instance;
}

// The current room's instances enter the game: the active ones their objects' lists (unless
// deactivated) and the spatial index, all of them the id index.
void EnterGame(CRoom& room)
{
    for (CInstance* instance = room.m_activeFirst; instance != nullptr; instance = instance->m_roomNext) {
        if (instance->m_object != nullptr && (instance->m_instanceFlags & INSTANCE_DEACTIVATED) == 0)
            instance->m_object->AddInstance(instance);
        // An instance read with isCurrentRoom set is already in the id index, so the lookup keeps
        // it from being added twice.
        if (FindInstanceById(instance->m_id) == nullptr) InstanceHash_Add(instance);
        SpatialIndex_Touch(instance);
    }
    // Deactivated instances can be found by id but stay out of their objects' lists and the
    // spatial index.
    for (CInstance* instance = room.m_deactivatedFirst; instance != nullptr; instance = instance->m_roomNext)
        if (FindInstanceById(instance->m_id) == nullptr) InstanceHash_Add(instance);
}

} // namespace

void CRoom::Serialise(IBuffer& buffer)
{
    // Refuses before the first byte of the room's record is written.
    if (m_physicsWorldEnabled) {
        RaisePhysicsRefusal();
        return;
    }
    Save_WriteString(buffer, m_caption);
    Save_WriteS32(buffer, m_width);
    Save_WriteS32(buffer, m_height);
    Save_WriteS32(buffer, m_speed);
    Save_WriteBool(buffer, m_persistent);
    Save_WriteU32(buffer, m_backgroundColour);
    Save_WriteBool(buffer, m_showBackgroundColour);
    // Holds the place of a string that Deserialise reads and drops; removing either side alone
    // would misalign all later fields.
    Save_WriteString(buffer, "");
    // Backgrounds and views are written without a count, so the lengths of these arrays are part
    // of the format.
    for (const RoomBackground& background : m_backgrounds) WriteBackground(buffer, background);
    Save_WriteBool(buffer, m_viewsEnabled);
    for (const RoomView& view : m_views) WriteView(buffer, view);
    Save_WriteS32(buffer, int32_t(m_tiles.size()));
    for (const LegacyTile& tile : m_tiles) WriteTile(buffer, tile);
    // The layers go before the instances, and their output must begin with the block count that
    // Deserialise reads first.
    Room_SerialiseLayers(this, buffer);
    WriteInstances(buffer, m_activeFirst, m_activeCount);
    WriteInstances(buffer, m_deactivatedFirst, m_deactivatedCount);
}

// Fills a room from its record in the order Serialise wrote it. When a read fails the loops stop
// and the room stays partly filled; the caller learns of it from Save_ReadFailed and has to
// discard the room. With isCurrentRoom set, the instances also enter the id index as they are
// read.
void CRoom::Deserialise(IBuffer& buffer, bool isCurrentRoom)
{
    m_caption = Save_ReadString(buffer);
    m_width = Save_ReadS32(buffer);
    m_height = Save_ReadS32(buffer);
    m_speed = Save_ReadS32(buffer);
    m_persistent = Save_ReadBool(buffer);
    m_backgroundColour = Save_ReadU32(buffer);
    m_showBackgroundColour = Save_ReadBool(buffer);
    Save_ReadString(buffer);
    m_hasCreationCodeText = true;
    for (RoomBackground& background : m_backgrounds) ReadBackground(buffer, background);
    m_viewsEnabled = Save_ReadBool(buffer);
    for (RoomView& view : m_views) ReadView(buffer, view);
    const int32_t tiles = Save_ReadCount(buffer, 4);
    m_tiles.clear();
    m_tiles.reserve(size_t(tiles));
    // Testing for failure on each turn keeps a cut-off buffer from producing blank tiles up to the
    // claimed count.
    for (int32_t i = 0; i < tiles && !Save_ReadFailed(); ++i) {
        m_tiles.push_back(ReadTile(buffer));
        m_lastTileIndex = int32_t(m_tiles.size()) - 1;
    }
    // The rebuilt room's layers start from the saved ones alone.
    m_layers.reset();
    const int32_t layers = Save_ReadCount(buffer, kSavedLayerBlockBytes);
    for (int32_t i = 0; i < layers && !Save_ReadFailed(); ++i) Room_RestoreLayers(this, buffer, isCurrentRoom);
    // Stops before any instance is created when the tiles or layers could not be read.
    if (Save_ReadFailed()) return;
    const int32_t active = Save_ReadCount(buffer, 4);
    ReserveInstances(buffer, active);
    for (int32_t i = 0; i < active && !Save_ReadFailed(); ++i) {
        CInstance* instance = ReadInstance(buffer, isCurrentRoom);
        // Active instances are linked through the depth insertion, unlike the deactivated ones
        // below, which are appended in saved order.
        InsertInstanceByDepth(instance);
        if (isCurrentRoom) InstanceHash_Add(instance);
    }
    const int32_t deactivated = Save_ReadCount(buffer, 4);
    ReserveInstances(buffer, deactivated);
    for (int32_t i = 0; i < deactivated && !Save_ReadFailed(); ++i) {
        CInstance* instance = ReadInstance(buffer, isCurrentRoom);
        ++g_RoomListsGeneration;
        // Links the instance at the tail by hand, so the neighbours, the last pointer, the count
        // and the list flag must all be updated here. In an empty list the instance becomes both
        // first and last.
        instance->m_roomPrevious = m_deactivatedLast;
        instance->m_roomNext = nullptr;
        if (m_deactivatedLast != nullptr)
            m_deactivatedLast->m_roomNext = instance;
        else
            m_deactivatedFirst = instance;
        m_deactivatedLast = instance;
        ++m_deactivatedCount;
        instance->m_instanceFlags |= INSTANCE_IN_DEACTIVATED_LIST;
        if (isCurrentRoom) InstanceHash_Add(instance);
    }
}

// Call this before RoomSave_Write: CRoom::Serialise refuses a physics room too, but only once the
// header and the room's marker are already in the buffer.
bool RoomSave_CanSave()
{
    for (const std::unique_ptr<CRoom>& room : Room_LiveRooms()) {
        if (room != nullptr && room->m_physicsWorldEnabled) {
            RaisePhysicsRefusal();
            return false;
        }
    }
    return true;
}

void RoomSave_Write(IBuffer& buffer)
{
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    Save_WriteS32(buffer, int32_t(live.size()));
    Save_WriteS32(buffer, int32_t(g_InstanceIdCounter));
    Save_WriteS32(buffer, int32_t(Tile_LastId()));
    for (std::unique_ptr<CRoom>& room : live) {
        // Empty slots are written as 0 rather than skipped, because a room's index is its position
        // in the list.
        Save_WriteS32(buffer, room != nullptr ? 1 : 0);
        if (room != nullptr) room->Serialise(buffer);
    }
}

RestoredRooms::RestoredRooms() = default;

RestoredRooms::~RestoredRooms()
{
    // Their instances never entered the game: they leave without their clean-up events.
    for (std::unique_ptr<CRoom>& room : slots) {
        if (room == nullptr) continue;
        // The instances are freed while their room still exists, then the room itself. After an
        // install the slots are empty and nothing happens here.
        room->FreeActiveInstances();
        room->FreeDeactivatedInstances();
        room.reset();
    }
}

bool RoomSave_Read(IBuffer& buffer, RestoredRooms& rooms)
{
    const int32_t slots = Save_ReadCount(buffer, 4);
    rooms.lastInstanceId = uint32_t(Save_ReadS32(buffer));
    rooms.lastTileId = uint32_t(Save_ReadS32(buffer));
    for (int32_t slot = 0; slot < slots && !Save_ReadFailed(); ++slot) {
        const bool present = Save_ReadS32(buffer) > 0;
        // The slot is added even for an absent room, so saved indices still match. With slots 1,
        // 0, 1 the third room stays at index 2.
        rooms.slots.emplace_back();
        if (!present || Save_ReadFailed()) continue;
        rooms.slots.back() = std::make_unique<CRoom>();
        // No room is treated as current yet, which keeps the new instances out of the id index
        // while the old game is still running.
        rooms.slots.back()->Deserialise(buffer, false);
    }
    // On false the holder may contain partly read rooms; it should be dropped, not installed.
    return !Save_ReadFailed();
}

// Replaces the live rooms by the restored ones, which the holder gives up. The old current room's
// instances are freed first, while Run_Room still points to it.
void RoomSave_Install(RestoredRooms& rooms, int32_t currentIndex)
{
    if (Run_Room != nullptr) {
        Run_Room->FreeActiveInstances();
        Run_Room->FreeDeactivatedInstances();
    }
    // Cleared before the rooms are destroyed, so it does not point to a freed room in between.
    Run_Room = nullptr;
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    for (std::unique_ptr<CRoom>& room : live) room.reset();
    live = std::move(rooms.slots);
    // Leaves the holder with nothing to free, since the live list now owns the rooms.
    rooms.slots.clear();
    // The counters return to their saved values, matching the ids that the restored instances and
    // tiles carry.
    g_InstanceIdCounter = rooms.lastInstanceId;
    Tile_SetLastId(rooms.lastTileId);
    Run_RoomIndex = currentIndex;
    // An index outside the list leaves Run_Room null, and the steps for the current room below are
    // then skipped.
    if (currentIndex >= 0 && size_t(currentIndex) < live.size()) Run_Room = live[size_t(currentIndex)].get();
    UpdateWindowSizeFromViews();
    if (Run_Room != nullptr) {
        // The instances enter the indexes before their layers are assigned and the collision tree
        // is rebuilt.
        EnterGame(*Run_Room);
        // The current room's instances go back on their layers now, a kept room's when it is
        // entered again.
        Room_AssignInstanceLayers(Run_Room);
        CollisionTree_Rebuild(true);
    }
}
