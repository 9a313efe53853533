#include "audio/AudioGroup.h"

// Until the group files are built there is no group list: nothing but group 0 resolves.

int32_t AudioGroup_Count()
{
    return 0;
}

bool AudioGroup_IsLoaded(int32_t group)
{
    return group == 0;
}

void AudioGroup_AssignSounds()
{}

void AudioGroup_Tick()
{}

bool AudioGroup_RequestLoad(int32_t)
{
    return false;
}

bool AudioGroup_Unload(int32_t)
{
    return false;
}

int32_t AudioGroup_LoadProgress(int32_t group)
{
    return group == 0 ? 100 : 0;
}

const char* AudioGroup_GetName(int32_t)
{
    return "<undefined>";
}

void AudioGroup_FreeAll()
{}
