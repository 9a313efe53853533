#pragma once
// The built-in global variables that belong to no room: the running script's arguments,
// constants, game facts and directories, score, lives and health, captions, input, the clock,
// the running event and the last error; and the registration of the whole global group in order.

#include <cstdint>

struct RValue;

// Registers every global variable after the instance variables, in the order that fixes their ids.
void GlobalVariables_Register();

// The running call's arguments as the argument variables see them; the call machinery sets them
// around a script call (args is borrowed for the call).
void GlobalVariables_SetArguments(RValue* args, int32_t count, bool relative);

// Start-up values of the state only these variables keep (score, lives, health, show flags,
// captions, cursor sprite, last error).
void GlobalVariables_Reset();

int32_t GlobalVariables_Score();
int32_t GlobalVariables_Lives();
double GlobalVariables_Health();
