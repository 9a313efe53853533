/*
 * Holds the single pending room request; at start none is pending.
 */
#include "runner/world/RoomRequest.h"

int32_t g_PendingRoomRequest = ROOM_REQUEST_NONE;
