#include "audio/OggAudio.h"

// Until the decoder is built nothing plays through here: every request answers as if no Ogg
// data and no sync group existed.

void COggAudio::Init(int32_t, int32_t)
{}

void COggAudio::Shutdown()
{}

void COggAudio::Update()
{}

bool COggAudio::RunsOnMainThread() const
{
    return false;
}

int32_t COggAudio::PlaySound(cAudio_Sound*, CNoise*, int32_t)
{
    return -1;
}

void COggAudio::StopStream(int32_t)
{}

void COggAudio::PauseStream(int32_t)
{}

void COggAudio::ResumeStream(int32_t, const CNoise*)
{}

void COggAudio::SetStreamPosition(int32_t, float)
{}

SOggChannel* COggAudio::FindChannel(int32_t, int32_t)
{
    return nullptr;
}

void COggAudio::EnsureSoundInfo(cAudio_Sound*)
{}

ALuint COggAudio::DecodeWholeSound(cAudio_Sound*)
{
    return 0;
}

int32_t COggAudio::CreateSyncGroup(bool)
{
    return -1;
}

void COggAudio::DestroySyncGroup(int32_t)
{}

void COggAudio::PlaySyncGroup(int32_t)
{}

void COggAudio::PauseSyncGroup(int32_t)
{}

void COggAudio::ResumeSyncGroup(int32_t)
{}

void COggAudio::StopSyncGroup(int32_t)
{}

double COggAudio::GetSyncGroupPosition(int32_t)
{
    return 0.0;
}

bool COggAudio::IsSyncGroupPlaying(int32_t)
{
    return false;
}

void COggAudio::SetDebugGroup(int32_t)
{}

COggAudio& Audio_OggPlayer()
{
    static COggAudio s_player;
    return s_player;
}
