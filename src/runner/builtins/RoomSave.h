#pragma once
// The rooms section of a saved game: every live room (the current one and each persistent room
// visited) with its instances, and the id counters.
//
// Reading is split in two so that a damaged section changes nothing: RoomSave_Read builds the
// rooms apart from the game (their instances in no object list and no id index), and
// RoomSave_Install then swaps them in for every live room.

#include <cstdint>
#include <memory>
#include <vector>

class CRoom;
class IBuffer;

// Rooms read from a saved game and not yet live. What is not installed is let go without any
// event when this is destroyed.
struct RestoredRooms {
    RestoredRooms();
    RestoredRooms(const RestoredRooms&) = delete;
    RestoredRooms& operator=(const RestoredRooms&) = delete;
    ~RestoredRooms();

    std::vector<std::unique_ptr<CRoom>> slots; // null: the slot held no room
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
};

// False, after raising "ERROR: game_save unavailable for rooms using physics", when a live room
// has a physics world: the save is refused before anything is written.
bool RoomSave_CanSave();
// Raises for a room with a physics world (nothing more of the rooms is written).
void RoomSave_Write(IBuffer& buffer);
// False when the section runs past the buffer's data or holds what nothing can restore
// (layers); rooms then holds whatever was read and must not be installed.
bool RoomSave_Read(IBuffer& buffer, RestoredRooms& rooms);
// Every instance of the current room is released, every live room replaced by the restored
// ones; the room at currentIndex becomes the current room, its instances join their objects'
// lists and the id index.
void RoomSave_Install(RestoredRooms& rooms, int32_t currentIndex);
