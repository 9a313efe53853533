/*
 * Keeps the global table of sequences, in which a sequence's index is its slot, and answers
 * lookups by index, name or pointer. Registering and removing a sequence change the table and the
 * object container together, so the two must not be updated separately. A second part walks a
 * sequence's tracks, and the sequences nested in them, to collect the objects they use.
 */
#include "sequence/SequenceManager.h"

#include <algorithm>
#include <cstring>

#include "core/ObjectContainer.h"
#include "lib/AnimCurve.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceTrack.h"
#include "sequence/SpriteSequence.h"

namespace {

struct SequenceTable {
    std::vector<CSequence*> slots; // null: a free slot
    // Must equal the number of non-null slots: Sequence_Register relies on it to know that a free
    // slot exists.
    int32_t used = 0;
};

SequenceTable& Table()
{
    // Built on first use, so it is ready even for a call made during static initialization.
    static SequenceTable table;
    return table;
}

struct ObjectWalk {
    std::vector<int32_t> objects;
    // Sequences already entered, which also ends the recursion when sequences nest in a circle.
    std::vector<const CSequence*> visited;
};

// Declared early because the two visitors call each other.
void VisitTracks(const CSequenceBaseTrack* first, ObjectWalk* walk);

void VisitSequence(const CSequence* sequence, ObjectWalk* walk)
{
    // A sequence that nests itself, directly or further down, is walked once.
    if (std::find(walk->visited.begin(), walk->visited.end(), sequence) != walk->visited.end()) return;
    // Must come before the tracks are walked, or a sequence that contains itself would recurse
    // without end.
    walk->visited.push_back(sequence);
    VisitTracks(sequence->m_firstTrack, walk);
}

void VisitTracks(const CSequenceBaseTrack* first, ObjectWalk* walk)
{
    for (const CSequenceBaseTrack* track = first; track; track = track->m_next) {
        const CKeyframeStore* store = track->GetKeyframeStore();
        if (track->m_type == TRACK_INSTANCE && store) {
            for (const CKeyframe* keyframe : store->Keyframes())
                keyframe->Channels().ForEach([walk](int32_t, CTrackKeyBase* key) {
                    const int32_t object = static_cast<CInstanceTrackKey*>(key)->m_objectIndex;
                    std::vector<int32_t>& objects = walk->objects;
                    // -1 means no object. The rest are kept once each, in the order first met.
                    if (object != -1 && std::find(objects.begin(), objects.end(), object) == objects.end())
                        objects.push_back(object);
                });
        } else if (track->m_type == TRACK_CLIPMASK) {
            const auto* clip = static_cast<const CSequenceClipMaskTrack*>(track);
            // A clip mask holds these two in fields of their own, so they are walked in addition
            // to the sub-tracks below.
            VisitTracks(clip->m_mask, walk);
            VisitTracks(clip->m_subject, walk);
        } else if (track->m_type == TRACK_SEQUENCE && store) {
            for (const CKeyframe* keyframe : store->Keyframes())
                keyframe->Channels().ForEach([walk](int32_t, CTrackKeyBase* key) {
                    // An index with no sequence behind it gives null and is passed over.
                    if (const CSequence* nested = Sequence_Get(static_cast<CSequenceTrackKey*>(key)->m_sequenceIndex))
                        VisitSequence(nested, walk);
                });
        }
        VisitTracks(track->m_firstSub, walk);
    }
}

} // namespace

void Sequence_Register(CSequence* sequence)
{
    SequenceTable& table = Table();
    // Grows only when every slot is taken, through 1, 2, 4, 8 and so on. New slots are null, so
    // the search below always finds one.
    if (table.used == int32_t(table.slots.size())) table.slots.resize(std::max<size_t>(1, table.slots.size() * 2));
    // The lowest free slot wins, so the index of a destroyed sequence is given out again.
    const auto slot = std::find(table.slots.begin(), table.slots.end(), nullptr);
    *slot = sequence;
    sequence->m_index = int32_t(slot - table.slots.begin());
    ++table.used;
    ObjectContainer_Add(sequence);
}

CSequence* Sequence_Create()
{
    auto* sequence = new CSequence();
    Sequence_Register(sequence);
    return sequence;
}

CSequence* Sequence_Get(int32_t index)
{
    const SequenceTable& table = Table();
    return index >= 0 && size_t(index) < table.slots.size() ? table.slots[size_t(index)] : nullptr;
}

CSequence* Sequence_FindObjectByName(const char* name)
{
    if (!name) return nullptr;
    // A linear search: with duplicate names the lowest slot is returned, and unnamed sequences
    // never match, not even an empty name.
    for (CSequence* sequence : Table().slots)
        if (sequence && sequence->m_hasName && std::strcmp(sequence->m_name.c_str(), name) == 0) return sequence;
    return nullptr;
}

int32_t Sequence_FindByName(const char* name)
{
    const CSequence* sequence = Sequence_FindObjectByName(name);
    return sequence ? sequence->m_index : -1;
}

const char* Sequence_GetName(int32_t index)
{
    // The returned pointer is into the sequence's own string and lasts only while that name is
    // unchanged.
    const CSequence* sequence = Sequence_Get(index);
    return sequence && sequence->m_hasName ? sequence->m_name.c_str() : nullptr;
}

bool Sequence_Exists(int32_t index)
{
    return Sequence_Get(index) != nullptr;
}

bool Sequence_IsValidObject(const CSequence* sequence)
{
    if (!sequence) return false;
    const std::vector<CSequence*>& slots = Table().slots;
    // Compares addresses without reading through the pointer, so it can be asked about a sequence
    // that may be gone.
    return std::find(slots.begin(), slots.end(), sequence) != slots.end();
}

int32_t Sequence_Count()
{
    return Table().used;
}

int32_t Sequence_Capacity()
{
    // The bound for a loop over indices, free slots included: after five registrations into an
    // empty table it is 8 while the count is 5.
    return int32_t(Table().slots.size());
}

void Sequence_Destroy(CSequence* sequence)
{
    if (!sequence) return;
    SequenceTable& table = Table();
    const auto slot = std::find(table.slots.begin(), table.slots.end(), sequence);
    // Only a stored sequence gives its slot back: the count stays true to the slots.
    if (slot == table.slots.end()) return;
    *slot = nullptr;
    --table.used;
    ObjectContainer_Remove(sequence);
}

std::vector<int32_t> Sequence_GetObjects(CSequence* sequence)
{
    ObjectWalk walk;
    if (sequence) VisitSequence(sequence, &walk);
    // The explicit move is needed because a member of a local is not moved by a plain return.
    return std::move(walk.objects);
}

void Sequence_FreeAll()
{
    SequenceTable& table = Table();
    for (CSequence* sequence : table.slots)
        if (sequence) ObjectContainer_Remove(sequence);
    // A fresh table also drops the capacity to 0, so the next sequence registered gets index 0.
    table = SequenceTable{};
}

void Sequence_Shutdown()
{
    Sequence_FreeAll();
    SequenceInstance_FreeAll();
    SpriteSequence_FreeAll();
    AnimCurve_FreeAll();
    TrackIdHash_Clear();
}
