#pragma once
// The room table: every room definition by room index with its name, the room order of the
// general information, the live rooms of the current and the visited persistent rooms, and the
// counters that instance and tile ids share.
//
// Invariants: the room table and the live-room table own their rooms; a slot may be empty.
// Names are kept beside the table, so a room's name outlives changes to the room itself.

#include <cstdint>
#include <memory>
#include <vector>

class CRoom;
class DataReader;

// A data file is about to be read: the table, names and order are emptied.
void Room_ResetTables();
// ROOM: u32 count, then count absolute offsets of room records (0 leaves the index empty).
// False when the chunk or a record is malformed; the table is then unchanged.
bool ROOM_Load(DataReader& chunk);
void Room_LoadOrder(const std::vector<uint32_t>& order);
bool Room_Prepare();
void Instance_SetLastId(uint32_t id);
void Tile_SetLastId(uint32_t id);
uint32_t Tile_LastId();
// Shutdown: live rooms, definitions, names and order.
void Room_FreeAll();

CRoom* Room_GetByIndex(int32_t index);
bool Room_Exists(int32_t index);
// "<undefined>" for an index that holds no room.
const char* Room_GetName(int32_t index);
int32_t Room_FindByName(const char* name);
int32_t Room_GetArraySize();
int32_t Room_Count();
// -1 when the order is empty.
int32_t Room_GetFirstInOrder();
int32_t Room_GetLastInOrder();
// -1 when the room is not in the order or has no neighbour there.
int32_t Room_GetNextInOrder(int32_t room);
int32_t Room_GetPreviousInOrder(int32_t room);
const std::vector<uint32_t>& Room_Order();

int32_t Room_Add();
// -1 when the source does not exist.
int32_t Room_Duplicate(int32_t source);
// False when either room does not exist.
bool Room_Assign(int32_t target, int32_t source);
// Replaces a definition (a saved game's own rooms, tests); the table grows to hold it.
void Room_SetDefinition(int32_t index, std::unique_ptr<CRoom> room, const char* name);

// The live rooms by room index; a room change grows it and fills the slot.
std::vector<std::unique_ptr<CRoom>>& Room_LiveRooms();
// The index of the room being played; -1 before the first room.
extern int32_t Run_RoomIndex;
