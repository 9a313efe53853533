/*
 * Writes the live rooms into a byte buffer and rebuilds them from it. RoomSave_Write puts down the
 * slot count and two id counters, then a presence mark for each slot, followed by the room's
 * record when there is one. RoomSave_Read drops the present rooms and refills the table in the
 * same order, so Run_RoomIndex must already name the saved room when it is called. Fields carry no
 * tags or lengths, so each reader has to mirror its writer exactly, in order and in type. Reads
 * past the end are noted in a shared failure flag that the loops test.
 */
#include "runner/RoomSave.h"

#include <memory>
#include <vector>

#include "core/Error.h"
#include "core/ObjectContainer.h"
#include "runner/Instance.h"
#include "runner/InstanceIdIndex.h"
#include "runner/Room.h"
#include "runner/RoomList.h"
#include "runner/SaveValues.h"
#include "runner/SpatialIndex.h"

// Rooms have no layers yet, so a saved room writes a layer count of 0, and a saved game that
// holds layers cannot be read back until they arrive.

namespace {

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
    // The unsigned colour travels as a signed number and is cast back on reading, which keeps
    // every bit: 0xFFFFFFFF is stored as -1 and returns as 0xFFFFFFFF.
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
    // Pointers let one loop fill four fields; their order must match the list of values in
    // WriteBackground.
    for (float* value : {&background.hspeed, &background.vspeed, &background.xscale, &background.yscale})
        *value = Save_ReadF32(buffer);
    background.blend = uint32_t(Save_ReadS32(buffer));
    background.alpha = Save_ReadF32(buffer);
}

void WriteView(IBuffer& buffer, const RoomView& view)
{
    Save_WriteBool(buffer, view.visible);
    // The view rectangle is held as floats but saved as whole numbers, cut toward zero, so a viewX
    // of 10.75 comes back as 10.
    for (float value : {view.viewX, view.viewY, view.viewWidth, view.viewHeight}) Save_WriteS32(buffer, int32_t(value));
    for (int32_t value : {view.portX, view.portY, view.portWidth, view.portHeight}) Save_WriteS32(buffer, value);
    Save_WriteF32(buffer, view.angle);
    for (int32_t value : {view.hborder, view.vborder, view.hspeed, view.vspeed, view.objectToFollow, view.surfaceId,
                          view.cameraId})
        Save_WriteS32(buffer, value);
}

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

// The mix of float and integer fields follows the tile's members, and ReadTile repeats it step by
// step; a field added to one must be added to the other at the same place.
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

// The count comes from the room's counter while the records come from walking the links. The two
// must agree, because the reader takes exactly count records and would otherwise start the next
// field at the wrong byte.
void WriteInstances(IBuffer& buffer, CInstance* first, int32_t count)
{
    Save_WriteS32(buffer, count);
    for (CInstance* instance = first; instance != nullptr; instance = instance->m_roomNext) instance->Serialise(buffer);
}

// A blank instance filled from its record; the room takes it.
CInstance* ReadInstance(IBuffer& buffer, bool isCurrentRoom)
{
    auto* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
    instance->Deserialise(buffer, isCurrentRoom);
    // The instance joins the container only after its record has filled it; linking it into a room
    // list is left to the caller.
    ObjectContainer_Add(instance);
    return instance;
}

} // namespace

void CRoom::Serialise(IBuffer& buffer)
{
    // Checked before the first field, so a room with physics adds nothing of its own to the
    // buffer.
    if (m_physicsWorldEnabled) {
        PTError("ERROR: game_save unavailable for rooms using physics");
        return;
    }
    Save_WriteString(buffer, m_caption);
    Save_WriteS32(buffer, m_width);
    Save_WriteS32(buffer, m_height);
    Save_WriteS32(buffer, m_speed);
    Save_WriteBool(buffer, m_persistent);
    Save_WriteU32(buffer, m_backgroundColour);
    Save_WriteBool(buffer, m_showBackgroundColour);
    // The reader consumes this text and drops it; it has to stay so that the fields after it line
    // up.
    Save_WriteString(buffer, "");
    // Neither backgrounds nor views are preceded by a count, so the lengths of both arrays are
    // part of the format.
    for (const RoomBackground& background : m_backgrounds) WriteBackground(buffer, background);
    Save_WriteBool(buffer, m_viewsEnabled);
    for (const RoomView& view : m_views) WriteView(buffer, view);
    Save_WriteS32(buffer, int32_t(m_tiles.size()));
    for (const LegacyTile& tile : m_tiles) WriteTile(buffer, tile);
    Save_WriteS32(buffer, 0); // layers
    WriteInstances(buffer, m_activeFirst, m_activeCount);
    WriteInstances(buffer, m_deactivatedFirst, m_deactivatedCount);
}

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
    const int32_t tiles = Save_ReadS32(buffer);
    m_tiles.clear();
    // The failure test ends the loop soon after the data runs out, so a huge damaged count cannot
    // keep it running; a negative count reads nothing.
    for (int32_t i = 0; i < tiles && !Save_ReadFailed(); ++i) {
        m_tiles.push_back(ReadTile(buffer));
        m_lastTileIndex = int32_t(m_tiles.size()) - 1;
    }
    if (Save_ReadS32(buffer) != 0) return; // layers: nothing can restore them yet
    const int32_t active = Save_ReadS32(buffer);
    for (int32_t i = 0; i < active && !Save_ReadFailed(); ++i) {
        CInstance* instance = ReadInstance(buffer, isCurrentRoom);
        InsertInstanceByDepth(instance);
        // Only the current room's instances enter the id index; those of other saved rooms are
        // just held by their room.
        if (isCurrentRoom) InstanceHash_Add(instance);
    }
    const int32_t deactivated = Save_ReadS32(buffer);
    for (int32_t i = 0; i < deactivated && !Save_ReadFailed(); ++i) {
        CInstance* instance = ReadInstance(buffer, isCurrentRoom);
        // Deactivated instances are appended in saved order rather than sorted, so that list keeps
        // its order across a save. This links by hand, so the tail, the count and the list flag
        // must all be updated here as well.
        instance->m_roomPrevious = m_deactivatedLast;
        instance->m_roomNext = nullptr;
        if (m_deactivatedLast != nullptr) m_deactivatedLast->m_roomNext = instance;
        else m_deactivatedFirst = instance;
        m_deactivatedLast = instance;
        ++m_deactivatedCount;
        instance->m_instanceFlags |= INSTANCE_IN_DEACTIVATED_LIST;
        if (isCurrentRoom) InstanceHash_Add(instance);
    }
}

void RoomSave_Write(IBuffer& buffer)
{
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    Save_WriteS32(buffer, int32_t(live.size()));
    Save_WriteS32(buffer, int32_t(g_InstanceIdCounter));
    Save_WriteS32(buffer, int32_t(Tile_LastId()));
    for (std::unique_ptr<CRoom>& room : live) {
        // Empty slots are written too, because a room's position in the table is its room index: a
        // table of room, empty, room gives the marks 1, 0, 1.
        Save_WriteS32(buffer, room != nullptr ? 1 : 0);
        if (room != nullptr) room->Serialise(buffer);
    }
}

bool RoomSave_Read(IBuffer& buffer)
{
    // The flag stays set once a read fails, so a failure left from an earlier load would make this
    // one stop at once.
    Save_ClearReadFailure();
    // This runs before anything is read, so the current room's instances are gone even when the
    // header makes the call return false.
    if (Run_Room != nullptr) {
        Run_Room->FreeActiveInstances();
        Run_Room->FreeDeactivatedInstances();
    }
    const int32_t slots = Save_ReadS32(buffer);
    g_InstanceIdCounter = uint32_t(Save_ReadS32(buffer));
    Tile_SetLastId(uint32_t(Save_ReadS32(buffer)));
    // One test covers the three reads above, since the flag keeps any failure among them.
    if (Save_ReadFailed() || slots < 0) return false;
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    // The table owns the rooms, so the pointer is cleared before they are destroyed and never
    // refers to a freed one.
    Run_Room = nullptr;
    for (std::unique_ptr<CRoom>& room : live) room.reset();
    live.clear();
    // The table grows slot by slot, so a damaged count stops at the first read past the data
    // instead of sizing the table from it.
    for (int32_t slot = 0; slot < slots && !Save_ReadFailed(); ++slot) {
        const bool present = Save_ReadS32(buffer) > 0;
        // The slot is added even for an absent room, which keeps later rooms at their own indexes.
        live.emplace_back();
        if (!present || Save_ReadFailed()) continue;
        // The room is placed in the table before its record is read, so whatever was read before a
        // failure stays there.
        live.back() = std::make_unique<CRoom>();
        live.back()->Deserialise(buffer, slot == Run_RoomIndex);
    }
    // Run_Room stays null when the index lies outside the table or its slot is empty.
    if (Run_RoomIndex >= 0 && size_t(Run_RoomIndex) < live.size()) Run_Room = live[size_t(Run_RoomIndex)].get();
    // Active instances are touched in the spatial index only after all rooms are read and Run_Room
    // points at the new room.
    if (Run_Room != nullptr)
        for (CInstance* instance = Run_Room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext)
            SpatialIndex_Touch(instance);
    return !Save_ReadFailed();
}
