#include "runner/Profiler.h"

// The profiler itself arrives next; until then it is never active.
bool Profiler_IsActive() { return false; }
void Profiler_Push(int, int) {}
void Profiler_Pop() {}
