#include "audio/AudioRecording.h"

// Until recording is built there are no devices and no recorders.

int32_t Audio_EnumerateRecorders()
{
    return 0;
}

int32_t Audio_GetRecorderInfo(int32_t)
{
    return -1;
}

int32_t Audio_StartRecording(int32_t)
{
    return -1;
}

int32_t Audio_StopRecording(int32_t)
{
    return -1;
}

void Audio_TickRecorders()
{}

void Audio_FreeRecorders()
{}
