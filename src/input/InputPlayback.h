#pragma once
// InputPlayback: the input playback buffers scripts drive with the qarv_* built-ins. A recording
// is a grow buffer: a header (version, the random generator's whole state, frame count, flags,
// description) and one frame block per frame, every value a little-endian s32; it is saved to the
// save area as one zlib stream and replayed from a fixed buffer.
//
// Invariants: recording and playing exclude each other; a frame block is replayed only when it
// lies whole inside the data, and a load that fails in any way leaves playback off.

#include <cstdint>
#include <string>

struct IOFrameInput;

constexpr int32_t kInputPlaybackVersion = 20817;
constexpr int32_t kInputPlaybackDevice0 = 1;
constexpr int32_t kInputPlaybackAllDevices = 2;
constexpr int32_t kInputPlaybackKeyboard = 4;
// Async system event kind of "ReplayPlaybackStopped".
constexpr int32_t kInputPlaybackStoppedEvent = 75;

struct InputPlaybackState {
    std::string description;
    bool hasDescription = false;
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    int32_t frameCount = 0;
    int32_t countOffset = 0;
    int32_t playSize = 0;
    int32_t flags = 0;
    bool playing = false;
    bool recording = false;
};

// The run's one state.
InputPlaybackState& InputPlayback_State();

void InputPlayback_StartRecording(InputPlaybackState& state, int32_t flags);
void InputPlayback_RecordFrame(InputPlaybackState& state, const IOFrameInput& frame);
void InputPlayback_SaveRecording(InputPlaybackState& state, const char* path);
// False (logged, playback off) when the file is missing, does not decompress, or its header is
// of another version or damaged.
bool InputPlayback_Load(InputPlaybackState& state, const char* path);
// Loads the decompressed playback data (the owned block from MemoryManager::Alloc).
bool InputPlayback_LoadData(InputPlaybackState& state, uint8_t* data, int32_t size);
void InputPlayback_Start(InputPlaybackState& state);
void InputPlayback_PlayFrame(InputPlaybackState& state, IOFrameInput* frame);

// Each input update after the merge: records or replays one frame.
void InputPlayback_AfterMerge(IOFrameInput* frame);
// Back to idle; both buffers deleted (the run's reset).
void InputPlayback_Reset();

// qarv_record_input_playback, qarv_save_input_playback, qarv_input_playback.
void RegisterInputPlaybackFunctions();
