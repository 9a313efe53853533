/*
 * Keeps the table of audio groups and moves each group other than 0 through loading and unloading.
 * AudioGroup_Load builds the table from the game data, and AudioGroup_AssignSounds must then link
 * the sound assets to it before a load request can succeed. A request reads and parses the group's
 * file on the caller's thread and leaves preparing the sounds to a worker. AudioGroup_Tick
 * completes both directions: it marks a finished load and posts its event, and it releases an
 * unloading group once no active voice uses it.
 */
#include "audio/AudioGroup.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioMain.h"
#include "audio/AudioServices.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"
#include "platform/Thread.h"
#include "runner/data/DataReader.h"
#include "runner/data/Options.h"

namespace {

// The values index kStateNames, so the two must keep the same order.
enum GroupState : uint32_t { GROUP_UNLOADED = 0, GROUP_LOADING = 1, GROUP_LOADED = 2, GROUP_UNLOADING = 3 };

constexpr const char* kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
// "FORM", the size, the chunk tag and the chunk's size before the AUDO body.
constexpr size_t kGroupFileHeader = 16;

// The sound pointers are borrowed from the asset table, while the file block is owned and must
// outlive the sounds' use of its bytes. During a load the worker writes prepared and progress
// under the thread's m_termMutex.
struct AudioGroup {
    uint32_t state = GROUP_UNLOADED;
    int32_t id = 0;
    int32_t soundCount = 0;
    int32_t listed = 0;
    int32_t prepared = 0;
    int32_t progress = 0;
    // True from a successful start until the join, so that a thread which never started is not
    // joined.
    bool threadStarted = false;
    LoadSaveBlock fileData;
    std::string name;
    std::unique_ptr<Thread> loadThread;
    std::vector<cAudio_Sound*> sounds;
};

// A group's id is its position here. Records are held by pointer, so the address given to a worker
// stays good if the vector grows.
std::vector<std::unique_ptr<AudioGroup>> s_groups;
bool s_assigned = false;

AudioGroup* GroupAt(int32_t group)
{
    return group >= 0 && size_t(group) < s_groups.size() ? s_groups[size_t(group)].get() : nullptr;
}

void SetState(AudioGroup* group, uint32_t state)
{
    group->state = state;
    g_DebugConsole->Output("Audio group %d -> %s\n", int(group->id), kStateNames[state]);
}

// Runs on the worker, or on the requesting thread when no worker could be started.
void PrepareGroup(AudioGroup* group)
{
    for (cAudio_Sound* sound : group->sounds) {
        Audio_PrepareSound(sound, group->id);
        // Taken after the sound is prepared, so a progress query waits only for the counter update
        // and not for the preparation.
        MutexGuard guard(group->loadThread->m_termMutex);
        ++group->prepared;
        // Whole percent, rounded down: three sounds give 33, 66 and 100.
        group->progress = group->soundCount > 0 ? group->prepared * 100 / group->soundCount : 100;
    }
}

int LoadThreadMain(Thread* thread)
{
    PrepareGroup(reinterpret_cast<AudioGroup*>(thread->m_argument));
    return 0;
}

bool IsHeard(const AudioGroup* group)
{
    const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (uint64_t i = 0; i < voices.m_length; ++i) {
        const CNoise* voice = voices.m_pArray[i];
        if (voice == nullptr || !voice->active) continue;
        const cAudio_Sound* sound = Audio_GetSound(voice->sound);
        if (sound != nullptr && sound->group == group->id) return true;
    }
    return false;
}

// The sounds forget the file's bytes and their device buffers before the file goes.
void ReleaseSounds(AudioGroup* group)
{
    for (cAudio_Sound* sound : group->sounds) {
        if (sound->deviceBuffer > 0) {
            const ALuint buffer = ALuint(sound->deviceBuffer);
            if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
        }
        // Cleared even for a sound that never had a buffer, so no sound keeps a pointer into the
        // block freed below.
        sound->deviceBuffer = -1;
        sound->data = nullptr;
        sound->dataSize = 0;
        sound->compressedData = nullptr;
        sound->compressedLength = 0;
    }
    group->fileData.reset();
}

void JoinLoad(AudioGroup* group)
{
    if (group->threadStarted) group->loadThread->Join();
    group->threadStarted = false;
}

} // namespace

bool AudioGroup_Load(DataReader& chunk)
{
    // True here means the chunk is skipped, not that it failed; the table is left as it was.
    if (!g_Options.audioGroups || Audio_NoAudio()) return true;
    g_RunnerLogConsole->Output("AudioGroup_Load()\n");
    const uint32_t count = chunk.U32();
    // Checked before the names are allocated, so a damaged count cannot ask for a huge vector.
    // Each entry is a 4-byte offset to a record, whose first value is the offset of the name.
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<std::string> names(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32();
        const char* name = chunk.StringAt(chunk.U32At(record));
        if (chunk.Failed()) return false;
        names[i] = name != nullptr ? name : "";
    }
    // The old groups go only after every name has been read, so a bad chunk leaves them in place.
    AudioGroup_FreeAll();
    for (uint32_t i = 0; i < count; ++i) {
        auto group = std::make_unique<AudioGroup>();
        group->id = int32_t(i);
        group->name = names[i];
        s_groups.push_back(std::move(group));
    }
    return true;
}

int32_t AudioGroup_Count()
{
    return int32_t(s_groups.size());
}

bool AudioGroup_IsLoaded(int32_t group)
{
    // Group 0 counts as loaded even when the table is empty.
    if (group == 0) return true;
    const AudioGroup* record = GroupAt(group);
    return record != nullptr && record->state == GROUP_LOADED;
}

void AudioGroup_AssignSounds()
{
    // With no groups the flag stays clear, so a later call can still do the work. Once set, it
    // keeps sounds from being counted and listed twice.
    if (s_groups.empty() || s_assigned) return;
    s_assigned = true;
    const cOwningArrayDelete<cAudio_Sound>& assets = Audio_SoundAssets();
    for (uint64_t i = 0; i < assets.m_length; ++i)
        if (const cAudio_Sound* sound = assets.m_pArray[i])
            if (AudioGroup* group = GroupAt(sound->group)) ++group->soundCount;
    for (auto& group : s_groups) group->sounds.reserve(size_t(group->soundCount));
    for (uint64_t i = 0; i < assets.m_length; ++i) {
        cAudio_Sound* sound = assets.m_pArray[i];
        AudioGroup* group = sound != nullptr ? GroupAt(sound->group) : nullptr;
        if (group == nullptr) continue;
        group->sounds.push_back(sound);
        ++group->listed;
    }
}

void AudioGroup_Tick()
{
    // Starts at 1 because group 0 never loads or unloads.
    for (size_t i = 1; i < s_groups.size(); ++i) {
        AudioGroup* group = s_groups[i].get();
        // Stopped voices may stay active for a while, so the bytes and buffers are kept until none
        // is left.
        if (group->state == GROUP_UNLOADING && !IsHeard(group)) {
            ReleaseSounds(group);
            SetState(group, GROUP_UNLOADED);
        } else if (group->state == GROUP_LOADING && group->loadThread != nullptr && !group->loadThread->m_running) {
            // This is the only place a group becomes loaded, so even a load prepared without a
            // worker stays in the loading state until a tick.
            SetState(group, GROUP_LOADED);
            JoinLoad(group);
            const int32_t map = CreateDsMap(2, "type", 0.0, "audiogroup_load", "group_id", double(group->id), nullptr);
            Audio_Services().postEvent(map, AUDIO_GROUP_LOAD_EVENT);
        }
    }
}

bool AudioGroup_ReadFile(uint8_t* bytes, int64_t size, int32_t group)
{
    // The chunk must be the group's sample data and lie inside the file; the entries' offsets
    // and lengths are checked against the file by the AUDO reader.
    uint32_t chunkSize = 0;
    if (bytes == nullptr || size < int64_t(kGroupFileHeader)) return false;
    std::memcpy(&chunkSize, bytes + 12, 4);
    // The size test above keeps the subtraction from wrapping. A 100-byte file can hold a chunk of
    // at most 84 bytes.
    if (std::memcmp(bytes + 8, "AUDO", 4) != 0 || chunkSize == 0 ||
        uint64_t(chunkSize) > uint64_t(size) - kGroupFileHeader)
        return false;
    const DataImage image{bytes, size_t(size)};
    DataReader chunk(image, kGroupFileHeader, kGroupFileHeader + chunkSize);
    return Audio_WAVs(chunk, group);
}

bool AudioGroup_RequestLoad(int32_t id)
{
    AudioGroup* group = id >= 1 ? GroupAt(id) : nullptr;
    // A group without sounds is refused, and so is one that is still loading or unloading.
    if (group == nullptr || group->soundCount <= 0 || group->state != GROUP_UNLOADED) return false;
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", int(id));
    int64_t size = 0;
    LoadSaveBlock block(LoadSave_ReadBundleFile(fileName, &size));
    if (block == nullptr) {
        g_DebugConsole->Output("Failed to load %s\n", fileName);
        return false;
    }
    if (!AudioGroup_ReadFile(block.get(), size, id)) {
        g_DebugConsole->Output("Format error loading %s\n", fileName);
        return false;
    }
    // Ownership passes to the group but the bytes stay where they are, so pointers taken into them
    // while parsing remain good.
    group->fileData = std::move(block);
    if (group->state != GROUP_LOADING) SetState(group, GROUP_LOADING);
    // Reset before the worker starts, while no other thread touches the counters; otherwise a
    // second load would begin with the first one's progress.
    group->prepared = 0;
    group->progress = 0;
    if (group->loadThread == nullptr) group->loadThread = std::make_unique<Thread>();
    group->threadStarted = group->loadThread->Start(LoadThreadMain, uint64_t(reinterpret_cast<uintptr_t>(group)),
                                                    "Audio group load thread", kThreadPriorityNormal);
    if (!group->threadStarted) PrepareGroup(group);
    return true;
}

// Only a loaded group can be unloaded, so a load in progress has to finish first. The memory is
// released by a later tick, not here.
bool AudioGroup_Unload(int32_t id)
{
    AudioGroup* group = id >= 1 ? GroupAt(id) : nullptr;
    if (group == nullptr || group->state != GROUP_LOADED) return false;
    SetState(group, GROUP_UNLOADING);
    Audio_GroupStopAll(id);
    return true;
}

int32_t AudioGroup_LoadProgress(int32_t id)
{
    if (id == 0) return 100;
    AudioGroup* group = GroupAt(id);
    if (group == nullptr) return 0;
    // Progress can reach 100 while the group is still loading, as the state changes only at the
    // next tick.
    if (group->state == GROUP_LOADED) return 100;
    if (group->state != GROUP_LOADING || group->loadThread == nullptr) return 0;
    MutexGuard guard(group->loadThread->m_termMutex);
    return group->progress;
}

// The text belongs to the group's record and is gone after AudioGroup_FreeAll.
const char* AudioGroup_GetName(int32_t id)
{
    const AudioGroup* group = GroupAt(id);
    return group != nullptr ? group->name.c_str() : "<undefined>";
}

// Each worker is joined before its sounds are released, since it may still be preparing them. The
// sound assets must still exist at this point, because the release writes to them.
void AudioGroup_FreeAll()
{
    for (auto& group : s_groups) {
        JoinLoad(group.get());
        if (group->fileData != nullptr) ReleaseSounds(group.get());
    }
    s_groups.clear();
    s_assigned = false;
}
