#pragma once
// Recording: the capture devices, recorders at 16 kHz mono, and captured samples delivered in
// script buffers with async event 73.
//
// Not built yet: no capture device is listed and no recorder starts.

#include <cstdint>

int32_t Audio_EnumerateRecorders();
// A map, or -1.
int32_t Audio_GetRecorderInfo(int32_t device);
// The recorder's number, or -1.
int32_t Audio_StartRecording(int32_t device);
// 0, or -1.
int32_t Audio_StopRecording(int32_t recorder);
// Tick step 10: what the recorders captured.
void Audio_TickRecorders();
void Audio_FreeRecorders();
