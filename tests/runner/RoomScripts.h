#pragma once
// The room-change test program's recorder object: every event it has writes a line to the log.

#include <string>
#include <vector>

extern std::vector<std::string> g_roomLog;
// Set by the test: the recorder's next Begin Step asks for this room, then clears it.
extern int g_roomToGo;
