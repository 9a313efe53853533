/*
 * Keeps playing instances in a slot table and in the root container while they are stored, so the
 * collector leaves them alone until they are destroyed. Creation takes a slot and sets the index
 * from it; destruction first lets go of the driven instances and the audio, then gives up slot and
 * root. Marking passes on to what an instance refers to. Pausing and playing work through the
 * voices in the sound map.
 */
#include "sequence/SequenceInstance.h"

#include <algorithm>

#include "audio/AudioEmitter.h"
#include "audio/AudioVoice.h"
#include "core/GCMark.h"
#include "core/ObjectContainer.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "sequence/KeyData.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceScriptClass.h"
#include "sequence/SequenceUpdate.h"
#include "sequence/TrackEvalNode.h"

namespace {

struct InstanceTable {
    std::vector<CSequenceInstance*> slots; // null: a free slot
    int32_t used = 0;
};

InstanceTable& Table()
{
    static InstanceTable table;
    return table;
}

} // namespace

CSequenceInstance::CSequenceInstance() : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_INSTANCE)
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::Instance);
}

CSequenceInstance::~CSequenceInstance() = default;

bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    if (CSequence* sequence = Sequence_Get(m_sequence)) GC_MarkObject(sequence, false, this);
    if (m_firstNode) GC_MarkObject(m_firstNode, false, this);
    m_controlled.ForEach([this](const SequenceControlledEntry& entry) {
        if (entry.key) GC_MarkObject(entry.key, false, this);
        // Held by id and not by pointer, so an instance that no longer exists is found as null and
        // is not marked.
        if (CInstance* instance = entry.instanceId >= 0 ? FindInstanceById(entry.instanceId) : nullptr)
            GC_MarkObject(instance, false, this);
    });
    return true;
}

CSequenceInstance* SequenceInstance_Create()
{
    auto* instance = new CSequenceInstance();
    InstanceTable& table = Table();
    // Grows only when no slot is free, from 0 to 1, 2, 4 and so on. The new slots are null, so the
    // search below finds one as long as the used count matches the filled slots.
    if (table.used == int32_t(table.slots.size())) table.slots.resize(std::max<size_t>(1, table.slots.size() * 2));
    const auto slot = std::find(table.slots.begin(), table.slots.end(), nullptr);
    *slot = instance;
    instance->m_index = int32_t(slot - table.slots.begin());
    ++table.used;
    ObjectContainer_Add(instance);
    return instance;
}

CSequenceInstance* SequenceInstance_Get(int32_t index)
{
    const InstanceTable& table = Table();
    return index >= 0 && size_t(index) < table.slots.size() ? table.slots[size_t(index)] : nullptr;
}

int32_t SequenceInstance_Count()
{
    return Table().used;
}

int32_t SequenceInstance_Capacity()
{
    return int32_t(Table().slots.size());
}

void SequenceInstance_Destroy(CSequenceInstance* instance)
{
    if (!instance) return;
    // Done while the instance is still in the table. A repeated call gets no further than the slot
    // search, since its slot is already null.
    SequenceUpdate_Stages().releaseControlledInstances(instance);
    SequenceInstance_ReleaseAudio(instance);
    InstanceTable& table = Table();
    const auto slot = std::find(table.slots.begin(), table.slots.end(), instance);
    // Only a stored instance gives its slot back: the count stays true to the slots.
    if (slot == table.slots.end()) return;
    *slot = nullptr;
    --table.used;
    ObjectContainer_Remove(instance);
}

void SequenceInstance_ReleaseAudio(CSequenceInstance* instance)
{
    if (!instance) return;
    instance->ForEachSound([](const SequenceSoundEntry& entry) {
        if (entry.emitter < 0) return;
        if (entry.voice >= 0) Audio_StopSound(entry.voice);
        Audio_FreeEmitter(entry.emitter);
    });
    // With the map empty a second release does nothing, which lets both the element's clean-up and
    // SequenceInstance_Destroy call this.
    instance->m_sounds.Clear();
}

void SequenceInstance_FreeAll()
{
    InstanceTable& table = Table();
    for (CSequenceInstance* instance : table.slots)
        if (instance) ObjectContainer_Remove(instance);
    // The fresh table has no capacity, so the next instance gets index 0 again; audio and
    // controlled instances are not released here.
    table = InstanceTable{};
}

void SequenceInstance_Pause(CSequenceInstance* instance)
{
    // A repeated pause returns here, so the controlled instances are detached once per pause.
    if (!instance || instance->m_paused) return;
    instance->m_paused = true;
    instance->ForEachSound([](const SequenceSoundEntry& entry) {
        if (entry.voice >= 0 && !Audio_IsPaused(entry.voice)) Audio_PauseSound(entry.voice);
    });
    SequenceUpdate_Stages().detachControlledInstances(instance);
}

void SequenceInstance_Play(CSequenceInstance* instance)
{
    if (!instance || !instance->m_paused) return;
    instance->m_paused = false;
    instance->ForEachSound([](const SequenceSoundEntry& entry) {
        if (entry.voice >= 0 && Audio_IsPaused(entry.voice)) Audio_ResumeSound(entry.voice);
    });
}
