#pragma once
// DebugOverlay: the debug overlay and the frame profiler's frame marks (only what the device
// core calls so far).

void DebugOverlay_Init();
void DebugOverlay_Draw();
void DebugOverlay_Free();
void Profiler_BeginFrame();
