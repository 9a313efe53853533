/*
 * Makes sounds at run time and keeps their records in three tables, one each for buffer sounds,
 * play queues and streams; a script index is the table's base plus the slot. A buffer sound copies
 * a range of a script buffer into a device buffer. A queue plays through one voice, found when its
 * first piece arrives; each piece is itself a buffer sound, and the tick takes played pieces off
 * the source, frees them and tells the scripts by an event. Streams hold a resolved path and leave
 * the playing to the Ogg player.
 */
#include "audio/AudioBufferSound.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioEmitter.h"
#include "audio/AudioGroup.h"
#include "audio/AudioMain.h"
#include "audio/AudioServices.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"

namespace {

constexpr int32_t kFormatU8 = 1;
constexpr int32_t kFormatS16 = 4;
constexpr int32_t kStereo = 1;
constexpr uint64_t kBufferSoundGrowth = 16;
constexpr size_t kStreamPathBytes = 2048;

bool IsFormat(int32_t format)
{
    return format == kFormatU8 || format == kFormatS16;
}

// Of the three layouts let through, only 1 is stereo; 0 and 2 both end up as one channel in the
// device format and in the length.
bool IsChannels(int32_t channels)
{
    return channels >= 0 && channels <= 2;
}

// Needs a format that IsFormat has passed, as whatever is not kFormatU8 comes out as 16-bit.
// Format 4 with channels 2 gives AL_FORMAT_MONO16.
ALenum DeviceFormat(int32_t format, int32_t channels)
{
    const bool stereo = channels == kStereo;
    if (format == kFormatU8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The first empty slot, or the first of `growth` new ones.
uint64_t TakeSlot(cOwningArrayDelete<cAudio_Sound>& table, uint64_t growth)
{
    // A slot counts as empty until the caller stores its record, so two calls without a store in
    // between answer the same slot.
    for (uint64_t i = 0; i < table.m_length; ++i)
        if (table.m_pArray[i] == nullptr) return i;
    // With 16 full slots and growth 16 the table grows to 32 and slot 16 is answered; later scans
    // need the other new slots to read as null.
    const uint64_t slot = table.m_length;
    cArray_Resize(table, table.m_length + growth);
    return slot;
}

// Turns a script index into its record: 100003 with base 100000 is slot 3. An index below the
// base, one past the end and an empty slot all give null.
cAudio_Sound* Slot(cOwningArrayDelete<cAudio_Sound>& table, int32_t index, int32_t base)
{
    if (index < base) return nullptr;
    const uint64_t slot = uint64_t(index - base);
    return slot < table.m_length ? table.m_pArray[slot] : nullptr;
}

// Has no range test, so call it only with an index for which Slot has just found a record. Once
// cleared, the slot can be taken again and the same index then names another sound.
void DeleteSlot(cOwningArrayDelete<cAudio_Sound>& table, int32_t index, int32_t base)
{
    const uint64_t slot = uint64_t(index - base);
    delete table.m_pArray[slot];
    table.m_pArray[slot] = nullptr;
}

// Matches the index stored in the voice. A voice that plays a queue holds the queue's index, so it
// is not visited for the buffer sounds queued on it.
template <typename Visit>
void ForEachVoiceOfSound(int32_t sound, Visit visit)
{
    cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (uint64_t i = 0; i < voices.m_length; ++i)
        if (CNoise* voice = voices.m_pArray[i]; voice != nullptr && voice->sound == sound) visit(voice);
}

// A new device buffer holding its own copy of the bytes: a script buffer may move its block
// (buffer_resize) while the sound lives. 0 with the device layer's error set on failure.
ALuint MakeDeviceBuffer(const uint8_t* bytes, int32_t length, ALenum format, int32_t rate)
{
    // Drops an error left by earlier calls, so that the checks below see only this function's own.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != AL_NO_ERROR || buffer == 0) return 0;
    auto* copy = static_cast<uint8_t*>(MemoryManager_AllocNoClear(size_t(length)));
    if (copy != nullptr) std::memcpy(copy, bytes, size_t(length));
    alBufferData(buffer, format, copy, length, rate);
    // The error check stands first so that it runs even when copy is null.
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != AL_NO_ERROR || copy == nullptr) {
        // Ownership has not passed yet, so the copy is still this function's to free.
        MemoryManager::Free(copy);
        alDeleteBuffers(1, &buffer);
        g_DebugConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return 0;
    }
    // From here the device buffer owns the copy. The call has to follow the error check, or the
    // failure path would free memory that the buffer owns too.
    alBufferOwnData(buffer);
    return buffer;
}

// The 3 must match the number of entries after it, each a key, a number and a string pointer,
// which is null as the values are numbers.
void PostQueueEvent(int32_t queue, int32_t scriptBuffer, bool shutdown)
{
    const int32_t map = CreateDsMap(3, "queue_id", double(queue), nullptr, "buffer_id", double(scriptBuffer), nullptr,
                                    "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr);
    Audio_Services().postEvent(map, AUDIO_QUEUE_EVENT);
}

} // namespace

// Every argument is checked before anything is created, so a refused call leaves the table and the
// script buffer's count as they were. An out-of-range rate and a negative offset are corrected
// silently instead of refused.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels)
{
    if (!IsFormat(format)) {
        PTError("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    Buffer_Standard* script = GetIBuffer(buffer);
    if (script == nullptr) {
        g_DebugConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
        return -1;
    }
    if (script->m_kind == BUFFER_GROW) {
        g_DebugConsole->Output("audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n");
        return -1;
    }
    if (script->m_usedSize == 0) {
        g_DebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
        return -1;
    }
    rate = std::clamp(rate, 8000, 48000);
    if (!IsChannels(channels)) {
        PTError("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    offset = std::max(offset, 0);
    // Summed in 64 bits, as two large int32 values could overflow. With 1000 bytes used and offset
    // 600, length 400 passes and 401 is refused.
    if (length < 0 || int64_t(offset) + length > script->m_usedSize) {
        g_DebugConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset,
            length);
        return -1;
    }
    if (length == 0) length = script->m_usedSize - offset;

    // Made before a slot is taken, so a failure here needs no clean-up of the table.
    const ALuint device = MakeDeviceBuffer(script->m_data + offset, length, DeviceFormat(format, channels), rate);
    if (device == 0) return -1;
    cOwningArrayDelete<cAudio_Sound>& table = Audio_BufferSounds();
    const uint64_t slot = TakeSlot(table, kBufferSoundGrowth);
    auto* sound = new cAudio_Sound();
    sound->deviceBuffer = int32_t(device);
    sound->channelCount = channels == kStereo ? 2 : 1;
    sound->scriptBuffer = buffer;
    sound->sampleRate = uint32_t(rate);
    const int32_t bytesPerSample = format == kFormatU8 ? 1 : 2;
    // Bytes divided by bytes per second: 88200 bytes of 16-bit stereo at 44100 Hz are 88200 /
    // (44100 × 2 × 2) = 0.5 seconds.
    sound->length = float(double(length) / (double(rate) * double(sound->channelCount) * double(bytesPerSample)));
    table.m_pArray[slot] = sound;
    // The script buffer stays while the sound exists.
    ++script->m_refCount;
    return AUDIO_BUFFER_SOUND_BASE + int32_t(slot);
}

// Voices are stopped first, as they name the sound by this index, which may be given to another
// sound once the slot is cleared.
int32_t Audio_FreeBufferSound(int32_t index)
{
    cOwningArrayDelete<cAudio_Sound>& table = Audio_BufferSounds();
    cAudio_Sound* sound = Slot(table, index, AUDIO_BUFFER_SOUND_BASE);
    if (sound == nullptr) return 0;
    ForEachVoiceOfSound(index, [](CNoise* voice) { Audio_StopVoice(voice, true); });
    // Gives back the hold taken at creation; there is nothing to give back when the script buffer
    // can't be found.
    if (Buffer_Standard* script = GetIBuffer(sound->scriptBuffer)) {
        if (--script->m_refCount < 0) {
            g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
            script->m_refCount = 0;
        }
    }
    DeleteSlot(table, index, AUDIO_BUFFER_SOUND_BASE);
    return 1;
}

// Only records the format. Audio_QueueBufferSound finds the voice later and applies the stored
// format, rate and channels to each piece.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels)
{
    if (!IsChannels(channels)) {
        PTError("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (!IsFormat(format)) {
        PTError("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    cOwningArrayDelete<cAudio_Sound>& table = Audio_PlayQueues();
    const uint64_t slot = TakeSlot(table, 1);
    auto* queue = new cAudio_Sound();
    queue->deviceBuffer = -1;
    queue->channelCount = 1;
    queue->length = 0.0f;
    queue->sampleRate = uint32_t(rate);
    queue->queueFormat = uint32_t(format);
    queue->queueChannels = uint32_t(channels);
    queue->isQueue = true;
    table.m_pArray[slot] = queue;
    const int32_t index = AUDIO_QUEUE_BASE + int32_t(slot);
    g_DebugConsole->Output("create queue %d\n", index);
    return index;
}

// Wraps the range in a buffer sound, then appends its device buffer to the queue's source. Later
// calls reuse queueVoice and answer its id.
int32_t Audio_QueueBufferSound(int32_t queueIndex, int32_t buffer, int32_t offset, int32_t length)
{
    if (!Audio_IsEnabled()) return -1;
    cAudio_Sound* queue = Slot(Audio_PlayQueues(), queueIndex, AUDIO_QUEUE_BASE);
    if (queue == nullptr) {
        g_DebugConsole->Output("audio_queue_buffer_sound: Invalid queue id: %d\n", queueIndex);
        return -1;
    }
    const int32_t bufferSound = Audio_CreateBufferSound(buffer, int32_t(queue->queueFormat), int32_t(queue->sampleRate),
                                                        offset, length, int32_t(queue->queueChannels));
    if (bufferSound == -1) {
        g_DebugConsole->Output("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", -1);
        return -1;
    }
    if (queue->queueVoice == nullptr) {
        SoundPlayRequest request;
        request.sound = queueIndex;
        request.soundRecord = queue;
        request.priority = 10.0f;
        CNoise* voice = Audio_AllocVoice(queueIndex, request.priority);
        if (voice == nullptr) {
            g_DebugConsole->Output("audio_queue_buffer_sound: Failed to find free voice\n");
            // Without a source to play on, the piece would not be handed back by the tick, so it
            // is freed here, which also releases the script buffer.
            Audio_FreeBufferSound(bufferSound);
            return -1;
        }
        // The voice is filled in by hand, as this path does not go through Audio_PlaySound; the
        // fields are set before Voice_ApplySource receives the voice.
        voice->voiceId = Audio_TakeVoiceId();
        voice->fade = AudioFade{};
        voice->stopState = 0;
        voice->sound = queueIndex;
        voice->priority = request.priority;
        voice->loop = false;
        voice->gain = 1.0f;
        voice->pitch = 1.0f;
        voice->startOffset = -1.0f;
        voice->listenerMask = Audio_DefaultListenerMask();
        voice->emitter = nullptr;
        Voice_ApplySource(voice, request);
        queue->queueVoice = voice;
    }
    const ALuint source = Voice_Source(queue->queueVoice);
    const ALuint device = ALuint(Audio_BufferSounds().m_pArray[bufferSound - AUDIO_BUFFER_SOUND_BASE]->deviceBuffer);
    alSourceQueueBuffers(source, 1, &device);
    Audio_CheckError("audio_queue_buffer_sound (queueing buffer)");
    // OpenAL counts no buffer of a looping source as processed, so with looping on the queue would
    // not get its pieces back.
    alSourcei(source, AL_LOOPING, 0);
    return queue->queueVoice->voiceId;
}

void Audio_ProcessQueueBuffers(CNoise* voice, int32_t queue, bool shutdown)
{
    if (voice == nullptr) return;
    const ALuint source = Voice_Source(voice);
    ALint processed = 0;
    // Read once: a buffer that finishes during the loop waits for the next call.
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    cOwningArrayDelete<cAudio_Sound>& table = Audio_BufferSounds();
    for (ALint i = 0; i < processed; ++i) {
        ALuint device = 0;
        alSourceUnqueueBuffers(source, 1, &device);
        int32_t scriptBuffer = -1;
        for (uint64_t slot = 0; slot < table.m_length; ++slot) {
            const cAudio_Sound* sound = table.m_pArray[slot];
            if (sound == nullptr || sound->deviceBuffer != int32_t(device)) continue;
            // Copied out first, as the free below deletes the record. It stays -1 when no buffer
            // sound holds this device buffer.
            scriptBuffer = sound->scriptBuffer;
            Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(slot));
            break;
        }
        const cAudio_Sound* owner = Audio_GetSound(voice->sound);
        if (owner != nullptr && owner->isQueue) PostQueueEvent(queue, scriptBuffer, shutdown);
    }
}

// Handles at most one voice for each queue, the first that plays it and is not soft-stopping.
void Audio_TickPlayQueues()
{
    cOwningArrayDelete<cAudio_Sound>& queues = Audio_PlayQueues();
    const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (uint64_t slot = 0; slot < queues.m_length; ++slot) {
        if (queues.m_pArray[slot] == nullptr) continue;
        const int32_t index = AUDIO_QUEUE_BASE + int32_t(slot);
        for (uint64_t i = 0; i < voices.m_length; ++i) {
            CNoise* voice = voices.m_pArray[i];
            if (voice == nullptr || voice->SoftStopping() || voice->sound != index) continue;
            Audio_ProcessQueueBuffers(voice, index, false);
            break;
        }
    }
}

// The slot is cleared last because Audio_ProcessQueueBuffers looks the queue up before it posts an
// event. A queue that never got a voice is simply removed.
int32_t Audio_FreePlayQueue(int32_t index)
{
    cOwningArrayDelete<cAudio_Sound>& table = Audio_PlayQueues();
    cAudio_Sound* queue = Slot(table, index, AUDIO_QUEUE_BASE);
    if (queue == nullptr) return 0;
    if (CNoise* voice = queue->queueVoice) {
        // Playing and stopping marks every queued buffer processed, so each is handed back.
        const ALuint source = Voice_Source(voice);
        alSourcePlay(source);
        alSourceStop(source);
        Audio_ProcessQueueBuffers(voice, index, true);
        Audio_StopVoice(voice, true);
    }
    DeleteSlot(table, index, AUDIO_QUEUE_BASE);
    return 1;
}

int32_t Audio_CreateStream(const char* fileName)
{
    char path[kStreamPathBytes];
    // The save area wins over the bundle, and the bundle is still tried when the save path can't
    // be resolved. path is read only after a resolve has succeeded.
    const bool found = fileName != nullptr &&
                       ((LoadSave_SaveFileExists(fileName) && LoadSave_ResolveWritePath(path, sizeof path, fileName)) ||
                        (LoadSave_BundleFileExists(fileName) && LoadSave_ResolveReadPath(path, sizeof path, fileName)));
    if (!found) {
        g_DebugConsole->Output("audio_create_stream : could not file file '%s'\n", fileName ? fileName : "");
        return -1;
    }
    cOwningArrayDelete<cAudio_Sound>& table = Audio_Streams();
    const uint64_t slot = TakeSlot(table, 1);
    auto* stream = new cAudio_Sound();
    stream->deviceBuffer = 0;
    stream->channelCount = 1;
    stream->length = 0.0f;
    stream->streamed = true;
    stream->compressed = true;
    stream->fileName = path;
    stream->resolvedPath = path;
    table.m_pArray[slot] = stream;
    return AUDIO_STREAM_BASE + int32_t(slot);
}

int32_t Audio_DestroyStream(int32_t index)
{
    // Stream indices lie between these two bases, so a voice id is refused here.
    if (index < AUDIO_STREAM_BASE || index >= AUDIO_VOICE_BASE) {
        g_DebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", index);
        return -1;
    }
    cOwningArrayDelete<cAudio_Sound>& table = Audio_Streams();
    cAudio_Sound* stream = Slot(table, index, AUDIO_STREAM_BASE);
    // A second destroy finds the deleted marker in the slot and answers -1.
    if (stream == nullptr || stream->deleted) return -1;
    ForEachVoiceOfSound(index, [](CNoise* voice) { Audio_StopVoice(voice, true); });
    // The slot keeps a deleted record so it is never handed out again; the stream's own record
    // goes once no channel streams from it.
    auto* marker = new cAudio_Sound();
    marker->deleted = true;
    table.m_pArray[index - AUDIO_STREAM_BASE] = marker;
    stream->deleted = true;
    // The player takes over the record here, so stream must not be used after this call.
    Audio_OggPlayer().QueueForDeletion(stream);
    return 1;
}

// Takes only sounds that go through the Ogg player and whose audio group is loaded. Each of these
// refusals prints its reason, while a disabled audio system answers -1 silently.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t index)
{
    if (!Audio_IsEnabled()) return -1;
    cAudio_Sound* sound = Audio_GetSound(index);
    if (sound == nullptr) {
        g_DebugConsole->Output("Error: no sound exists for soundid %d\n", index);
        return -1;
    }
    if (!sound->UsesOggPlayer()) {
        g_DebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        const char* name = Audio_GetSoundName(index);
        g_DebugConsole->Output("%s: Audio Group %d is not loaded\n", name ? name : "<undefined>", sound->group);
        return -1;
    }
    // The Ogg player resolves a file sound's path through the read-path rules.
    return Audio_OggPlayer().PlaySound(sound, nullptr, group);
}
