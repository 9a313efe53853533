#pragma once
// Stand-in for the on-screen virtual keys until input arrives: there are no records, and the
// saved-game section is the empty table. Reading checks the section and drops its records.

class IBuffer;

// s32 version tag 852, s32 record count, per record two s16 and ten s32.
void IO_SaveVirtualKeys(IBuffer* buffer);
// False for another tag or a section that runs past the buffer's data.
bool IO_LoadVirtualKeys(IBuffer* buffer);
