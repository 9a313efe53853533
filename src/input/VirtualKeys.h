#pragma once
// Stand-in for the on-screen virtual keys until they arrive: there are no records, so the
// update finds no key, and the saved-game section is the empty table. Reading checks the
// section and drops its records.

class IBuffer;

// s32 version tag 852, s32 record count, per record two s16 and ten s32.
void IO_SaveVirtualKeys(IBuffer* buffer);
// False for another tag or a section that runs past the buffer's data.
bool IO_LoadVirtualKeys(IBuffer* buffer);

// Each input update, after the merge: touches inside a key set its flags in the frame copy.
void IO_UpdateVirtualKeys();
