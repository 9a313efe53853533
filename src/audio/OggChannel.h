#pragma once
// SOggChannel: one Ogg stream being decoded into two alternating 16,384-byte device buffers,
// and the decoding steps that Ogg workers and sync groups share; OggMessages, the text a
// decoding thread leaves for the game thread to print.
//
// A channel's request fields (commands, requested sound, voice and position, active) are
// written by the game thread and taken by the decoding thread under the owner's mutex; the
// decoder, the halves and the device buffers belong to the decoding thread. The halves are the
// device buffers' data (never copied), and a half is written only while its buffer is out of
// every queue.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/OggVorbisFile.h"
#include "audio/PTOpenAL.h"
#include "platform/Mutex.h"

class cAudio_Sound;
struct CNoise;

constexpr uint32_t OGG_HALF_BYTES = 16384;

enum OggChannelState : uint32_t {
    OGG_IDLE = 0,
    OGG_OPENING = 1,
    OGG_OPENED = 2,
    OGG_PLAYING = 3,
    OGG_LOOPING = 4,
    OGG_DRAINING = 5,
};

// Command flags of a channel.
constexpr uint8_t OGG_COMMAND_PLAY = 1;
constexpr uint8_t OGG_COMMAND_LOOP = 2;
constexpr uint8_t OGG_COMMAND_START_PAUSED = 4;
constexpr uint8_t OGG_COMMAND_STOP = 8;
constexpr uint8_t OGG_COMMAND_SEEK = 16;

// Lines appended by a decoding thread under the owner's mutex (each at most 255 characters,
// the whole at most 2,047) and printed by the game thread.
class OggMessages {
public:
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the text after the prefix to the debug console and clears it; nothing when empty.
    void Print(const char* prefix);
    bool HasMessage() const { return !m_text.empty(); }

private:
    std::string m_text;
};

struct SOggChannel {
    // A channel with its two device buffers and decode block; source 0 for a sync-group member.
    SOggChannel(ALuint deviceSource, int32_t pool, OggMessages* messages);
    // Stops the channel's source and deletes its buffers.
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    uint8_t* Half(uint32_t half) { return block.get() + size_t(half) * OGG_HALF_BYTES; }
    ALenum Format() const { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

    OggVorbisFile decoder;
    OggMemorySource memory;
    int32_t channels = 0;
    int32_t rate = 0;
    std::unique_ptr<uint8_t[]> block;
    uint32_t currentHalf = 0;
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    int32_t poolIndex = -1;
    cAudio_Sound* playingSound = nullptr;
    CNoise* playingVoice = nullptr;
    uint32_t state = OGG_IDLE;
    bool loop = false;
    int32_t playStartMs = 0;
    bool buffersMade = false;
    std::atomic<bool> active{false};
    uint8_t commands = 0;
    cAudio_Sound* requestedSound = nullptr;
    CNoise* requestedVoice = nullptr;
    uint32_t listenerMask = 1;
    // Device buffers of this stream played and refilled since its last start or seek; the
    // track position reads it from the game thread.
    std::atomic<uint32_t> buffersPlayed{0};
    int32_t requestedPositionMs = 0;
    // The position asked for at the last start or seek, in seconds.
    float requestedPosition = 0.0f;
    float previousGain = 1.0f;
    int64_t position = 0;
    int64_t length = INT64_MAX;
    OggMessages* messages = nullptr;
};

// The decoder opened on a sound: its resolved file when it streams from one, else its data in
// memory through the source. 0, OGG_FILE_NOT_OPENED, or the decoder's error.
int OggDecoder_OpenSound(OggVorbisFile* decoder, OggMemorySource* memory, const cAudio_Sound* sound);
// The decoder opened on the sound: its resolved file, or its data in memory. A stream of other
// than 1 or 2 channels is refused (the device formats carry no more). True with state OGG_OPENED.
bool OggChannel_Open(SOggChannel* channel, cAudio_Sound* sound);
// Stream information of the open decoder into the channel.
void OggChannel_TakeInfo(SOggChannel* channel);
// How a looping stream goes on at its end.
enum class OggRewind { RawStart, PcmModuloLength };
// Decodes up to 16,384 bytes into the current half (not toggled); bytes decoded, 0 at the end
// or on an error (written to the messages).
uint32_t OggChannel_DecodeHalf(SOggChannel* channel, bool looping, OggRewind rewind);
// Decodes the current half into the buffer, which gets it as its data; toggles the half.
// Bytes decoded (0: the buffer is left as it was).
uint32_t OggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool looping);
// Stops the source (when it has one) and unqueues every buffer.
void OggChannel_StopSource(SOggChannel* channel);
// The source stopped and emptied, the decoder cleared, state idle, no buffers played.
void OggChannel_Stop(SOggChannel* channel);
