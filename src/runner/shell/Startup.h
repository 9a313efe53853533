#pragma once
// The runner's entry and the fixed order in which it comes up and goes down: process
// preparation, the command line, early initialisation, the logged start-up, the main loop,
// and the shutdown, all inside a relaunch loop that can start again on another data file.
//
// Every step runs on the main thread; a script error thrown out of a start-up or shutdown step
// goes to the unhandled-error report.

#include <cstdint>
#include <string>
#include "core/Hook.h"

// What start-up calls in the room changes and the game's start and end; null hooks are
// skipped. Main wires them.
struct StartupServices {
    Required<void()> gameStart;
    Required<void()> gameEnd;
    // Input start-up once the window exists, and its shutdown.
    Required<void()> inputInit;
    Required<void()> inputShutdown;
    // Creates the texture load manager and its "TextureLoadMutex".
    Required<void()> textureLoadManagerInit;
    // True when the runner was told to wait for a debugger to connect.
    Optional<bool()> debuggerWaitRequested;

    TWL_HOOK_FIELDS(gameStart, gameEnd, inputInit, inputShutdown, textureLoadManagerInit, debuggerWaitRequested)
};
StartupServices& Startup_Services();

// The program: argv as the command line, the exit code it ends with.
int Runner_Main(int argc, char** argv);

// The process-wide services every pass of the relaunch loop shares (the clock, the memory manager,
// the wiring of the hooks), made once; Runner_EarlyInit comes through here first. A harness that
// wraps a hook for the runs to come calls it beforehand, so that the first run's wiring does not
// undo the wrapper.
void Runner_PrepareProcess();
// Process-wide preparation before any window; false stops the program with exit code 0.
bool Runner_EarlyInit();
// The logged start-up; returns when the game runs or when a step failed.
void Runner_Init();
void Run_Start();
void Runner_EndSession();
void Runner_Shutdown();
void Runner_Relaunch();
void Runner_FreeGlobals();

// Loads and prepares the game the switches name, without a window: the exit code, 0 when the
// game is ready, 1 when it must not start ("Failed to load the game" on the debug console for
// a load that failed after the file was read).
int Startup_LoadGame();

// Files of the directory whose names hold '@' move to the path that '@' as a separator makes,
// creating the directories on the way. Hidden, read-only and non-regular files stay; so does a
// name whose parts would leave the directory (empty, "." or ".." parts, a part that is a
// symbolic link or not a directory on the way) and a name whose target already exists. Returns
// the number moved.
int RenameFlattenedFiles(const char* directory);

// A modal box with the game's display name as its title and one OK button; also handed to
// extensions. Returns at once where no box can be shown (headless, offscreen).
void ShowMessageBox(const char* text);
// printf to the process's standard output.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The runner's per-thread slot: 1 on the main thread once start-up has begun.
uint32_t Runner_ThreadSlot();
