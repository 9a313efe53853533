#pragma once
// The built-in global variables of the current room: its index and the order's ends, its size,
// caption, speed and persistence, its instances, background colour, legacy backgrounds, views
// and transitions. GlobalVariables_Register places the three groups among the other globals.

#include <cstdint>

void RoomVariables_RegisterRoom();                // room .. transition_steps
void RoomVariables_RegisterRoomState();           // instance_count .. background_showcolour
void RoomVariables_RegisterBackgroundsAndViews(); // background_visible .. view_camera

// The stored transition kind, as saved games keep it; the set is a load's, without the variable's
// message.
int32_t RoomVariables_TransitionKind();
void RoomVariables_SetTransitionKind(int32_t kind);
