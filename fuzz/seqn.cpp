// Fuzz target: the sequences chunk (SEQN) after the curves it may name: sequences, tracks of
// every model, tags and links, owned and inline curves, sub-tracks, keyframes of every key
// kind, and the sprites' sequence records kept in the chunk; then every accepted sequence's
// tracks evaluated at a few heads and its event stores searched in the three loop modes, as the
// update would, and the tables freed.
//
// Seeds: "-write_seeds=<folder>" writes images of the packer's SequenceWriter (every kind, links,
// curves, nesting down to the limit).

#include <cmath>

#include "FuzzChunkReader.h"
#include "FuzzChunkWorld.h"
#include "SequenceWriter.h"
#include "sequence/KeyframeStore.h"
#include "sequence/ParameterTrack.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SpriteFrames.h"

namespace {

volatile float g_sink = 0;

const char* const kTags[] = {"STRG", "ACRV", "SEQN"};
const float kHeads[] = {-1.0f, 0.0f, 0.5f, 3.0f, 29.99f, 1e6f, NAN};

float UseTracks(const CSequenceBaseTrack* first, float length, int depth)
{
    float sum = 0;
    for (const CSequenceBaseTrack* track = first; track && depth < 80; track = track->m_next) {
        auto* own = const_cast<CSequenceBaseTrack*>(track);
        // A linked parameter track is evaluated by its chain's end, when that is of its kind.
        CSequenceBaseTrack* end = own->LinkEnd();
        for (float head : kHeads) {
            if (track->m_type == TRACK_REAL && end->m_type == TRACK_REAL) {
                float value = 0;
                auto* real = static_cast<CSequenceRealTrack*>(end);
                if (real->Evaluate(0, head, length, &value)) sum += value;
                if (real->Evaluate(3, head, length, &value)) sum += value;
            } else if (track->m_type == TRACK_COLOUR && end->m_type == TRACK_COLOUR) {
                uint32_t colour = 0;
                if (static_cast<CSequenceColorTrack*>(end)->Evaluate(0, head, length, &colour)) sum += float(colour);
            } else if (track->m_type == TRACK_SPRITE_FRAMES) {
                sum += Sequence_EvaluateSpriteFrames(track, head);
            }
        }
        sum += float(own->GetNumKeyframes());
        sum += UseTracks(track->FirstSubTrack(), length, depth + 1);
    }
    return sum;
}

void Use()
{
    float sum = 0;
    for (int32_t i = 0; i < Sequence_Capacity(); ++i) {
        CSequence* sequence = Sequence_Get(i);
        if (!sequence) continue;
        sum += UseTracks(sequence->m_firstTrack, sequence->m_length, 0);
        for (const CKeyframeStore* store : {sequence->m_messageEvents, sequence->m_momentEvents})
            for (int32_t mode = 0; mode < 3; ++mode)
                for (float from : kHeads) {
                    KeyframeRanges ranges;
                    if (store->FindKeyframeRange(mode, 1.0f, sequence->m_length, from, from + 1.5f, 1.0f, &ranges, true,
                                                 false))
                        sum += float(ranges.first[0] + ranges.last[1]);
                    if (store->FindKeyframeRange(mode, 0.5f, sequence->m_length, from, from - 2.0f, -1.0f, &ranges,
                                                 false, true))
                        sum += float(ranges.first[1] + ranges.last[0]);
                }
        sum += float(Sequence_GetObjects(sequence).size());
    }
    g_sink = sum;
}

PackSequenceKey Key(int32_t channel, int32_t index)
{
    PackSequenceKey key;
    key.channel = channel;
    key.index = index;
    key.text = "text";
    key.messages = {"a", "b"};
    return key;
}

PackSequenceTrack Track(const char* model, std::vector<PackSequenceKey> keys)
{
    PackSequenceTrack track;
    track.model = model;
    track.name = "position";
    for (float frame : {0.0f, 5.0f, 10.0f}) track.keyframes.push_back({frame, 5, frame == 10.0f, false, keys});
    return track;
}

void WriteSeeds(const std::string& folder)
{
    PackSequenceCurve curve;
    curve.channels.push_back({std::string("x"), 1, 4, {{0, 0, 0, 0, 0, 0}, {0.5f, 3, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}});
    PackSequenceKey curved = Key(1, 0);
    curved.curve = curve;
    PackSequence every;
    every.name = "seq";
    every.length = 30;
    every.messages = {{3, 0, false, false, {Key(0, 0)}}};
    every.moments = {{4, 0, false, false, {Key(0, 0)}}};
    every.eventFunctions = {{3, "abs"}};
    for (const char* model :
         {"GMRealTrack", "GMColourTrack", "GMGraphicTrack", "GMAudioTrack", "GMBoolTrack", "GMStringTrack",
          "GMSequenceTrack", "GMSpriteFramesTrack", "GMInstanceTrack", "GMTextTrack", "GMGroupTrack", "GMClipMaskTrack",
          "GMClipMask_Mask", "GMClipMask_Subject"})
        every.tracks.push_back(Track(model, {Key(0, 2), curved}));
    every.tracks[0].tags = {{0, 1}, {1, 0}, {2, 0}, {7, 0}};
    every.tracks[1].tags = {{0, 0}};
    every.tracks[2].curves = {{"TWAnimCurve", curve}, {"Other", std::nullopt}};
    PackSequence deep;
    PackSequenceTrack nested = Track("GMRealTrack", {Key(0, 0)});
    for (int i = 0; i < 63; ++i) {
        PackSequenceTrack outer = Track("GMGroupTrack", {});
        outer.subTracks = {nested};
        nested = outer;
    }
    deep.tracks = {nested};
    const std::vector<std::vector<PackSequence>> seeds = {{every}, {deep, every, PackSequence{}}};
    Fuzz_WriteChunkSeeds(folder, "seqn", seeds, [&](DataFileWriter& file, const std::vector<PackSequence>& table) {
        Pack_WriteSequences(file, table, {&every});
    });
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, WriteSeeds)
