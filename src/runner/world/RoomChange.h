#pragma once
// Room changes and the game's start and end: applying the pending room request, ending one
// room and starting the next with their events, and carrying persistent instances and rooms
// across.
//
// Invariants: while a room's end events run the pending request reads -1 and is restored
// afterwards; a carried instance is on no room list and in no id index until the next room
// takes it, and keeps its object.

#include <cstdint>
#include <vector>

#include "core/Hook.h"

class CInstance;

// What room changes call outside the world model.
struct RoomChangeServices {
    // Input: keys, the typed string and the mouse cleared when a room request is applied and
    // when a room starts, so nothing held in one room is seen as held in the next.
    Required<void()> clearInput;
    // The window: at the game's end the cursor shows again, whatever the game set.
    Optional<void()> showCursor;
    // Input: the on-screen virtual keys are freed at every room end.
    Optional<void()> roomEnded;
    // Extensions: each file's initialisation function at every game start, its finalisation
    // function at every game end; false stops the start (the end) there.
    Required<bool()> extensionInitialise;
    Required<bool()> extensionFinalise;
    // Text: no font, left and top alignment and the default draw colour at every game end.
    Required<void()> textReset;
    // The draw pass: the render area sized from the starting room's views (or its size).
    Optional<void()> sizeRenderArea;
    // Particle systems: off the ending room's layers (those made to end with it destroyed), and
    // onto the starting room's once its layers exist.
    Optional<void()> particlesDetach;
    Optional<void()> particlesAttach;

    TWL_HOOK_FIELDS(clearInput, showCursor, roomEnded, extensionInitialise, extensionFinalise, textReset,
                    sizeRenderArea, particlesDetach, particlesAttach)
};
RoomChangeServices& RoomChange_Services();

// True when the main loop must stop (game end or quit).
bool ApplyPendingRoomRequest();
void SwitchRoom(int32_t room);
void Game_Start();
void Game_End();
// From the start of the first room to the game's end: dispose methods run only then.
bool Game_IsRunning();
void Room_Start(int32_t room, bool firstRoom);
void Room_End(bool gameEnding);
// Shutdown: the carried instances still listed are released.
void Run_FreeCarriedInstances();

const std::vector<CInstance*>& RoomChange_CarriedInstances();
// Whether an instance of that id is being carried into the next room.
bool RoomChange_IsCarried(int32_t id);
// Set once a room start has finished.
extern bool g_RoomStarted;
// Set at every room end for the instance lookups that cache what they found.
extern bool g_InstanceLookupStale[2];
