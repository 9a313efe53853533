#pragma once
// The built-in global variables of the current room: its index and the order's ends, its size,
// caption, speed and persistence, its instances, background colour, views and transitions.

void RoomVariables_Register();
