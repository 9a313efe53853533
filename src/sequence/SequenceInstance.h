#pragma once
// CSequenceInstance (a collected object of kind 9): one play head over one sequence, owned by
// one sequence element of a room layer; the instance table that holds the instances; pausing and
// playing.
//
// Invariants:
// - A stored instance's m_index is its slot; it is in the root container while stored. Slots
//   are reused lowest first; the capacity doubles (from 1) when every slot is used.
// - The sound and controlled-instance maps own their entries; a sound entry's voice is -1 when
//   it plays nothing.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/SequenceBase.h"
#include "sequence/TrackPath.h"

class CInstanceTrackKey;
class TrackEvalNode;

// One audio-track channel occurrence: the voice playing its sound, the direction (truncated) the
// head had when the voice started, and the emitter that carries it.
struct SequenceSoundEntry {
    int32_t voice = -1;
    int32_t startDirection = 1;
    int32_t emitter = -1;
};

// One instance-track channel occurrence: its key data, the object that overrides the channel's
// (-1 none), the instance it drives (-1 none) and whether the sequence made that instance.
struct SequenceControlledEntry {
    CInstanceTrackKey* key = nullptr;
    int32_t overrideObject = -1;
    int32_t instanceId = -1;
    bool created = false;
};

class CSequenceInstance final : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // Every occupied sound-map entry, in table order.
    template <class Visit>
    void ForEachSound(Visit&& visit) const
    {
        m_sounds.ForEach(visit);
    }

    int32_t m_index = -1;
    // The eval nodes of the sequence's top-level tracks.
    TrackEvalNode* m_firstNode = nullptr;
    int32_t m_sequence = -1;
    float m_headPosition = 0.0f;
    float m_previousHeadPosition = 0.0f;
    float m_headDirection = 1.0f;
    float m_speedScale = 1.0f;
    float m_volume = 1.0f;
    bool m_paused = false;
    bool m_finished = false;
    bool m_started = false;
    bool m_wrapped = false;
    int32_t m_elementId = -1;

    // Keyed by the track path of each channel occurrence.
    TrackPathMap<SequenceSoundEntry> m_sounds;
    TrackPathMap<SequenceControlledEntry> m_controlled;
};

// A new instance in the lowest free slot of the instance table.
CSequenceInstance* SequenceInstance_Create();
// The instance in slot index (any slot below the capacity); null for an empty slot or outside.
CSequenceInstance* SequenceInstance_Get(int32_t index);
int32_t SequenceInstance_Count();
int32_t SequenceInstance_Capacity();
// Releases the controlled instances and the audio (SequenceInstance_ReleaseAudio), and frees the instance's slot (one not in the table is only released); the collector takes it
// once nothing refers to it. Nothing for null.
void SequenceInstance_Destroy(CSequenceInstance* instance);
// Stops every voice the instance started, frees their emitters and empties its sound map. Nothing
// for null.
void SequenceInstance_ReleaseAudio(CSequenceInstance* instance);
// Empties the instance table; the instances are left to the collector.
void SequenceInstance_FreeAll();

// layer_sequence_pause: pauses every voice not paused yet and detaches the controlled instances.
void SequenceInstance_Pause(CSequenceInstance* instance);
// layer_sequence_play: resumes the paused voices; the next update attaches the instances again.
void SequenceInstance_Play(CSequenceInstance* instance);
