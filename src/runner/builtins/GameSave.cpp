#include "runner/builtins/GameSave.h"

#include <memory>
#include <string>
#include <utility>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/LoadSave.h"
#include "draw/DrawBuiltins.h"
#include "runner/data/CommandLine.h"
#include "layer/CameraManager.h"
#include "runner/data/GeneralInfo.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/world/FrameClock.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/builtins/RoomSave.h"
#include "runner/builtins/RoomVariables.h"
#include "runner/data/SaveValues.h"
#include "input/VirtualKeys.h"

// A load is read in full before it is applied: the header into a record, the global variables
// read once to be checked and again, from their recorded position, to be applied, and the rooms
// built apart from the game. Applying cannot fail, so a load takes effect whole or not at all.

namespace {

struct SavedHeader {
    int32_t gameId = 0;
    int32_t room = -1;
    int32_t roomRequest = ROOM_REQUEST_NONE;
    int32_t transitionKind = 0;
    SavedGlobalState globals;
    int32_t frames = 0;
    bool drawEvents = true;
};

struct PendingLoad {
    bool queued = false;
    std::unique_ptr<Buffer_Standard> fileBuffer; // made for a file load, deleted after it
    int32_t bufferIndex = -1;                    // a script's buffer, referenced until the load
};
PendingLoad s_pending;

void WriteHeader(IBuffer& buffer)
{
    const SavedGlobalState globals = GlobalVariables_SavedState();
    Save_WriteS32(buffer, SAVE_GAME_FORMAT);
    Save_WriteS32(buffer, int32_t(g_GeneralInfo.gameId));
    Save_WriteS32(buffer, Run_RoomIndex);
    Save_WriteS32(buffer, g_PendingRoomRequest);
    Save_WriteS32(buffer, RoomVariables_TransitionKind());
    Save_WriteS32(buffer, globals.score);
    Save_WriteBool(buffer, globals.showScore);
    Save_WriteBool(buffer, globals.showScoreWritten);
    Save_WriteString(buffer, globals.captionScore);
    Save_WriteS32(buffer, globals.lives);
    Save_WriteBool(buffer, globals.showLives);
    Save_WriteString(buffer, globals.captionLives);
    Save_WriteF64(buffer, globals.health);
    Save_WriteBool(buffer, globals.showHealth);
    Save_WriteString(buffer, globals.captionHealth);
    Save_WriteS32(buffer, globals.cursorSprite);
    Save_WriteS32(buffer, int32_t(g_FrameClock.frameCount));
    Save_WriteBool(buffer, Draw_DrawingEnabled());
}

bool ReadFlag(IBuffer& buffer)
{
    return Save_ReadS32(buffer) != 0;
}

// False for another format; the rest of the header is then not read.
bool ReadHeader(IBuffer& buffer, SavedHeader* header)
{
    const int32_t format = Save_ReadS32(buffer);
    if (format != SAVE_GAME_FORMAT) return false;
    SavedGlobalState& globals = header->globals;
    header->gameId = Save_ReadS32(buffer);
    header->room = Save_ReadS32(buffer);
    header->roomRequest = Save_ReadS32(buffer);
    header->transitionKind = Save_ReadS32(buffer);
    globals.score = Save_ReadS32(buffer);
    globals.showScore = ReadFlag(buffer);
    globals.showScoreWritten = ReadFlag(buffer);
    globals.captionScore = Save_ReadString(buffer);
    globals.lives = Save_ReadS32(buffer);
    globals.showLives = ReadFlag(buffer);
    globals.captionLives = Save_ReadString(buffer);
    globals.health = Save_ReadF64(buffer);
    globals.showHealth = ReadFlag(buffer);
    globals.captionHealth = Save_ReadString(buffer);
    globals.cursorSprite = Save_ReadS32(buffer);
    header->frames = Save_ReadS32(buffer);
    header->drawEvents = ReadFlag(buffer);
    return true;
}

// Reads the global-variables section as Variable_LoadGlobals will, keeping nothing; errors
// the value reader raises are seen by the caller's suppression scope.
void CheckGlobals(IBuffer& buffer)
{
    const int32_t count = Save_ReadCount(buffer, 1);
    for (int32_t i = 0; i < count && !Save_ReadFailed(); ++i) {
        RValue value;
        RValue_MakeUndefined(&value);
        RValue_ReadFromBuffer(&value, &buffer);
        RValue_Free(&value);
    }
    const int32_t flags = Save_ReadCount(buffer, 4);
    for (int32_t i = 0; i < flags && !Save_ReadFailed(); ++i) Save_ReadS32(buffer);
}

// The request and the current room come from outside: a request must be one the frame knows,
// and the current room one the saved game holds, or the next frame would start a room that
// does not exist.
bool KnownRequest(int32_t request)
{
    switch (request) {
    case ROOM_REQUEST_NONE:
    case ROOM_REQUEST_GAME_END:
    case ROOM_REQUEST_RESTART:
    case ROOM_REQUEST_QUIT:
        return true;
    default:
        return Room_Exists(request);
    }
}

bool HoldsRoom(const RestoredRooms& rooms, int32_t index)
{
    return index >= 0 && size_t(index) < rooms.slots.size() && rooms.slots[size_t(index)] != nullptr;
}

int32_t Cursor(IBuffer& buffer)
{
    return buffer.Seek(1, 0);
}

// The saved number of globals, without moving the cursor.
int32_t PeekGlobalCount(IBuffer& buffer)
{
    const int32_t at = Cursor(buffer);
    const int32_t count = Save_ReadS32(buffer);
    buffer.Seek(0, at);
    return count;
}

void WarnDamaged()
{
    g_DebugConsole->Output("WARNING: Game load failed, the saved game is damaged or cut short\n");
}

void Warn(const char* format, const char* text)
{
    g_DebugConsole->Output(format, text);
}

// The entries the debugger's output view shows, in a debug run of a game that allows debugging.
void TellDebugger(const char* text)
{
    if (g_Switches.debugMode && g_GeneralInfo.debugDisabled == 0) GameSave_Hooks().debuggerOutput(2, text);
}

// The pending load's reference on a script's buffer, which buffer_delete respects.
void ReleaseQueuedBuffer(const PendingLoad& load)
{
    if (load.fileBuffer) return;
    Buffer_Standard* buffer = GetIBuffer(load.bufferIndex);
    if (buffer != nullptr && buffer->m_refCount > 0) --buffer->m_refCount;
}

TWL_BUILTIN(F_GameSave)
{
    GameSave_Save(PTGetString(args, 0));
}

TWL_BUILTIN(F_GameLoad)
{
    GameSave_QueueLoad(PTGetString(args, 0));
}

TWL_BUILTIN(F_GameSaveBuffer)
{
    GameSave_SaveBuffer(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_GameLoadBuffer)
{
    GameSave_QueueLoadBuffer(PTGetInt32(args, 0));
}

const BuiltinFunctionRow kGameSaveFunctions[] = {
    {"game_save", F_GameSave, 1, 0},
    {"game_save_buffer", F_GameSaveBuffer, 1, 0},
    {"game_load", F_GameLoad, 1, 0},
    {"game_load_buffer", F_GameLoadBuffer, 1, 0},
};

} // namespace

bool GameSave_Write(IBuffer& buffer)
{
    if (!RoomSave_CanSave()) return false;
    WriteHeader(buffer);
    Variable_SaveGlobals(&buffer);
    CameraManager_Get().Serialise(&buffer);
    RoomSave_Write(buffer);
    IO_SaveVirtualKeys(&buffer);
    return true;
}

bool GameSave_Read(IBuffer& buffer)
{
    Save_ClearReadFailure();
    SavedHeader header;
    if (!ReadHeader(buffer, &header)) {
        g_DebugConsole->Output("WARNING: Game load failed, the saved game is not of format %d\n", SAVE_GAME_FORMAT);
        return false;
    }
    if (Save_ReadFailed()) {
        WarnDamaged();
        return false;
    }
    if (PeekGlobalCount(buffer) != Code_Variable_GlobalCount()) {
        Error_RaiseMessage("Save game format has changed");
        return false;
    }
    const int32_t globalsAt = Cursor(buffer);
    SavedCameraTable cameras;
    RestoredRooms rooms;
    SavedVirtualKeys virtualKeys;
    bool sound = false;
    {
        ErrorSuppressionScope quiet;
        CheckGlobals(buffer);
        sound = !Save_ReadFailed() && !quiet.Seen();
        sound = sound && CCameraManager::ReadSection(&buffer, &cameras);
        sound = sound && RoomSave_Read(buffer, rooms);
        sound = sound && IO_ReadVirtualKeys(&buffer, &virtualKeys);
        sound = sound && !Save_ReadFailed() && !quiet.Seen();
        sound = sound && KnownRequest(header.roomRequest) && HoldsRoom(rooms, header.room);
    }
    if (!sound) {
        WarnDamaged();
        return false;
    }

    g_GeneralInfo.gameId = uint32_t(header.gameId);
    g_PendingRoomRequest = header.roomRequest;
    RoomVariables_SetTransitionKind(header.transitionKind);
    GlobalVariables_RestoreState(header.globals);
    g_FrameClock.frameCount = uint64_t(uint32_t(header.frames));
    Draw_SetDrawingEnabled(header.drawEvents);
    const int32_t end = Cursor(buffer);
    buffer.Seek(0, globalsAt);
    Variable_LoadGlobals(&buffer);
    buffer.Seek(0, end);
    // The cameras first: the views of the rooms name them by id.
    CameraManager_Get().Install(std::move(cameras));
    RoomSave_Install(rooms, header.room);
    IO_InstallVirtualKeys(virtualKeys);
    return true;
}

bool GameSave_Save(const char* name)
{
    Buffer_Standard buffer(131072, BUFFER_GROW, 1);
    if (!GameSave_Write(buffer)) return false;
    if (!LoadSave_WriteSaveFile(name, buffer.m_data, buffer.m_cursor)) {
        Warn("WARNING: Game save failed, %s could not be written\n", name);
        return false;
    }
    TellDebugger("Save game");
    return true;
}

bool GameSave_SaveBuffer(int32_t bufferIndex)
{
    Buffer_Standard* buffer = GetIBuffer(bufferIndex);
    if (buffer == nullptr) return false;
    // game_load_buffer reads from the start, so a save written after other data never loads.
    if (buffer->m_cursor > 0)
        g_DebugConsole->Output(
            "WARNING: game_save_buffer writes at offset %d, but game_load_buffer reads from offset 0\n",
            int(buffer->m_cursor));
    if (!GameSave_Write(*buffer)) return false;
    TellDebugger("Save game");
    return true;
}

bool GameSave_QueueLoad(const char* name)
{
    if (name == nullptr) {
        g_DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    if (s_pending.queued) {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    int64_t size = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) {
        Warn("WARNING: Game load failed, %s not found\n", name);
        return false;
    }
    s_pending.fileBuffer = std::make_unique<Buffer_Standard>(bytes, int32_t(size), BUFFER_GROW, 1, true);
    s_pending.fileBuffer->m_usedSize = int32_t(size);
    s_pending.bufferIndex = -1;
    s_pending.queued = true;
    TellDebugger("Load game");
    return true;
}

bool GameSave_QueueLoadBuffer(int32_t bufferIndex)
{
    if (s_pending.queued) {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    Buffer_Standard* buffer = GetIBuffer(bufferIndex);
    if (buffer == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    // Held like an asynchronous load's target: buffer_delete refuses it until the load has run,
    // so no other buffer made at the same index is loaded in its place.
    ++buffer->m_refCount;
    s_pending.bufferIndex = bufferIndex;
    s_pending.queued = true;
    TellDebugger("Load game");
    return true;
}

bool GameSave_LoadPending()
{
    return s_pending.queued;
}

bool GameSave_ApplyPendingLoad()
{
    if (!s_pending.queued) return false;
    PendingLoad load = std::move(s_pending);
    s_pending = PendingLoad{};
    ReleaseQueuedBuffer(load);
    Buffer_Standard* buffer = load.fileBuffer ? load.fileBuffer.get() : GetIBuffer(load.bufferIndex);
    if (buffer == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", load.bufferIndex);
        return false;
    }
    if (buffer->m_cursor != 0) buffer->Seek(0, 0);
    return GameSave_Read(*buffer);
}

void GameSave_Reset()
{
    ReleaseQueuedBuffer(s_pending);
    s_pending = PendingLoad{};
}

GameSaveHooks& GameSave_Hooks()
{
    static GameSaveHooks hooks;
    return hooks;
}

void RegisterGameSaveFunctions()
{
    Function_AddTable(kGameSaveFunctions);
}
