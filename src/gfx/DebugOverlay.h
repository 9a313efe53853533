#pragma once
// DebugOverlay: the debug overlay and the frame profiler's frame marks (only what the device
// core calls so far).

void DebugOverlay_Init();
void DebugOverlay_Draw();
void DebugOverlay_Free();
void Profiler_BeginFrame();
// A named timing marker of the frame profiler's overlay (colour ARGB); markers nest, and each
// Begin is closed by an End.
void Profiler_Begin(unsigned int colour, const char* name);
void Profiler_End();
