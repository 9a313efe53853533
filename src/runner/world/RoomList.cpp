/*
 * Keeps the room definitions, their names, the play order and the live rooms in one table set that
 * every function here reaches through Tables(). Loading fills definitions and names, and the order
 * arrives separately as a list of room indices. Rooms added at run time go through
 * Room_SetDefinition, which keeps names as long as definitions. Live rooms sit in their own list,
 * which room changes index by the same room number and edit directly. A null definition is a hole:
 * its index stays taken, but lookups treat it as no room.
 */
#include "runner/world/RoomList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/data/DataReader.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"

// Room_End leaves this set, so between two rooms it still names the one just left; only
// Room_FreeAll puts it back to -1.
int32_t Run_RoomIndex = -1;

namespace {

struct RoomTables {
    std::vector<std::unique_ptr<CRoom>> rooms;
    std::vector<std::string> names;
    std::vector<uint32_t> order;
    std::vector<std::unique_ptr<CRoom>> live;
    uint32_t lastTileId = 0;
};

RoomTables& Tables()
{
    // Never destroyed: a room's destructor runs its instances' events, which must not happen
    // among the static destructors of a process that ends without the shutdown (the objects they
    // read may already be gone). The shutdown frees every room.
    static RoomTables* tables = new RoomTables;
    return *tables;
}

bool InTable(int32_t index)
{
    return index >= 0 && size_t(index) < Tables().rooms.size() && Tables().rooms[size_t(index)] != nullptr;
}

// Appends a room under the next "__newroom%d" name; its index.
int32_t AppendNewRoom(std::unique_ptr<CRoom> room)
{
    // The index is the old table size, so holes are never reused: with 12 slots the new room gets
    // index 12 and the name "__newroom12".
    RoomTables& tables = Tables();
    const int32_t index = int32_t(tables.rooms.size());
    char name[128];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    Room_SetDefinition(index, std::move(room), name);
    return index;
}

} // namespace

// Live rooms, the last tile id and Run_RoomIndex are left as they were.
void Room_ResetTables()
{
    RoomTables& tables = Tables();
    tables.rooms.clear();
    tables.names.clear();
    tables.order.clear();
}

bool ROOM_Load(DataReader& chunk)
{
    const uint32_t count = chunk.U32();
    // The count is checked against the chunk before it sizes the vector, so a corrupt count can't
    // cause a huge allocation.
    if (!chunk.CountFits(count, 4)) {
        chunk.Fail("room count %u runs past the chunk", count);
        return false;
    }
    // Rooms are built in a local vector, so a failed load returns with the current tables
    // untouched.
    std::vector<std::unique_ptr<CRoom>> rooms(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        // A zero offset leaves a hole, so later rooms keep their indices.
        if (offset == 0) continue;
        DataReader record = chunk.RecordAt(offset, ROOM_HEADER_SIZE);
        auto room = std::make_unique<CRoom>();
        if (chunk.Failed() || !room->LoadFromChunk(record)) return false;
        rooms[i] = std::move(room);
    }
    RoomTables& tables = Tables();
    tables.rooms = std::move(rooms);
    tables.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        if (tables.rooms[i] == nullptr) continue;
        tables.names[i] = tables.rooms[i]->m_name;
    }
    return true;
}

void Room_LoadOrder(const std::vector<uint32_t>& order)
{
    Tables().order = order;
}

bool Room_Prepare()
{
    return true;
}

void Instance_SetLastId(uint32_t id)
{
    g_InstanceIdCounter = id;
}

void Tile_SetLastId(uint32_t id)
{
    Tables().lastTileId = id;
}

uint32_t Tile_LastId()
{
    return Tables().lastTileId;
}

void Room_FreeAll()
{
    RoomTables& tables = Tables();
    // Cleared first, so events run by the destructors below don't find a current room that is
    // being destroyed.
    Run_Room = nullptr;
    // A live room's destruction may run events that reach the table: empty it slot by slot.
    for (std::unique_ptr<CRoom>& slot : tables.live) slot.reset();
    tables.live.clear();
    // Definitions go after the live rooms, which may still share their records.
    tables.rooms.clear();
    tables.order.clear();
    tables.names.clear();
    Run_RoomIndex = -1;
}

CRoom* Room_GetByIndex(int32_t index)
{
    return InTable(index) ? Tables().rooms[size_t(index)].get() : nullptr;
}

bool Room_Exists(int32_t index)
{
    return InTable(index);
}

// The pointer refers to the stored string, so it holds only until the names table changes.
const char* Room_GetName(int32_t index)
{
    if (!InTable(index) || size_t(index) >= Tables().names.size()) return "<undefined>";
    return Tables().names[size_t(index)].c_str();
}

int32_t Room_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    const RoomTables& tables = Tables();
    for (size_t i = 0; i < tables.rooms.size() && i < tables.names.size(); ++i)
        if (tables.rooms[i] != nullptr && tables.names[i] == name) return int32_t(i);
    return -1;
}

// Counts holes too: a table of 5 slots with 2 holes gives 5 here and 3 from Room_Count.
int32_t Room_GetArraySize()
{
    return int32_t(Tables().rooms.size());
}

int32_t Room_Count()
{
    int32_t count = 0;
    for (const std::unique_ptr<CRoom>& room : Tables().rooms) count += room != nullptr ? 1 : 0;
    return count;
}

int32_t Room_GetFirstInOrder()
{
    const std::vector<uint32_t>& order = Tables().order;
    return order.empty() ? -1 : int32_t(order.front());
}

int32_t Room_GetLastInOrder()
{
    const std::vector<uint32_t>& order = Tables().order;
    return order.empty() ? -1 : int32_t(order.back());
}

int32_t Room_GetNextInOrder(int32_t room)
{
    const std::vector<uint32_t>& order = Tables().order;
    // Also keeps size() - 1 below from wrapping on an empty order.
    if (order.size() < 2) return -1;
    // Scans from the second-last entry back, so the last occurrence that has a successor wins: in
    // the order 3, 5, 3, 7, the room after 3 is 7.
    for (size_t i = order.size() - 1; i-- > 0;)
        if (int32_t(order[i]) == room) return int32_t(order[i + 1]);
    return -1;
}

int32_t Room_GetPreviousInOrder(int32_t room)
{
    const std::vector<uint32_t>& order = Tables().order;
    // Scans forward from the second entry, so the first occurrence with a predecessor wins: in 3,
    // 5, 3, 7, the room before 3 is 5.
    for (size_t i = 1; i < order.size(); ++i)
        if (int32_t(order[i]) == room) return int32_t(order[i - 1]);
    return -1;
}

const std::vector<uint32_t>& Room_Order()
{
    return Tables().order;
}

int32_t Room_Add()
{
    auto room = std::make_unique<CRoom>();
    room->CreateOwnRecord();
    return AppendNewRoom(std::move(room));
}

int32_t Room_Duplicate(int32_t source)
{
    if (!InTable(source)) return -1;
    auto room = std::make_unique<CRoom>();
    room->m_ownsRecordCopy = true;
    room->InstantiateFromTemplate(Tables().rooms[size_t(source)].get(), false, false);
    return AppendNewRoom(std::move(room));
}

bool Room_Assign(int32_t target, int32_t source)
{
    if (!InTable(target) || !InTable(source)) return false;
    // The old definition goes: a live room built from it shares its records, not the room.
    // The copy makes no instances: a definition that held live instances would put their ids
    // in the id index a second time when the room is entered.
    auto room = std::make_unique<CRoom>();
    room->InstantiateFromTemplate(Tables().rooms[size_t(source)].get(), false, false);
    // The old definition is destroyed only here, after the copy is complete, so target and source
    // may be the same index.
    Tables().rooms[size_t(target)] = std::move(room);
    return true;
}

void Room_SetDefinition(int32_t index, std::unique_ptr<CRoom> room, const char* name)
{
    if (index < 0) return;
    RoomTables& tables = Tables();
    // An index past the end grows the table, and the slots in between become holes.
    if (tables.rooms.size() <= size_t(index)) tables.rooms.resize(size_t(index) + 1);
    if (tables.names.size() < tables.rooms.size()) tables.names.resize(tables.rooms.size());
    tables.rooms[size_t(index)] = std::move(room);
    tables.names[size_t(index)] = name != nullptr ? name : "";
}

std::vector<std::unique_ptr<CRoom>>& Room_LiveRooms()
{
    return Tables().live;
}
