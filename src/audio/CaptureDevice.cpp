#include "audio/CaptureDevice.h"

// No capture back end is built yet, so there are no endpoints to list.
const ALCchar* CaptureDevice_GetList()
{
    static const ALCchar s_emptyList[2] = {'\0', '\0'};
    return s_emptyList;
}
