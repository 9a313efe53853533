/*
 * Dispatches a debugger request on its command word and keeps the run control that the interpreter
 * consults while it runs code. Read commands are gathered into an answer and sent, while pause,
 * resume, step, breakpoint and restart requests change s_run, the state these functions share. A
 * stop passes through Debug_StopAt, which puts the real instruction words back, tests the slot's
 * condition and waits in Debug_PausedLoop, where the link is polled until a request sets a step
 * mode or clears the pause. Debug_StopAt leaves the markers out, so its caller has to arm them
 * again after running the real instruction.
 */
#include "debug/DebugCommands.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/Console.h"
#include "core/DataWatch.h"
#include "debug/DebugGameData.h"
#include "debug/DebugLink.h"
#include "debug/DebugQueries.h"
#include "debug/DebugRequest.h"
#include "debug/DebugWatches.h"
#include "net/PacketFraming.h"
#include "platform/Clock.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Profiler.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMInstruction.h"

namespace {

// A stepMode below 0 means that no step is in progress. stepLine, stepCode and stepDepth describe
// the place a step began, and Debug_StepEndsAt compares later positions with them.
struct RunControl {
    bool paused = false;
    bool pauseRequest = false;
    int32_t stepMode = kDebugStepNone;
    int32_t stepLine = -1;
    const char* stepCode = nullptr;
    uint32_t stepDepth = 0;
    bool restartPending = false;
    bool breakpointsReceived = false;
    std::string pendingError;
    // Kept apart from the text because an empty error message can be pending too.
    bool hasPendingError = false;
    int32_t pickedInstance = -1;
    // Button state at the last look, so that a held button picks an instance once and not on each
    // pass.
    uint8_t lastMouse = 0;
    // Which slots hold the marker now, so that only those get their word back.
    bool armed[DEBUG_WATCH_ENTRIES] = {};
    // Set when a slot is armed and cleared when all slots are disarmed together. Removing a single
    // breakpoint leaves it as it is.
    bool anyArmed = false;
    bool markerArming = false;
};

RunControl s_run;

// Writes word at a breakpoint address that was checked to be an instruction start of a live
// buffer just now.
void WriteWord(uint64_t address, uint32_t word)
{
    std::memcpy(reinterpret_cast<void*>(uintptr_t(address)), &word, 4);
}

// Gives slot its word back if it holds the marker.
void DisarmSlot(int32_t slot)
{
    if (!s_run.armed[slot]) return;
    const DebugWatchEntry& entry = DebugWatch_Entries()[slot];
    // The buffer may have been freed since it was armed; its memory is then not ours to write.
    if (Debug_IsInstructionStart(entry.address)) WriteWord(entry.address, entry.savedWord);
    s_run.armed[slot] = false;
}

// An address without a slot is ignored. The saved word lives in the slot's entry, so the slot must
// be disarmed before it is emptied, or the marker could no longer be replaced.
void ClearBreakpoint(uint64_t address)
{
    const int32_t slot = DebugWatch_Find(address);
    if (slot < 0) return;
    DisarmSlot(slot);
    DebugWatch_Empty(slot);
}

void HandleBreakpoints(const uint8_t* bytes, size_t size)
{
    DebugRequest in(bytes, size);
    uint32_t n = 0;
    // An entry is at least an address and an enable word.
    if (!in.Count(&n, 12)) return;
    s_run.breakpointsReceived = true;
    const bool conditions = g_GeneralInfo.CurrentRuntime();
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t address = 0;
        uint32_t enable = 0;
        uint32_t conditionSize = 0;
        std::unique_ptr<uint8_t[]> condition;
        if (!in.U64(&address) || !in.U32(&enable)) return;
        // The condition size and its bytes are present just for data files of the current runtime.
        // A short read ends the list here, and the entries handled before it stay in effect.
        if (conditions && (!in.U32(&conditionSize) || !in.Bytes(conditionSize, &condition))) return;
        // Removal comes before the address check, so a breakpoint whose code has since been freed
        // can still be taken out of its slot.
        if (enable == 0) {
            ClearBreakpoint(address);
            continue;
        }
        if (!Debug_IsInstructionStart(address)) continue;
        if (DebugWatch_Find(address) >= 0) continue; // the first condition stays
        // A breakpoint added while the others are armed reads the real word: the marker is only
        // ever at addresses of slots, and this address has none.
        DebugWatch_Add(address, conditionSize, std::move(condition));
    }
}

// A batch answer holds the number of sub-commands, then each sub-command's word followed by what
// Debug_ReadCommand writes for it. Both share one reader, so a sub-command must consume exactly
// its own arguments for the next word to be found.
void ReadCommandSet(uint32_t command, ptSocket* socket, const uint8_t* bytes, size_t size)
{
    DebugRequest in(bytes, size);
    DebugAnswer out(command);
    if (command == DEBUG_CMD_BATCH) {
        uint32_t n = 0;
        // Every sub-command takes at least its word.
        if (in.Count(&n, 4)) {
            out.U32(n);
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t sub = 0;
                if (!in.U32(&sub)) break;
                out.U32(sub);
                Debug_ReadCommand(sub, out, in);
                // After a failed read the start of the next sub-command is unknown, so the batch
                // ends here.
                if (in.Failed()) break;
            }
        }
    } else {
        Debug_ReadCommand(command, out, in);
    }
    out.Send(socket);
}

// Records the present position as the step's origin before letting execution go. The fields are
// reset first, so whatever Debug_StepPosition leaves unset reads as line -1, no code and depth 0.
void Step(int32_t mode)
{
    s_run.stepLine = -1;
    s_run.stepCode = nullptr;
    s_run.stepDepth = 0;
    Debug_StepPosition(&s_run.stepLine, &s_run.stepCode, &s_run.stepDepth);
    s_run.paused = false;
    s_run.stepMode = mode;
}

// The pending flag is set first, which keeps Debug_ArmBreakpoints from writing markers until
// Debug_ResetDataWatches clears it. A game standing in the paused loop is released at the end, as
// it could not reach the restart otherwise.
void Restart()
{
    s_run.restartPending = true;
    Debug_DisarmBreakpoints();
    DebugCommands_Hooks().gameRestart();
    if (s_run.paused) Debug_SetPaused(false);
}

} // namespace

DebugCommandHooks& DebugCommands_Hooks()
{
    static DebugCommandHooks hooks;
    return hooks;
}

void ProcessDebugPacket(ptSocket* socket, const uint8_t* request, size_t size)
{
    // The command word sits at offset 12, after three other header words, so a request shorter
    // than the header is dropped unread.
    if (size < kDebugRequestHeaderSize) return;
    const uint32_t command = PacketFraming_ReadWord(request + 12);
    switch (command) {
    case DEBUG_CMD_STATUS:
    case DEBUG_CMD_INSTANCES:
    case DEBUG_CMD_STRUCTS:
    case DEBUG_CMD_WATCHES:
    case DEBUG_CMD_OVERVIEW:
    case DEBUG_CMD_ARRAYS:
    case DEBUG_CMD_DS_CONTENTS:
    case DEBUG_CMD_BUFFER_PAGES:
    case DEBUG_CMD_SET_DS_ENTRY:
    case DEBUG_CMD_TEXTURE_PIXELS:
    case DEBUG_CMD_BATCH:
        ReadCommandSet(command, socket, request, size);
        return;
    case DEBUG_CMD_GAME_DATA:
        Debug_SendGameData(socket);
        return;
    case DEBUG_CMD_PAUSE:
        Debug_SetPaused(true);
        return;
    case DEBUG_CMD_RESUME:
        Debug_SetPaused(false);
        return;
    case DEBUG_CMD_STEP: {
        DebugRequest in(request, size);
        uint32_t mode = 0;
        if (in.U32(&mode)) Step(int32_t(mode));
        return;
    }
    case DEBUG_CMD_BREAKPOINTS:
        HandleBreakpoints(request, size);
        return;
    case DEBUG_CMD_RESTART:
        Restart();
        return;
    case DEBUG_CMD_PICKED: {
        DebugAnswer out(DEBUG_CMD_PICKED);
        out.S32(s_run.pickedInstance);
        out.Send(socket);
        return;
    }
    case DEBUG_CMD_QUIT:
        DebugLink_RequestQuit();
        g_DebugConsole->Output("Got Debugger quit command\n");
        return;
    case DEBUG_CMD_SIDE_FILE: {
        size_t sideSize = 0;
        const uint8_t* side = DebugCommands_Hooks().sideFile(&sideSize);
        Debug_SendPTDebug(socket, side, sideSize);
        return;
    }
    default:
        g_DebugConsole->Output("ProcessDebugPacket called with unknown command %d\n", int32_t(command));
        return;
    }
}

// Finds the registered buffer whose code range holds the address, then asks that buffer's offset
// table. With code at 1000 and a length of 12, address 1006 fails because position 6 is not a
// multiple of 4, and address 1012 is already outside the range.
bool Debug_IsInstructionStart(uint64_t address)
{
    const VMBufferMap* registry = VMBuffer_Registry();
    for (uint32_t i = 0; i < registry->capacity; ++i) {
        const VMBufferMapEntry& entry = registry->entries[i];
        if (entry.hash == 0 || entry.value == nullptr) continue;
        const VMBuffer* buffer = entry.value;
        const uint64_t code = uint64_t(reinterpret_cast<uintptr_t>(buffer->m_code));
        if (address < code || address >= code + uint64_t(buffer->m_length)) continue;
        const uint64_t position = address - code;
        if (position % 4 != 0 || position + 4 > uint64_t(buffer->m_length)) return false;
        // The table has an entry for each 4-byte word of code; a negative one marks a word that
        // does not begin an instruction, such as an operand.
        return buffer->m_offsets != nullptr && buffer->m_offsets[position / 4] >= 0;
    }
    return false;
}

void Debug_DisarmBreakpoints()
{
    if (!s_run.anyArmed) return;
    for (int32_t i = 0; i < DEBUG_WATCH_ENTRIES; ++i) DisarmSlot(i);
    s_run.anyArmed = false;
}

void Debug_ArmBreakpoints()
{
    if (s_run.restartPending || !s_run.markerArming) return;
    const DebugWatchEntry* entries = DebugWatch_Entries();
    for (int32_t i = 0; i < DEBUG_WATCH_ENTRIES; ++i) {
        const DebugWatchEntry& entry = entries[i];
        // Slots already armed are passed over, so calling this repeatedly writes nothing twice.
        if (entry.address == DEBUG_WATCH_FREE || s_run.armed[i]) continue;
        if (!Debug_IsInstructionStart(entry.address)) continue;
        WriteWord(entry.address, VM_BREAKPOINT_WORD);
        s_run.armed[i] = true;
        s_run.anyArmed = true;
    }
}

bool Debug_BreakpointsArmed()
{
    return s_run.anyArmed;
}

void Debug_ResetBreakpoints()
{
    Debug_DisarmBreakpoints();
    DebugWatch_Clear();
}

// Turning arming off takes the markers out at once. Turning it on writes none; they appear at the
// next Debug_ArmBreakpoints.
void Debug_SetMarkerArming(bool on)
{
    if (!on) Debug_DisarmBreakpoints();
    s_run.markerArming = on;
}

bool Debug_IsPaused()
{
    return s_run.paused;
}

void Debug_SetPaused(bool paused)
{
    Profiler_Get().SetPaused(paused);
    s_run.paused = paused;
    s_run.stepLine = -1;
    s_run.stepCode = nullptr;
    if (!paused) DebugCommands_Hooks().windowToFront();
}

// Acts on a change of the button state to anything but 0: going from 0 to 1 or from 1 to 3 picks,
// while holding 1 does not. Releasing to 0 keeps the earlier pick, and a press over no instance
// sets it to -1.
void Debug_PickInstanceUnderMouse()
{
    const uint8_t buttons = DebugCommands_Hooks().mouseButtons();
    if (buttons == s_run.lastMouse) return;
    s_run.lastMouse = buttons;
    if (buttons == 0) return;
    const DebugCommandHooks& hooks = DebugCommands_Hooks();
    s_run.pickedInstance = hooks.instanceUnderMouse ? hooks.instanceUnderMouse() : -1;
}

int32_t Debug_PickedInstance()
{
    return s_run.pickedInstance;
}

// The step mode stays set on return, because Debug_StepStops needs it to find the end of the step.
// Polling happens inside the loop, so the requests that end it are handled further down the same
// call stack.
int32_t Debug_PausedLoop()
{
    s_run.pauseRequest = false;
    s_run.paused = true;
    for (;;) {
        Debug_PickInstanceUnderMouse();
        Debug_MarkServiced();
        DebugCommands_Hooks().processMessages();
        Debug_PollServerOnly();
        // Tested before the pause flag, since Step clears that flag as well and the loop would
        // otherwise report a plain resume.
        if (s_run.stepMode >= 0) return 1;
        if (!s_run.paused || DebugCommands_Hooks().quitting() || !DebugLink_Active()) return 0;
    }
}

int32_t Debug_StepMode()
{
    return s_run.stepMode;
}

void Debug_SetStepMode(int32_t mode)
{
    s_run.stepMode = mode;
}

int32_t Debug_StepLine()
{
    return s_run.stepLine;
}

const char* Debug_StepCode()
{
    return s_run.stepCode;
}

uint32_t Debug_StepDepth()
{
    return s_run.stepDepth;
}

bool Debug_PauseRequested()
{
    return s_run.pauseRequest;
}

void Debug_ClearPauseRequest()
{
    s_run.pauseRequest = false;
}

bool Debug_RestartPending()
{
    return s_run.restartPending;
}

bool Debug_BreakpointsReceived()
{
    return s_run.breakpointsReceived;
}

// Does nothing unless a restart is pending. The flag has to be cleared before arming, which
// refuses to work while it is set.
void Debug_ResetDataWatches()
{
    if (!DebugLink_Active() || !s_run.restartPending) return;
    s_run.restartPending = false;
    Debug_ArmBreakpoints();
}

bool Debug_HoldOnError(const char* text)
{
    if (!Debug_IsConnected()) return false;
    Debug_SetPendingError(text);
    // A step still in progress would make the paused loop return after its first pass, before the
    // debugger could look at the error.
    s_run.stepMode = kDebugStepNone;
    Debug_PausedLoop();
    // Drops the text if no overview took it during the hold, so it cannot turn up in a later one.
    Debug_SetPendingError(nullptr);
    return true;
}

void Debug_SetPendingError(const char* text)
{
    s_run.pendingError = text != nullptr ? text : "";
    s_run.hasPendingError = text != nullptr;
}

bool Debug_TakePendingError(std::string* text)
{
    if (!s_run.hasPendingError) return false;
    *text = std::move(s_run.pendingError);
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    s_run.pendingError.clear();
    s_run.hasPendingError = false;
    return true;
}

bool Debug_InterpreterAttached()
{
    return DebugLink_Active();
}

void Debug_InterpreterService()
{
    if (!DebugLink_Active() || Debug_Servicing()) return;
    if (Clock_Microseconds() - Debug_LastServiceTime() > kDebugInterpreterServiceGap) Debug_Poll();
}

bool Debug_InterpreterQuiet()
{
    return !s_run.anyArmed && !s_run.pauseRequest && s_run.stepMode < 0;
}

// A pause request wins over a step and cancels it. Otherwise the current position is worked out
// only while a step is in progress, and the step mode is cleared once the step ends.
bool Debug_StepStops(VMExecContext* context)
{
    if (s_run.pauseRequest) {
        s_run.pauseRequest = false;
        s_run.stepMode = kDebugStepNone;
        return true;
    }
    if (s_run.stepMode < 0) return false;
    DebugStepPoint at;
    Debug_PositionOf(context, context->instructionPosition, &at.line, &at.code, &at.depth);
    const DebugStepPoint from{s_run.stepLine, s_run.stepCode, s_run.stepDepth};
    const bool stops = Debug_StepEndsAt(s_run.stepMode, from, at);
    if (stops) s_run.stepMode = kDebugStepNone;
    return stops;
}

bool Debug_StepEndsAt(int32_t mode, const DebugStepPoint& from, const DebugStepPoint& at)
{
    if (at.code == nullptr) return false;
    if (at.code == from.code && at.line == from.line) return false;
    if (mode == kDebugStepInto) return true;
    if (at.depth > from.depth) return false;
    return mode == kDebugStepOver || (mode == kDebugStepOut && at.code != from.code);
}

void Debug_StopAt(VMExecContext*, uint64_t address, bool step)
{
    // Given back before the condition runs: a condition that calls code holding a breakpoint
    // must not stop inside itself.
    Debug_DisarmBreakpoints();
    // Code run for a request (a watch calling a script) goes through: the link cannot wait for
    // the debugger from inside one of its answers.
    if (Debug_Servicing()) return;
    bool stops = true;
    // A step stop ignores conditions. A marker whose slot has gone or has no condition stops as
    // well, because stops starts out true.
    if (!step && g_GeneralInfo.CurrentRuntime()) {
        const int32_t slot = DebugWatch_Find(address);
        if (slot >= 0) {
            const DebugWatchEntry& entry = DebugWatch_Entries()[slot];
            if (entry.conditionSize > 0) stops = Debug_ConditionHolds(entry.condition.get(), entry.conditionSize);
        }
    }
    if (!stops) return;
    Profiler_Get().SetPaused(true);
    if (DebugLink_Active()) Debug_PausedLoop();
}

// The breakpoints go first: the armed flags in s_run tell which words have to be given back, and
// resetting it earlier would leave markers in the code.
void DebugCommands_Reset()
{
    Debug_ResetBreakpoints();
    s_run = RunControl{};
}
