#pragma once
// RollbackInput: what one player's input bits mean. The game describes its inputs once as a
// struct (member names are labels, values input constants); every frame the local devices are
// sampled into the local player's bits, the session fills every player's bits, and a player's
// bits are turned back into a struct of the labels (with _pressed and _released for one-bit
// inputs). Mock definitions add live device values to a player's struct in local sync-test games.
//
// Bit layout: entry i takes the next w(i) bits from bit 0; bit n is bit n % 8 of byte n / 8 from
// the least significant end; a value is stored most significant bit first.
//
// All of it is process-wide: one rollback game at a time.

#include <cstdint>
#include <string>
#include <vector>

class PTObjectBase;

// The most bytes the rollback core carries for all players of one frame together.
constexpr int32_t kRollbackMaxInputBytes = 30;

// Input constants beside key codes and gamepad constants.
constexpr int32_t kRollbackMouseRoomX = 40960, kRollbackMouseRoomY = 40961;
constexpr int32_t kRollbackMouseWindowX = 40962, kRollbackMouseWindowY = 40963;
constexpr int32_t kRollbackWheelUp = 40964, kRollbackWheelDown = 40965;

struct InputDefinitionEntry {
    std::string label;
    int32_t constant;
};

// An owned byte buffer; a resize to another size frees and zero-fills, the same size keeps it.
struct InputBuffer {
    std::vector<uint8_t> bytes;
};
inline uint8_t* InputBuffer_Data(InputBuffer& buffer)
{
    return buffer.bytes.data();
}
inline int32_t InputBuffer_Size(const InputBuffer& buffer)
{
    return int32_t(buffer.bytes.size());
}
void InputBuffer_Resize(InputBuffer& buffer, int32_t size);

// What the devices cannot tell on their own: room coordinates of a window position (the runner
// fills it; without it a window position is its own room position).
struct RollbackInputHooks {
    void (*windowToRoom)(int x, int y, int* roomX, int* roomY) = nullptr;
};
RollbackInputHooks& RollbackInput_Hooks();

int32_t RollbackInput_BitWidth(int32_t constant);

// Raises (and keeps the previous definition) for a struct without members, a non-real member or
// element, a constant used twice, or a definition above kRollbackMaxInputBytes.
void RollbackInput_Define(PTObjectBase* definition);
void RollbackInput_DefineMock(int32_t player, PTObjectBase* definition);
void RollbackInput_DefineDefault();
int32_t RollbackInput_GetSize();
int32_t RollbackInput_GetPlayerCount();
const std::vector<InputDefinitionEntry>& RollbackInput_Definition();
void RollbackInput_SetPlayerCount(int32_t count);
InputBuffer& RollbackInput_Sample();
InputBuffer& RollbackInput_GetSyncedBuffer();
void RollbackInput_AdvanceFrame();
InputBuffer& RollbackInput_GetLastFrameBuffer();
// A new plain struct (the caller holds it); an empty one, with an error, for a player out of range.
PTObjectBase* RollbackInput_GetPlayerInput(int32_t player, bool includeMock);
void RollbackInput_Clear();

// The w(constant) bits at *position of the bytes, most significant first; the position advances.
uint32_t RollbackInput_ReadBits(const uint8_t* bytes, int32_t* position, int32_t constant);
void RollbackInput_WriteBits(uint8_t* bytes, int32_t* position, int32_t width, uint32_t value);
