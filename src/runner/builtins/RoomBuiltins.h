#pragma once
// The room and game built-ins: room changes, the game's end and restart as requests on the
// pending room request, the room table's queries and changes, and their back ends that compiled
// scripts and other subsystems call directly.

#include <cstdint>
#include <vector>

struct RValue;

void Command_RoomGoto(int32_t room, int32_t transition = 0);
void Command_RoomGotoNext(int32_t transition = 0);
void Command_RoomGotoPrevious(int32_t transition = 0);
void Command_GameEnd();
void Command_GameRestart();
// game_end as compiled scripts call it: an optional exit code.
void GameEnd_Builtin(int argc, const RValue* args);
// The exit code the process ends with.
int32_t GameEnd_ExitCode();
// The game-end code list read from the data file; it runs once per process.
void GameEnd_SetCodeList(const int32_t* codeIndices, int32_t count);
const std::vector<int32_t>& GameEnd_CodeList();
void RoomBuiltins_Reset();

// The game's room, end, restart, saved-game and scheduler built-ins, in their fixed order.
void RegisterRoomFunctions();
// The room table's queries and changes (room_exists .. room_set_camera), registered with the
// asset built-ins; the viewport and camera rows only when asked for.
void RegisterRoomResourceFunctions(bool withViewportsAndCameras);
