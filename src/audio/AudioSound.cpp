/*
 * Reads sound records and their data, makes them playable and answers queries about them by
 * number. The order matters: Audio_Load builds the asset table, Audio_WAVs points the records of
 * one group at their bytes, and preparation then makes a device buffer or checks the Ogg data for
 * the player, passing over records without data. Both readers check the whole chunk before they
 * change a record, so a bad chunk leaves the tables as they were. The tables share one number
 * space, and a table's base is subtracted to reach its slot.
 */
#include "audio/AudioSound.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioGroup.h"
#include "audio/AudioMain.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "audio/OggVorbisFile.h"
#include "audio/PTOpenAL.h"
#include "audio/WaveImage.h"
#include "core/Console.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/RecordName.h"

namespace {

cOwningArrayDelete<cAudio_Sound> s_assets;
cOwningArrayDelete<cAudio_Sound> s_bufferSounds;
cOwningArrayDelete<cAudio_Sound> s_queues;
cOwningArrayDelete<cAudio_Sound> s_streams;
// Index for index with the asset table; empty where the slot is.
std::vector<std::optional<std::string>> s_names;

// A number below the table's base arrives here as a negative slot and gives null, as does one past
// the end.
cAudio_Sound* SlotOf(cOwningArrayDelete<cAudio_Sound>& table, int64_t slot)
{
    return slot >= 0 && uint64_t(slot) < table.m_length ? table.m_pArray[slot] : nullptr;
}

// One SOND slot as read, before anything is applied; an absent record leaves present clear.
struct ReadSlot {
    bool present = false;
    SoundRecord record;
};

bool ReadSoundRecord(DataReader& chunk, uint32_t slot, uint32_t offset, ReadSlot* out)
{
    DataReader reader = chunk.RecordAt(offset, Layout_Size<SoundRecord>());
    if (!Layout_Read(reader, out->record) || chunk.Failed()) return false;
    // Infinities are refused here too, not just NaN.
    if (!std::isfinite(out->record.gain)) {
        chunk.Fail("sound %u has a gain that is not a number", slot);
        return false;
    }
    out->present = true;
    return true;
}

// The samples' length in seconds from the buffer's layout; -1 when the layout gives none
// (no channels, under 8 bits, no rate) or the device layer reports an error.
double BufferLength(ALuint buffer)
{
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NO_ERROR) return -1.0;
    // These checks also protect the divisions below: with 7 bits, bits / 8 would be zero.
    if (channels < 1 || bits < 8 || frequency < 1 || size < 0) return -1.0;
    // For example, 176400 bytes of 16-bit stereo at 44100 Hz: 176400 / 2 channels / 2 bytes is
    // 44100 frames, which is 1.0 second.
    return double((size / channels) / (bits / 8)) / double(frequency);
}

} // namespace

cAudio_Sound::~cAudio_Sound()
{
    // Both -1, the default, and 0, which Audio_Load sets, mean that there is no buffer.
    if (deviceBuffer > 0) {
        const ALuint buffer = ALuint(deviceBuffer);
        if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
    }
}

// Below SOUND_KIND_STREAMED only zero or nonzero counts: 0 sets neither the streamed nor the
// compressed flag, any other value sets both. From there on the named kinds decide. Either way a
// streamed sound is also compressed, which Audio_PrepareSound has to allow for.
void cAudio_Sound::SetKind(int32_t kind)
{
    const bool older = kind < SOUND_KIND_STREAMED;
    streamed = older ? kind != 0 : kind == SOUND_KIND_STREAMED;
    compressed = older ? kind != 0 : kind == SOUND_KIND_STREAMED || kind == SOUND_KIND_COMPRESSED;
    decompressOnLoad = kind == SOUND_KIND_DECOMPRESS_ON_LOAD;
}

cOwningArrayDelete<cAudio_Sound>& Audio_SoundAssets()
{
    return s_assets;
}

cOwningArrayDelete<cAudio_Sound>& Audio_BufferSounds()
{
    return s_bufferSounds;
}

cOwningArrayDelete<cAudio_Sound>& Audio_PlayQueues()
{
    return s_queues;
}

cOwningArrayDelete<cAudio_Sound>& Audio_Streams()
{
    return s_streams;
}

cAudio_Sound* Audio_GetSound(int32_t index)
{
    if (index < 0 || index >= AUDIO_VOICE_BASE) return nullptr;
    if (index < int64_t(s_assets.m_length)) return s_assets.m_pArray[index];
    // With 12 assets, the numbers 12 to 99999 name nothing.
    if (index < AUDIO_BUFFER_SOUND_BASE) return nullptr;
    // The tables are tried in turn by their length alone. 200003 is first slot 100003 of the
    // buffer sounds, normally past the end, and then slot 3 of the queues.
    if (cAudio_Sound* sound = SlotOf(s_bufferSounds, int64_t(index) - AUDIO_BUFFER_SOUND_BASE)) return sound;
    if (cAudio_Sound* sound = SlotOf(s_queues, int64_t(index) - AUDIO_QUEUE_BASE)) return sound;
    cAudio_Sound* stream = SlotOf(s_streams, int64_t(index) - AUDIO_STREAM_BASE);
    // A deleted stream can still occupy its slot, so the flag has to be tested as well as the
    // pointer.
    return stream != nullptr && !stream->deleted ? stream : nullptr;
}

const char* Audio_GetSoundName(int32_t index)
{
    if (index < 0 || size_t(index) >= s_names.size() || !s_names[size_t(index)]) return nullptr;
    return s_names[size_t(index)]->c_str();
}

int32_t Audio_FindSoundByName(const char* name)
{
    if (name == nullptr) return -1;
    // Testing before the decrement keeps the unsigned index from wrapping, even when the table is
    // empty.
    for (size_t i = s_names.size(); i-- > 0;)
        if (s_names[i] && *s_names[i] == name) return int32_t(i);
    return -1;
}

bool Audio_Load(DataReader& chunk)
{
    g_RunnerLogConsole->Output("Audio_Load()\n");
    const uint32_t count = chunk.U32();
    // Checked before the vector is sized, so a corrupt count cannot ask for a huge allocation.
    // Each slot needs a 4-byte offset.
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<ReadSlot> slots(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        // A zero offset leaves the slot empty but still uses up its index, so the sounds after it
        // keep their numbers.
        if (offset != 0 && !ReadSoundRecord(chunk, i, offset, &slots[i])) return false;
    }
    if (chunk.Failed()) return false;

    // Going through zero drops the old records, so a slot that stays empty below cannot keep a
    // sound from an earlier load.
    cArray_Resize(s_assets, 0);
    cArray_Resize(s_assets, count);
    s_names.assign(count, std::nullopt);
    for (uint32_t i = 0; i < count; ++i) {
        if (!slots[i].present) continue;
        const SoundRecord& read = slots[i].record;
        auto* sound = new cAudio_Sound();
        // A std::string must not be assigned from a null pointer, so an absent text leaves the
        // name empty.
        if (read.fileName != nullptr) sound->fileName = read.fileName;
        sound->SetKind(read.kind);
        sound->gain = read.gain;
        sound->group = read.group;
        sound->audioIndex = read.audioIndex;
        sound->deviceBuffer = 0;
        s_assets.m_pArray[i] = sound;
        if (read.name != nullptr) s_names[i] = std::string(read.name);
    }
    return true;
}

bool Audio_WAVs(DataReader& chunk, int32_t group)
{
    g_RunnerLogConsole->Output("Audio_WAVs()\n");
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    struct Entry {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
    };
    std::vector<Entry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        if (offset == 0) continue;
        const uint32_t size = chunk.U32At(offset);
        // The length sits at the offset and the bytes follow the header. The range is checked
        // before a pointer into the image is kept, and the sum is made in size_t, so on a 64-bit
        // build an offset near 4 GiB does not wrap to a small one.
        if (!chunk.Contains(size_t(offset) + AUDIO_ENTRY_HEADER_SIZE, size)) return false;
        entries[i] = {chunk.Image().base + offset + AUDIO_ENTRY_HEADER_SIZE, size};
    }
    if (chunk.Failed()) return false;

    const bool hasGroups = AudioGroup_Count() > 0;
    for (uint64_t i = 0; i < s_assets.m_length; ++i) {
        cAudio_Sound* sound = s_assets.m_pArray[i];
        if (sound == nullptr) continue;
        // Without a group list the stored group number has no meaning. Left in place, a nonzero
        // one would keep the sound from matching group 0 and so from getting data.
        if (!hasGroups) sound->group = 0;
        if (sound->group != group) continue;
        const bool known = sound->audioIndex >= 0 && uint32_t(sound->audioIndex) < count;
        // An unknown index yields an empty entry, which is still written, so the sound ends with
        // null data rather than an old pointer.
        const Entry entry = known ? entries[size_t(sound->audioIndex)] : Entry{};
        sound->data = entry.bytes;
        sound->dataSize = entry.size;
    }
    return true;
}

void Audio_PrepareAll()
{
    if (!Audio_IsEnabled()) return;
    AudioGroup_AssignSounds();
    // Sounds of other groups are turned away inside Audio_PrepareSound by their group number and
    // are prepared when their own group loads.
    for (uint64_t i = 0; i < s_assets.m_length; ++i)
        if (cAudio_Sound* sound = s_assets.m_pArray[i]) Audio_PrepareSound(sound, 0);
}

namespace {

// A sound's name for a report: its asset name (its index when it has none), or its file name
// when it is no asset.
std::string ReportName(const cAudio_Sound* sound)
{
    // A record does not know its own index, so the asset table is searched for its address.
    for (uint64_t i = 0; i < s_assets.m_length; ++i)
        if (s_assets.m_pArray[i] == sound) return Record_ReportName(Audio_GetSoundName(int32_t(i)), int64_t(i));
    return sound->fileName;
}

// Reports data the device layer or the Ogg decoder refuses, once, when the sound is prepared:
// left to the first play it would fail silently there (or once a play).
void Refuse(cAudio_Sound* sound, const char* why)
{
    sound->refused = true;
    g_ErrorConsole->Output("sound %s: %s; it plays nothing\n", ReportName(sound).c_str(), why);
}

// Opens the Ogg data as the player will: false, with the sound refused, when it cannot be read
// or holds a stream of a channel count the player does not play.
bool AcceptOggData(cAudio_Sound* sound)
{
    // A separate decoder reads the data from the start, so the check does not use any of the
    // player's own streams.
    OggVorbisFile decoder;
    OggMemorySource memory{sound->compressedData, sound->compressedLength, 0};
    char why[96];
    if (const int error = decoder.OpenMemory(&memory); error != 0) {
        std::snprintf(why, sizeof why, "its Ogg Vorbis data cannot be read (error %d)", error);
        Refuse(sound, why);
        return false;
    }
    const vorbis_info* info = decoder.Info();
    if (info == nullptr || (info->channels != 1 && info->channels != 2)) {
        std::snprintf(why, sizeof why, "its Ogg Vorbis stream has %d channels (1 or 2 are played)",
                      info != nullptr ? info->channels : 0);
        Refuse(sound, why);
        return false;
    }
    return true;
}

} // namespace

// The group is the one being prepared, and a sound of another group is left untouched. What
// remains takes one of four ways: streamed sounds need no work on their data, compressed ones keep
// a pointer to checked Ogg data, those decompressed on load are decoded into a device buffer, and
// the rest must be a playable WAVE image.
void Audio_PrepareSound(cAudio_Sound* sound, int32_t group)
{
    if (Audio_NoAudio() || sound == nullptr || sound->data == nullptr) return;
    if (AudioGroup_Count() == 0)
        sound->group = 0;
    else if (sound->group != group)
        return;
    // Has to come before the compressed test, because every streamed sound has that flag set too.
    if (sound->streamed) {
        sound->resolvedPath.clear();
        return;
    }
    if (sound->decompressOnLoad || sound->compressed) {
        sound->compressedData = sound->data;
        sound->compressedLength = sound->dataSize;
        // Cleared before each check, so a refusal from an earlier preparation does not stick when
        // the sound is prepared again.
        sound->refused = false;
        if (!AcceptOggData(sound)) return;
        if (sound->decompressOnLoad) {
            const ALuint buffer = Audio_OggPlayer().DecodeWholeSound(sound);
            if (buffer != 0) {
                // These samples were decoded into memory of their own, unlike the data file's
                // bytes that a WAVE sound's buffer borrows.
                alBufferOwnData(buffer);
                sound->deviceBuffer = int32_t(buffer);
            }
        }
        return;
    }
    sound->refused = false;
    WaveImageInfo wave;
    const char* why = nullptr;
    if (!WaveImage_IsPlayable(sound->data, sound->dataSize, &wave, &why)) {
        Refuse(sound, (std::string("its WAVE data is refused: ") + why).c_str());
        return;
    }
    // Drops any error left by earlier calls, so the test below sees only what creating the buffer
    // reported.
    alGetError();
    const ALuint buffer = alCreateBufferFromWave(sound->data, sound->dataSize);
    if (alGetError() == AL_NO_ERROR && buffer != 0) sound->deviceBuffer = int32_t(buffer);
}

cAudio_Sound* Audio_ResolveSound(int32_t index)
{
    // A voice number takes two steps, first to the voice and then to the number of the sound it
    // plays. Either one may have gone, which gives null.
    if (index < AUDIO_VOICE_BASE) return Audio_GetSound(index);
    const CNoise* voice = Audio_FindVoice(index);
    return voice != nullptr ? Audio_GetSound(voice->sound) : nullptr;
}

double Audio_SoundLength(int32_t index)
{
    if (!Audio_IsEnabled()) return -1.0;
    cAudio_Sound* sound = Audio_ResolveSound(index);
    if (sound == nullptr) return -1.0;
    // A positive length is a cached result. The default of -1, or a length of 0, is worked out
    // again.
    if (sound->length > 0.0f) return sound->length;
    if (sound->UsesOggPlayer()) {
        // Fills in the record's length as a side effect, so the field is read only afterwards.
        Audio_OggPlayer().EnsureSoundInfo(sound);
        return sound->length;
    }
    if (sound->deviceBuffer > 0) {
        const double length = BufferLength(ALuint(sound->deviceBuffer));
        if (length < 0.0) return -1.0;
        // Returned from the float field rather than the double, so the first call gives the same
        // number as the cached ones after it.
        sound->length = float(length);
        return sound->length;
    }
    return sound->length;
}

int32_t Audio_GetSoundType(int32_t index)
{
    // Tests the switch rather than Audio_IsEnabled, so types are still answered when only the game
    // options leave audio disabled.
    if (Audio_NoAudio()) return -1;
    const cAudio_Sound* sound = Audio_ResolveSound(index);
    if (sound == nullptr) return -1;
    return sound->streamed ? 1 : 0;
}

void Audio_FreeSounds()
{
    // Destroying the records deletes their device buffers, and OpenAL refuses to delete a buffer
    // still attached to a source. The sources therefore have to be emptied first, as Audio_Reset
    // does.
    cArray_Resize(s_assets, 0);
    cArray_Resize(s_bufferSounds, 0);
    cArray_Resize(s_queues, 0);
    cArray_Resize(s_streams, 0);
    s_names.clear();
}
