#pragma once
// What follows the loading of sequences: the script functions their data names bound to method
// values once the compiled code is bound, and the "Sequence" layer of rooms that list
// sequences.

#include <cstdint>
#include <vector>

class CRoom;

// Every stored sequence's event overrides (ids 0 to 6 of its event-function map) become method
// members, and each moment keyframe's first channel binds its function name to its member
// "event"; every moment name is let go of, found or not. True.
bool Sequence_PostLoad();

// A layer "Sequence" at depth 0 holding an element for each listed index that names a sequence;
// nothing for an empty list.
void Sequence_AddRoomSequenceLayer(CRoom* room, const std::vector<int32_t>& sequences);
