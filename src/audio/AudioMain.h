#pragma once
// The audio system: start-up, the source pool, the per-frame tick, the enable switches, the
// channel-count change, the shared device-error check, and the tick time the device layer reads.
//
// Everything but the tick time runs on the game thread. The device layer serialises each al*
// call under its context lock, which is all the device thread ever takes. Audio never stops
// the game: refusals are console lines and -1, device errors are written and passed over.

#include <cstdint>

#include "audio/PTOpenAL.h"

// Clock_Microseconds read at the start of the frame's audio tick; 0 before the first tick.
// Sources started during a frame carry it as their play time, so the mixer can start them at
// the point in the next block that matches when the frame asked for them. Read by the game
// thread, the streaming threads and the device thread, hence atomic inside.
int64_t Audio_GetTickTime();
void Audio_SetTickTime(int64_t microseconds);

// The most sources audio_channel_num makes: a larger count is capped with a console line.
constexpr int32_t AUDIO_MAX_SOURCES = 1024;

// Set by Audio_Init from the game options (and cleared by the no-audio switch): without it
// there are no sources and almost every operation does nothing.
bool Audio_IsEnabled();
// The "-noaudio" switch: the hardware is never opened and the built-ins return at once.
bool Audio_NoAudio();

// Opens the default output device and its context once per process (a context already current,
// as in tests that pump their own device, is used as it is), unless the no-audio switch is set.
void SoundHardware_Init();
// Start-up after the chunks were read: the hardware, then with audio enabled the listener, the
// source pool and the distance model.
void Audio_Init();
// The per-frame update, inside the frame's critical section before the frame body.
void Audio_Tick();
void Audio_CreateSources(int32_t count);
// audio_channel_num: the pool rebuilt with max(count, 2) rounded up by its remainder mod 4,
// at most AUDIO_MAX_SOURCES; every voice is stopped and forgotten.
void Audio_SetChannelCount(int32_t count);
// After each stage of the game step: the Ogg player's update when it has no worker thread.
void Audio_PollStreamsOnMainThread();

// Reads and clears the device layer's last error; writes "OpenAL error: %d (%s)\n" (or without
// the label) when there was one. Returns it.
ALenum Audio_CheckError(const char* label);

int32_t Audio_SourceCount();
// Pool source i, 0 outside the pool.
ALuint Audio_Source(int32_t index);
int32_t Audio_VoiceLimit();
// The id the next started voice gets, which then counts up.
int32_t Audio_TakeVoiceId();

// The map of the start-up event (async event 75): {"event_type": "audio_system_status",
// "status": "available"}, whatever the state of the audio system.
int32_t Audio_CreateStatusEventMap();
constexpr int32_t AUDIO_SYSTEM_EVENT = 75;

// The run state back to before Audio_Init: voices stopped, sources deleted, every table, the
// listener and the settings gone. The output device stays open for the process.
void Audio_Reset();
