#pragma once
// The bridge between rooms and their physics worlds: a world for a room definition whose record
// asks for one and its copy in the live room, the world's end with the room, the body an
// object's physics properties describe for its instances, and the body's end when the instance
// leaves. Physics_WireServices fills the world model's hook tables with these.

#include <cstdint>

class CInstance;
class CRoom;

void Physics_WireServices();
// The game's frame rate as worlds take it: the game speed for current data files, else the
// room's speed; truncated.
int32_t Physics_FrameRate(const CRoom* room);
// A world for the room, with no bodies: a first world, or the scale and update speed of the one
// it has. False (and no change) for a scale that is not above 0 or not finite.
bool Physics_CreateRoomWorld(CRoom* room, float scale, int32_t updateSpeed);
void Physics_DestroyRoomWorld(CRoom* room);
// The body of an instance of an object that uses physics, in a room with a world.
void Physics_CreateInstanceBody(CInstance* instance, CRoom* room);
// Game end: every fixture record and joint record freed.
void Physics_Shutdown();
