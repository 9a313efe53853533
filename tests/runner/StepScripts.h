#pragma once
// The game-step test program's objects: obj_stepper and obj_spawn write every event they get to
// the log, obj_stepper's events also make the things the step must order (an alarm, motion out
// of the room, a new instance, a room change).

#include <string>
#include <vector>

extern std::vector<std::string> g_stepLog;
// The frame the test is running, from 1; the scripted actions happen on fixed frames.
extern int g_stepFrame;
// The frame on which obj_stepper's Step makes an obj_spawn, and its Begin Step asks for room 1.
constexpr int kStepSpawnFrame = 5;
constexpr int kStepRoomChangeFrame = 10;

// Registers test_instance_create(x, y, depth, object): a new instance in the current room at that
// depth, with its Create event run, as instance creation will be once it is built. Call it
// after the built-in groups, so no built-in id moves.
void StepScripts_AddBuiltins();
