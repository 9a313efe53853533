/*
 * Keeps the sequences of sprites in a table by sprite index, answers questions about them and
 * steps layer sprites with them. Loading reads every record before it replaces the old table. The
 * entries hold plain pointers, so a sequence is added to the object container when it enters the
 * table and removed when the table is freed. The lookups report a sprite without an entry by null,
 * false or -1 and change nothing.
 */
#include "sequence/SpriteSequence.h"

#include <unordered_map>

#include "core/ObjectContainer.h"
#include "layer/Layer.h"
#include "runner/data/DataReader.h"
#include "runner/world/FrameClock.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceLoad.h"
#include "sequence/SequenceEvents.h"
#include "sequence/SequenceTrack.h"
#include "sequence/SpriteFrames.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

struct SpriteSequence {
    CSequence* sequence = nullptr;
    // Points into the sequence's own track list, so it is good only as long as the sequence.
    CSequenceBaseTrack* frames = nullptr; // the first track when it shows sprite frames
    // Copied at load time; later changes to the keyframes do not show here.
    std::vector<SequenceFrameKey> keys;
};

// Main thread only.
std::unordered_map<int32_t, SpriteSequence>& Table()
{
    static std::unordered_map<int32_t, SpriteSequence> table;
    return table;
}

// The pointer leads into the map and stays good until the entry is erased; adding other sprites
// does not move it.
const SpriteSequence* Find(int32_t sprite)
{
    const auto& table = Table();
    const auto at = table.find(sprite);
    return at != table.end() ? &at->second : nullptr;
}

} // namespace

bool SpriteSequence_LoadAll(DataReader& chunk, const std::vector<std::pair<int32_t, uint32_t>>& records)
{
    std::vector<uint32_t> offsets;
    for (const auto& [sprite, offset] : records) offsets.push_back(offset);
    std::vector<CSequence*> sequences;
    // The records may lie anywhere in the file (the packer keeps them with the other sequences).
    DataReader file(chunk.Image(), 0, chunk.Image().size);
    // The results are matched to the records by position, so they must come back in the order of
    // the offsets. The error sits in the local reader and is passed to the chunk, which is the one
    // the caller holds.
    if (!Sequence_LoadRecords(file, offsets, &sequences)) {
        chunk.Fail("%s", file.Error().c_str());
        return false;
    }
    // Done only after a successful read: a failed load returns above and leaves the old table in
    // place.
    SpriteSequence_FreeAll();
    for (size_t i = 0; i < records.size(); ++i) {
        SpriteSequence entry;
        entry.sequence = sequences[i];
        ObjectContainer_Add(entry.sequence);
        CSequenceBaseTrack* first = entry.sequence->m_firstTrack;
        if (first && first->m_type == TRACK_SPRITE_FRAMES && first->GetKeyframeStore()) {
            entry.frames = first;
            for (const CKeyframe* keyframe : first->GetKeyframeStore()->Keyframes())
                entry.keys.push_back({keyframe->m_frame, keyframe->m_length});
        }
        Table()[records[i].first] = std::move(entry);
    }
    return true;
}

CSequence* SpriteSequence_Get(int32_t sprite)
{
    const SpriteSequence* entry = Find(sprite);
    return entry ? entry->sequence : nullptr;
}

void SpriteSequence_FreeAll()
{
    // The table is the list of what to take out of the container, so this has to come before the
    // clear.
    for (const auto& [sprite, entry] : Table()) ObjectContainer_Remove(entry.sequence);
    Table().clear();
}

bool SpriteSequence_Facts(int32_t sprite, SpriteSequenceFacts* out)
{
    const SpriteSequence* entry = Find(sprite);
    if (!entry) return false;
    out->playbackSpeed = entry->sequence->m_playbackSpeed;
    out->perSecond = entry->sequence->m_playbackSpeedType == 0;
    // Lent from the table, not copied: the pointer ends with the next load or free.
    out->frameKeys = entry->keys.empty() ? nullptr : entry->keys.data();
    out->frameKeyCount = int32_t(entry->keys.size());
    return true;
}

bool SpriteSequence_WrapHead(int32_t sprite, float* head, float* direction)
{
    const SpriteSequence* entry = Find(sprite);
    if (!entry) return false;
    bool finished = false;
    bool wrapped = false;
    Sequence_WrapHead(entry->sequence, head, direction, &finished, &wrapped);
    // False can also mean that the sprite has no sequence; whether the head wrapped is not passed
    // on.
    return finished;
}

float SpriteSequence_FrameAtHead(int32_t sprite, float head)
{
    const SpriteSequence* entry = Find(sprite);
    return entry && entry->frames ? Sequence_EvaluateSpriteFrames(entry->frames, head) : -1.0f;
}

bool SpriteSequence_AnimateElement(CLayerElement* element)
{
    LayerSpriteData& s = element->sprite;
    const SpriteSequence* entry = Find(s.sprite);
    const CSprite* sprite = entry ? Sprite_Get(s.sprite) : nullptr;
    if (!sprite) return false;
    const float fps = float(g_GameSpeed.GetFPS());
    float speed = sprite->m_playbackSpeed;
    // A speed of 15 frames per second at 60 steps per second moves the head by 0.25.
    if (sprite->m_playbackSpeedType == 0) speed = fps != 0.0f ? speed / fps : 0.0f;
    const float from = s.headPosition;
    s.headPosition += speed * s.headDirection * s.imageSpeed;
    // As for an instance: the wrap is told the way the head runs, which a negative speed reverses.
    const bool reversed = speed * s.imageSpeed < 0.0f;
    float direction = reversed ? -s.headDirection : s.headDirection;
    bool finished = false;
    bool wrapped = false;
    Sequence_WrapHead(entry->sequence, &s.headPosition, &direction, &finished, &wrapped);
    // Turned back into the stored sense. With length 10, speed 1, image speed -1 and direction 1,
    // a ping-pong head at 0 moves to -1 and folds to 1. The wrap is told -1 and answers 1, so -1
    // is stored, and the next step moves the head on to 2.
    s.headDirection = reversed ? -direction : direction;
    // The result is ignored on purpose: a sequence that starts with no sprite-frames track leaves
    // the image index as it was.
    Sequence_SpriteFramesKeyImage(entry->sequence, s.headPosition, &s.imageIndex);
    // A head that stands still crosses nothing (a key under it would be sent every step).
    if (s.headPosition != from)
        Sequence_CollectCrossedEvents(entry->sequence, element->id, fps, s.imageSpeed, s.headDirection, from,
                                      s.headPosition);
    return true;
}
