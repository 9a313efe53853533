#pragma once
// The rooms section of a saved game: every live room (the current one and each persistent room
// visited) with its instances, and the id counters; reading it replaces every live room.

class IBuffer;

void RoomSave_Write(IBuffer& buffer);
// False when the section ran past the buffer's data or holds state nothing can restore yet
// (layers); the rooms read up to there stay.
bool RoomSave_Read(IBuffer& buffer);
