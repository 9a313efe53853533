#pragma once
// One reset for the whole runtime: every subsystem's run state back to where a new pass of the
// relaunch loop starts, each through its own reset, in one order. The shutdown and the relaunch
// use it, and so does every runner test, which therefore starts from a clean runtime.
//
// The window, the graphics device, the job workers and the wiring are the process's and stay.

// What a shutdown frees before the graphics device goes, in its order: the built-ins, everything
// the data file made, the requests and tables of the run, the profiler's storage.
void Runtime_FreeRun();
// What it frees after: the buffers and data structures, then the collected world (a full
// collection, the roots released, the collector reset and its parked objects freed).
void Runtime_FreeCollected();
// What a relaunch forgets besides: the session's directories, the general information, the
// window and frame globals, the options.
void Runtime_ResetGlobals();
// All three, in that order.
void Runtime_Reset();
