#pragma once
// Recording: the capture devices as the device layer lists them, recorders at 16 kHz mono 16-bit,
// and what they captured delivered from the audio tick in new script buffers with async event
// 73 (more than a tenth of a second at a time). Game thread; the capture device fills its ring
// on its own thread.

#include <cstdint>

// Rebuilds the device table from the device layer's list; its size.
int32_t Audio_EnumerateRecorders();
// A map, or -1.
int32_t Audio_GetRecorderInfo(int32_t device);
// The recorder's number, or -1.
int32_t Audio_StartRecording(int32_t device);
// 0, or -1.
int32_t Audio_StopRecording(int32_t recorder);
// Tick step 10: what the recorders captured.
void Audio_TickRecorders();
// Every recorder stopped and closed, the device table emptied.
void Audio_FreeRecorders();
