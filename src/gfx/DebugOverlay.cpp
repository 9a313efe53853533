#include "gfx/DebugOverlay.h"

// The overlay has nothing to show until the profiler records frames.
void DebugOverlay_Init()
{}
void DebugOverlay_Draw()
{}
void DebugOverlay_Free()
{}
void Profiler_BeginFrame()
{}
void Profiler_Begin(unsigned int, const char*)
{}
void Profiler_End()
{}
