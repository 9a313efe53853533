#pragma once
// DebugCommands: the debugger's requests and run control: one request handed over whole and
// dispatched by its command word, the read commands and their batch answered in one answer, the
// pause, resume and step state, breakpoints, the restart and quit requests, the picked instance.
//
// Breakpoints: an address is taken only when it is the start of an instruction of a live code
// buffer (one the code-buffer registry holds), and it is checked again before each arming, so the
// marker word is written nowhere else, and never into code that has been freed meanwhile. A
// breakpoint removed while the marker is in place gets its word back first. The marker is written
// only while arming is on (Debug_SetMarkerArming): the run loop that stops at it is the
// interpreter's debugger-aware loop, and code run by any other loop must never meet it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Hook.h"

class ptSocket;
struct VMExecContext;

// Commands, as the debugger numbers them.
enum DebugCommand : uint32_t {
    DEBUG_CMD_STATUS = 1,
    DEBUG_CMD_GAME_DATA = 2,
    DEBUG_CMD_PAUSE = 3,
    DEBUG_CMD_RESUME = 4,
    DEBUG_CMD_UNUSED = 5,
    DEBUG_CMD_STEP = 6,
    DEBUG_CMD_INSTANCES = 7,
    DEBUG_CMD_STRUCTS = 8,
    DEBUG_CMD_BREAKPOINTS = 9,
    DEBUG_CMD_WATCHES = 10,
    DEBUG_CMD_OVERVIEW = 11,
    DEBUG_CMD_ARRAYS = 12,
    DEBUG_CMD_DS_CONTENTS = 13,
    DEBUG_CMD_RESTART = 14,
    DEBUG_CMD_PICKED = 15,
    DEBUG_CMD_BUFFER_PAGES = 16,
    DEBUG_CMD_SET_DS_ENTRY = 17,
    DEBUG_CMD_TEXTURE_PIXELS = 18,
    DEBUG_CMD_BATCH = 19,
    DEBUG_CMD_QUIT = 20,
    DEBUG_CMD_SIDE_FILE = 21,
};

// Step modes.
constexpr int32_t kDebugStepNone = -1;
constexpr int32_t kDebugStepInto = 0;
constexpr int32_t kDebugStepOver = 1;
constexpr int32_t kDebugStepOut = 2;

// What the commands need of the layers above the link; the shell's wiring fills them.
struct DebugCommandHooks {
    // Requests a game restart (which queues "Game restarted" for the debugger).
    Optional<void()> gameRestart;
    // Brings the game window to the front unless it is full-screen.
    Optional<void()> windowToFront;
    // The window's mouse button state, and the id of the first active instance of the current
    // room precisely under the mouse (-1 for none).
    Optional<uint8_t()> mouseButtons;
    Optional<int32_t()> instanceUnderMouse;
    // The debug side file's bytes, for command 21 (null or 0 bytes: none).
    Optional<const uint8_t*(size_t* size)> sideFile;
    // The window was closed: the paused loop ends.
    Optional<bool()> quitting;
    // The window's messages pumped once (the paused loop).
    Optional<void()> processMessages;
    TWL_HOOK_FIELDS(gameRestart, windowToFront, mouseButtons, instanceUnderMouse, sideFile, quitting, processMessages)
};
DebugCommandHooks& DebugCommands_Hooks();

// One whole request (magic, 44, total size, command, arguments) of the connected debugger.
void ProcessDebugPacket(ptSocket* socket, const uint8_t* request, size_t size);

// Every armed breakpoint's instruction word gets its saved word back.
void Debug_DisarmBreakpoints();
// Unless a restart is pending, every set breakpoint whose address is still an instruction start
// of a live code buffer gets the marker (while arming is on).
void Debug_ArmBreakpoints();
bool Debug_BreakpointsArmed();
// Every breakpoint slot emptied, its word given back first.
void Debug_ResetBreakpoints();
void Debug_SetMarkerArming(bool on);
// True when address starts an instruction of a code buffer the registry holds.
bool Debug_IsInstructionStart(uint64_t address);

bool Debug_IsPaused();
void Debug_SetPaused(bool paused);
// While paused: the instance under the mouse, when its button went down, becomes the picked one.
void Debug_PickInstanceUnderMouse();
int32_t Debug_PickedInstance();
// Services the link while execution stands at a breakpoint, a step stop or an error: 1 when a
// step was asked for, 0 when resumed or the runner is quitting.
int32_t Debug_PausedLoop();

int32_t Debug_StepMode();
void Debug_SetStepMode(int32_t mode);
int32_t Debug_StepLine();
const char* Debug_StepCode();
uint32_t Debug_StepDepth();
bool Debug_PauseRequested();
void Debug_ClearPauseRequest();
bool Debug_RestartPending();
bool Debug_BreakpointsReceived();
// A restart was applied by the shell: breakpoints are armed again.
void Debug_ResetDataWatches();

// The error dialog's path while a debugger is connected: the text becomes the pending error, the
// step mode -1, and the link is serviced until the debugger resumes; false (nothing done) with
// no debugger.
bool Debug_HoldOnError(const char* text);
// The error text handed to the debugger, sent once by the overview.
void Debug_SetPendingError(const char* text);
// The pending error handed over and forgotten; false when there is none.
bool Debug_TakePendingError(std::string* text);

// Where a step began or where execution stands: the source line, the source text (null: code
// without one) and the summed call depth of the running contexts.
struct DebugStepPoint {
    int32_t line = -1;
    const char* code = nullptr;
    uint32_t depth = 0;
};
// The step rule: whether a step of mode begun at from ends at at. Code without a source text and
// the line the step began on never end it; step into ends anywhere else; step over and out only
// at a depth no greater than the step's, and step out only once the source text is another.
bool Debug_StepEndsAt(int32_t mode, const DebugStepPoint& from, const DebugStepPoint& at);

// What the interpreter's debugger-aware run loop asks of the link.
//
// A debug server exists: activations run in the debugger-aware loop.
bool Debug_InterpreterAttached();
// Called every 20,000 instructions of a running game: the link is serviced when it was last
// more than 500 ms ago (and never from inside a request it is answering).
void Debug_InterpreterService();
// Before the context's instruction (at its instruction position) runs: true when a pause request
// or the step rule stops there (the request and the step mode are then cleared). False at once
// while no step or pause is pending.
bool Debug_StepStops(VMExecContext* context);
// No instruction can stop the game: no breakpoint marker armed, no step or pause pending. Only the
// link's requests, its service and a stop change that.
bool Debug_InterpreterQuiet();
// Execution stands at address: a marker met (step false) or a step stop (true). A marker stops
// unless its slot's condition does not hold (data files of the current runtime); every
// breakpoint gets its word back first, so the condition and the debugger's requests see the
// real code; a stop waits in the paused loop. The caller then runs the word now at address and
// calls Debug_ArmBreakpoints.
void Debug_StopAt(VMExecContext* context, uint64_t address, bool step);

// Run control back as at start (tests).
void DebugCommands_Reset();
