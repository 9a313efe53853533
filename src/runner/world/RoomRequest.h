#pragma once
// The pending room request that the frame applies after it presents: a room index, or one of
// the codes below. Room changes and the game's end are built on it.

#include <cstdint>

constexpr int32_t ROOM_REQUEST_NONE = -1;
constexpr int32_t ROOM_REQUEST_GAME_END = -100;
constexpr int32_t ROOM_REQUEST_RESTART = -200;
constexpr int32_t ROOM_REQUEST_QUIT = -400;

extern int32_t g_PendingRoomRequest;
