#pragma once
// VideoPlayer: the one video that plays at a time, its decode thread, its clock, its frame buffer
// and the per-frame step that finishes closing and posts the end event.
//
// The decode thread stands where a media session would: it opens nothing, it only decodes,
// paces pictures on the position clock, feeds the sound source and reports what happened as
// session events. The main thread hands those events to the state machine in Video_Update, so a
// script sees the states change between frames, never during one. States (VideoState) are an
// atomic: the main thread writes them, the decode thread and tests read them.
//
// The frame buffer (RGBA, rows of width pixels from the top) is guarded by "VIDEOMutex". The
// position is the sound source's play position while the video's sound plays, else the runner's
// clock (Clock_Microseconds), so tests step a video on a fake clock.

#include <cstdint>

enum VideoState : uint32_t {
    kVideoNew = 0,
    kVideoOpening = 1,
    kVideoPlaying = 2,
    kVideoStopped = 4,
    kVideoPaused = 5,
    kVideoCloseAsked = 6,
    kVideoClosing = 7,
    kVideoClosed = 8,
    kVideoFinished = 9,
};

// Async event kind of "video_start" and "video_end".
constexpr int32_t VIDEO_ASYNC_EVENT = 70;

// The back end of the video built-ins; main thread only. Without a player each does nothing or
// gives its default.
void Video_Open(const char* path);
void Video_Close();
void Video_Pause();
void Video_Resume();
void Video_SeekTo(double milliseconds);
void Video_EnableLoop(double value);
double Video_IsLooping();
double Video_GetDuration();
double Video_GetPosition();
// 1 opening, 2 playing, 3 paused, else 0.
double Video_GetStatus();
double Video_GetFormat();
double Video_GetVolume();
void Video_SetVolume(double volume);
double Video_GetWidth();
double Video_GetHeight();
// -1 without a player or once it has finished, else 0.
double Video_GetDrawStatus();
// Copies min(width x height x 4, frame buffer size) bytes of the latest picture; false without
// a player or after it finished. Before the first picture nothing is copied and the result is
// still true.
bool Video_CopyFrame(uint8_t* destination, int32_t width, int32_t height);
// The frame's video poll, after the draw pass: session events, the volume, the close steps.
void Video_Update();
// The end of a run: the decode thread stopped and joined, the player freed, no event posted.
void Video_Reset();

// For tests and the fuzz target.
bool Video_HasPlayer();
uint32_t Video_GetState();
// The sound source of the open video, 0 when it plays silent.
uint32_t Video_GetSoundSource();
// Returns once the decode thread has handled every command and done everything that fell due at
// the clock's present time (or has stopped); tests move a fake clock and then call it.
void Video_Settle();
