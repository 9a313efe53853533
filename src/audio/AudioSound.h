#pragma once
// Sound records (cAudio_Sound), the index spaces that name them, the SOND and AUDO readers, and
// making sound assets playable.
//
// One signed 32-bit number names any sound or voice: 0 up to 100000 sound assets (in SOND
// order), then buffer sounds, play queues and streams from their bases, and voice ids from
// 400000 on. A record's data point into the loaded data file, which lives for the run; a device
// buffer made from them borrows the bytes, so every record is destroyed (and its buffer with it)
// before the data file goes.

#include <cstdint>
#include <optional>
#include <string>

#include "audio/AudioFade.h"
#include "core/cArray.h"
#include "runner/data/format/SoundFormat.h"

class DataReader;
struct CNoise;

constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;

class cAudio_Sound {
public:
    cAudio_Sound() = default;
    // Deletes the device buffer when the device layer knows it.
    ~cAudio_Sound();
    cAudio_Sound(const cAudio_Sound&) = delete;
    cAudio_Sound& operator=(const cAudio_Sound&) = delete;

    // Streamed and compressed sounds play through the Ogg player; a sound decompressed on load
    // plays from its device buffer.
    bool UsesOggPlayer() const { return streamed || compressed; }
    // Sets the three storage flags from a SOND kind (SoundFormat.h).
    void SetKind(int32_t kind);

    std::string fileName;
    float gain = 1.0f;
    float pitch = 1.0f;
    // The bytes of the AUDO entry (a RIFF/WAVE image or Ogg data) and their count; null until the
    // AUDO chunk of the sound's group is read.
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    int32_t scriptBuffer = -1;
    int32_t audioIndex = -1;
    int32_t deviceBuffer = -1;
    AudioFade fade;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool deleted = false;
    // Its WAVE or Ogg data was refused when the sound was prepared (and reported then, once): the
    // sound plays nothing.
    bool refused = false;
    const uint8_t* compressedData = nullptr;
    uint32_t compressedLength = 0;
    std::string resolvedPath;
    float length = -1.0f;
    uint32_t sampleRate = 0;
    uint32_t channelCount = 1;
    // Sample frames of an Ogg sound's stream, once its information was read.
    int64_t lengthFrames = 0;
    float trackPosition = 0.0f;
    int32_t group = 0;
    uint32_t queueFormat = 0;
    uint32_t queueChannels = 0;
    CNoise* queueVoice = nullptr;
    bool isQueue = false;
};

// The four tables; an empty slot holds null.
cOwningArrayDelete<cAudio_Sound>& Audio_SoundAssets();
cOwningArrayDelete<cAudio_Sound>& Audio_BufferSounds();
cOwningArrayDelete<cAudio_Sound>& Audio_PlayQueues();
cOwningArrayDelete<cAudio_Sound>& Audio_Streams();

// The record of a number below 400000: assets first, then buffer sounds, queues and streams,
// each when the number lies in its table; null for an empty slot, a deleted stream, a negative
// number or a voice id.
cAudio_Sound* Audio_GetSound(int32_t index);
// The asset's name, or null when the slot is empty or out of range.
const char* Audio_GetSoundName(int32_t index);
// The last asset of that name (byte comparison), or -1.
int32_t Audio_FindSoundByName(const char* name);

// The SOND chunk: the asset records and their names. False, with nothing applied, for a chunk
// whose offsets, counts, texts or records leave the file, or a gain that is not a number.
bool Audio_Load(DataReader& chunk);
// An AUDO chunk: every asset of the group points at its entry ([audio index]); an index past
// the entries, or an entry at offset 0, leaves the asset without data. False, with nothing
// applied, for an entry whose length leaves the file.
bool Audio_WAVs(DataReader& chunk, int32_t group);

// After Audio_Init: every asset made playable (nothing while audio is disabled).
void Audio_PrepareAll();
void Audio_PrepareSound(cAudio_Sound* sound, int32_t group);

// The record a number names, a voice id naming its voice's sound; null when nothing resolves.
cAudio_Sound* Audio_ResolveSound(int32_t index);
// audio_sound_length: seconds, or -1 while audio is disabled, when nothing resolves or when the
// device buffer's layout gives no length.
double Audio_SoundLength(int32_t index);
// audio_get_type: 1 streamed, 0 any other sound, -1 nothing (or the no-audio switch).
int32_t Audio_GetSoundType(int32_t index);

// Every sound record and name gone (their device buffers deleted).
void Audio_FreeSounds();
