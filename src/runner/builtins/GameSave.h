#pragma once
// The saved game of game_save, game_save_buffer, game_load and game_load_buffer, and the load
// queued until the start of the next frame body.
//
// The stream, in order (little-endian; in a file every value follows the last without gaps):
// the header (format 852, game id, current room, pending room request, transition kind; score,
// show_score, whether show_score was written, caption_score; lives, show_lives, caption_lives;
// health as a 64-bit real, show_health, caption_health; cursor sprite, frames run, draw events
// enabled), the global variables, the camera table, the rooms section (RoomSave), the virtual
// keys.
//
// A load is read whole before anything changes. A stream of another format, or one that is
// damaged or cut short, is refused with a warning on the debug console and the game goes on
// as it was; a stream whose number of globals differs raises "Save game format has changed",
// also before anything changes.

#include <cstdint>

#include "core/Hook.h"

class IBuffer;

constexpr int32_t SAVE_GAME_FORMAT = 852;

// The stream at the buffer's cursor. False, with nothing written, when a live room uses physics
// (the runtime error is raised first).
bool GameSave_Write(IBuffer& buffer);
// Applies a whole stream read from the buffer's cursor; false, with nothing changed, when it is
// refused.
bool GameSave_Read(IBuffer& buffer);

// game_save: the stream to a file under the save area's write rule, its folders made; false
// when it cannot be written.
bool GameSave_Save(const char* name);
// game_save_buffer: the stream at the cursor of the buffer with that index; false without one.
bool GameSave_SaveBuffer(int32_t bufferIndex);
// game_load: the file (the save area first, then the game's files) read and queued; false
// with a warning when there is no name, no file, or a load is already queued.
bool GameSave_QueueLoad(const char* name);
// game_load_buffer: the buffer queued by index and held (buffer_delete refuses it) until the
// load is applied; false with a warning when a load is already queued or there is no such
// buffer. A save at a cursor above 0 warns, since the load reads from the start.
bool GameSave_QueueLoadBuffer(int32_t bufferIndex);
// At the start of the frame body: applies the queued load from the start of its buffer and
// clears the queue. True when a load was queued and applied.
bool GameSave_ApplyPendingLoad();
bool GameSave_LoadPending();
// Drops a queued load and its buffer reference (the run's reset).
void GameSave_Reset();

struct GameSaveHooks {
    // The debugger's output view: "Save game" and "Load game" entries (kind 2). Empty until the
    // debugger link exists: the entries are dropped.
    Optional<void(int32_t kind, const char* text)> debuggerOutput;
    TWL_HOOK_FIELDS(debuggerOutput)
};
GameSaveHooks& GameSave_Hooks();

void RegisterGameSaveFunctions();
