#pragma once
// The built-in global variables of the current room: its index and the order's ends, its size,
// caption, speed and persistence, its instances, background colour, legacy backgrounds, views
// and transitions. GlobalVariables_Register places the three groups among the other globals.

void RoomVariables_RegisterRoom();                // room .. transition_steps
void RoomVariables_RegisterRoomState();           // instance_count .. background_showcolour
void RoomVariables_RegisterBackgroundsAndViews(); // background_visible .. view_camera
