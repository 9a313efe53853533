// The sequences chunk: sequences written by the packer and read back into the sequence table
// (every track model and key kind, tags and links, both curve forms, nesting, event functions),
// the loader's rules for sequence-level keyframes and the cursor, and malformed chunks refused
// whole.

#include "sequence/SequenceLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "SequenceDump.h"
#include "SequenceTestSupport.h"
#include "SequenceWriter.h"
#include "../core/GCTestSupport.h"
#include "core/Members.h"
#include "runner/data/DataReader.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/SequenceFormat.h"
#include "sequence/KeyframeStore.h"
#include "sequence/ParameterTrack.h"
#include "sequence/TrackEvaluation.h"

namespace {

// A packed image and a reader over one of its chunks.
class PackedImage {
public:
    explicit PackedImage(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    // Walks the container from just after its form header, one chunk at a time, until the
    // four-byte tag matches. The reader it gives spans the chunk's payload alone, without tag and
    // size, so a read past the payload is past the reader's end even where the file goes on.
    DataReader Chunk(const char* tag)
    {
        // The image points into m_bytes, so the PackedImage has to outlive any reader taken from
        // it.
        const DataImage image{m_bytes.data(), m_bytes.size()};
        for (size_t at = FORM_HEADER_SIZE; at + CHUNK_HEADER_SIZE <= m_bytes.size();) {
            uint32_t size;
            // The size is copied out byte by byte because a chunk may start at a position that is
            // not aligned for a uint32_t.
            std::memcpy(&size, &m_bytes[at + 4], 4);
            if (std::memcmp(&m_bytes[at], tag, 4) == 0)
                return DataReader(image, at + CHUNK_HEADER_SIZE, at + CHUNK_HEADER_SIZE + size);
            // The stored size leaves out the chunk's own header, so both are added to reach the
            // next tag.
            at += CHUNK_HEADER_SIZE + size;
        }
        // A missing chunk fails the test without stopping it; the caller still needs a reader, and
        // gets one over no bytes.
        ADD_FAILURE() << "no chunk " << tag;
        return DataReader(image, 0, 0);
    }

    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class SequenceLoad : public SequenceFixture {
protected:
    static PackedImage Pack(const std::vector<PackSequence>& sequences)
    {
        DataFileWriter file;
        Pack_WriteSequences(file, sequences);
        return PackedImage(file.Finish());
    }

    // Keyframes built here carry any number of keys, each with its own channel; one key or several
    // decides later whether a real or colour track's store is pooled.
    static PackSequenceKeyframe Keyframe(float frame, float length, std::vector<PackSequenceKey> keys,
                                         bool stretch = false, bool disabled = false)
    {
        PackSequenceKeyframe keyframe;
        keyframe.frame = frame;
        keyframe.length = length;
        keyframe.stretch = stretch;
        keyframe.disabled = disabled;
        keyframe.keys = std::move(keys);
        return keyframe;
    }

    static PackSequenceTrack Track(const char* model, const char* name, std::vector<PackSequenceKeyframe> keyframes)
    {
        PackSequenceTrack track;
        // The packed model has two letters before the name the loader looks up, so callers pass
        // only the part after them.
        track.model = std::string("GM") + model;
        track.name = name;
        track.keyframes = std::move(keyframes);
        return track;
    }

    // One channel with two points of six numbers each. All the numbers reach the golden text, in
    // the same order, so a swapped or skipped field in either the writer or the loader shows
    // there.
    static PackSequenceCurve Curve()
    {
        PackSequenceCurve curve;
        curve.channels.push_back({std::string("x"), 2, 4, {{0, 1, 0, 0, 0.25f, 2}, {1, 3, -0.25f, -1, 0, 0}}});
        return curve;
    }
};

// The one index means something different for each kind of track: a curve for real and colour
// keys, where -1 stands for none, a sprite for a graphic key, a font for a text key, an image for
// a sprite frames key.
PackSequenceKey Key(int32_t channel, int32_t index)
{
    PackSequenceKey key;
    key.channel = channel;
    key.index = index;
    return key;
}

TEST_F(SequenceLoad, EveryModelAndKeyKindRoundTrips)
{
    PackSequence s;
    s.name = "seqAll";
    s.loopMode = 2;
    s.playbackSpeed = 12.5f;
    s.playbackSpeedType = 1;
    s.length = 60;
    s.xorigin = -3;
    s.yorigin = 4;
    s.volume = 0.5f;
    PackSequenceKey message = Key(0, 0);
    message.messages = {"hello", "there"};
    // Given out of frame order on purpose, as the store must sort them. With a sequence length of
    // 60, the key at 59.9999 is dumped at 60 while the one at 59.9997 stays where it is. The
    // length of 5 is not kept: message and moment keyframes are dumped with len 0.
    s.messages = {Keyframe(59.9999f, 5, {message}), Keyframe(10, 5, {message}), Keyframe(59.9997f, 0, {message})};
    PackSequenceKey moment = Key(0, 0);
    moment.text = "abs";
    moment.momentCount = 2;
    PackSequenceKey momentless = Key(1, 0);
    // With a count of 0 the key has no function to name, and the dump shows it as "moment -".
    momentless.momentCount = 0;
    s.moments = {Keyframe(20, 3, {moment, momentless})};
    // Four entries go in, the dump counts three, and only the one at 3 is shown with a function.
    // An unknown function name must not make the load fail.
    s.eventFunctions = {{3, "abs"}, {4, "no_such_function"}, {-1, "abs"}, {5, ""}};

    PackSequenceKey real = Key(0, -1);
    real.value = 1.5f;
    PackSequenceKey curved = Key(1, 0);
    curved.curve = Curve();
    // Two keys in one keyframe, on channels 0 and 1: the first holds a plain value and no curve,
    // the second an embedded curve, which is dumped with slot -1 since it is not in the track's
    // own list.
    PackSequenceTrack realTrack = Track("RealTrack", "position", {Keyframe(0, 10, {real, curved}, true)});
    realTrack.interpolation = 1;
    realTrack.subType = 14;
    realTrack.claimsParameter = true;
    // A tag given twice and several tags in a row must leave the reader at the right place for the
    // curves that follow; on the dumped track they leave no more than the words invisible and
    // disabled.
    realTrack.tags = {{1, 0}, {2, 0}, {2, 0}, {7, 0}};
    // The second entry has another model name and no curve. The dump lists slot 0 only, so such an
    // entry is passed over and the keyframes after it are still read correctly.
    realTrack.curves = {{"TWAnimCurve", Curve()}, {"Other", std::nullopt}};
    PackSequenceKey colour = Key(0, 3);
    colour.word = 0x80FF0010u;
    PackSequenceTrack colourTrack = Track("ColourTrack", "blend_multiply", {Keyframe(2, 1, {colour})});
    PackSequenceKey audio = Key(0, 4);
    audio.emitter = 2;
    audio.mode = 1;
    PackSequenceKey yes = Key(0, 0);
    yes.word = 1;
    PackSequenceKey no = Key(0, 0);
    // The low bits of the word decide, not whether it is zero: 256 is 0x100, with a low byte of 0,
    // and is dumped as bool 0.
    no.word = 256;
    PackSequenceKey string = Key(0, 0);
    string.text = "words";
    PackSequenceKey text = Key(0, 6);
    text.text = "Hi";
    // A word of 2 is dumped as wrap 0, so being nonzero is not enough to turn wrapping on.
    text.word = 2;
    // The two alignments share this word, the first in the low byte: 0x0201 is dumped as "align
    // 1,2".
    text.alignment = 0x0201;
    // Clipped to its frame: a bit of the alignment word that leaves the alignments as they are.
    PackSequenceKey clipped = text;
    clipped.clip = true;

    PackSequenceTrack graphic = Track("GraphicTrack", "sprite", {Keyframe(0, 30, {Key(0, 5)})});
    graphic.subTracks = {realTrack, colourTrack};
    PackSequenceTrack group = Track("GroupTrack", "group", {});
    // The bool track has two keyframes at frame 1. The first, whose word is 256, is kept and the
    // later one is dropped, so the golden text shows bool 0 there.
    group.subTracks = {
        Track("AudioTrack", "audio", {Keyframe(0, 2, {audio})}),
        Track("BoolTrack", "bool", {Keyframe(0, 1, {yes}), Keyframe(1, 1, {no}), Keyframe(1, 1, {yes})})};
    PackSequenceTrack clip = Track("ClipMaskTrack", "clip", {});
    clip.subTracks = {Track("ClipMask_Mask", "mask", {}), Track("ClipMask_Subject", "subject", {})};
    // Track ids are given in reading order, a parent before its sub-tracks: sprite 0, its two
    // sub-tracks 1 and 2, group 3, and so on to text 13. A track added anywhere but at the end
    // therefore shifts the ids in the golden text below.
    s.tracks = {graphic,
                group,
                clip,
                Track("StringTrack", "string", {Keyframe(0, 1, {string})}),
                Track("SequenceTrack", "nested", {Keyframe(0, 1, {Key(0, 0)})}),
                Track("SpriteFramesTrack", "frames", {Keyframe(0, 1, {Key(0, 2)}, false, true)}),
                Track("InstanceTrack", "instance", {Keyframe(0, 1, {Key(0, 9)})}),
                Track("TextTrack", "text", {Keyframe(0, 1, {text}), Keyframe(1, 1, {clipped})})};
    // Another prefix before the model name still names the model.
    s.tracks.back().model = "XYTextTrack";

    PackedImage image = Pack({s, PackSequence{}});
    DataReader chunk = image.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
    ASSERT_EQ(Sequence_Count(), 2);
    // Lists run from the last record to the first; a keyframe at a frame already taken is dropped.
    EXPECT_EQ(SequenceDump(Sequence_Get(0)),
              R"(sequence 0 seqAll loop 2 speed 12.5 per 1 length 60 origin -3,4 volume 0.5 game
  events 3: 3->fn
  messages
    key 10 len 0: {ch0 messages "hello" "there"}
    key 59.9997 len 0: {ch0 messages "hello" "there"}
    key 60 len 0: {ch0 messages "hello" "there"}
  moments
    key 20 len 0: {ch0 moment "abs"} {ch1 moment -}
  track 13 type 17 text sub 0 traits 0
    key 0 len 1: {ch0 text "Hi" wrap 0 align 1,2 font 6}
    key 1 len 1: {ch0 text "Hi" wrap 0 align 1,2 font 6 clip}
  track 12 type 14 instance sub 0 traits 0
    key 0 len 1: {ch0 instance 9}
  track 11 type 13 frames sub 0 traits 0
    key 0 len 1 disabled: {ch0 image 2}
  track 10 type 7 nested sub 0 traits 0
    key 0 len 1: {ch0 sequence 0}
  track 9 type 6 string sub 0 traits 0
    key 0 len 1: {ch0 string "words"}
  track 6 type 8 clip sub 0 traits 0
    track 8 type 10 subject sub 0 traits 0
    track 7 type 9 mask sub 0 traits 0
  track 3 type 11 group sub 0 traits 0
    track 5 type 5 bool sub 0 traits 0
      key 0 len 1: {ch0 bool 1}
      key 1 len 1: {ch0 bool 0}
    track 4 type 2 audio sub 0 traits 0
      key 0 len 2: {ch0 audio 4 2 1}
  track 0 type 1 sprite sub 0 traits 0
    key 0 len 30: {ch0 graphic 5}
    track 2 type 4 blend_multiply sub 0 traits 0 interpolation 0
      key 2 len 1: {ch0 colour 80ff0010 curve 3 embedded 0}
    track 1 type 3 position sub 14 traits 0 claims invisible disabled interpolation 1
      curve(slot 0; x type 2 it 4: [0 1 0 0 0.25 2] [1 3 -0.25 -1 0 0])
      key 0 len 10 stretch: {ch0 real 1.5 curve -1 embedded 0} {ch1 real 0 curve 0 embedded 1 curve(slot -1; x type 2 it 4: [0 1 0 0 0.25 2] [1 3 -0.25 -1 0 0])}
)");
    // The second sequence was packed with nothing set, which shows that it takes the defaults and
    // nothing from the full one read before it. A sequence without a name is dumped as "-".
    EXPECT_EQ(SequenceDump(Sequence_Get(1)), "sequence 1 - loop 0 speed 30 per 0 length 0 origin 0,0 volume 1 game\n"
                                             "  events 0:\n  messages\n  moments\n");
}

// A chunk of one sequence record written by hand, at position 12 + shift of the chunk.
PackedImage Handmade(const std::function<void(ChunkWriter&)>& record, size_t shift = 0, bool outside = false)
{
    // Writes the chunk without the packer, so that a record can hold counts and offsets the packer
    // would not produce. The chunk opens with three words, version, count and the record's offset,
    // which is why the record starts at 12.
    DataFileWriter file;
    ChunkWriter& chunk = file.Chunk("SEQN");
    chunk.U32(SEQUENCE_FORMAT_VERSION);
    chunk.U32(1);
    if (outside)
        chunk.U32(0xFFFFFF00u);
    else
        chunk.OffsetOfHere(12 + shift);
    // The padding goes between the offset and the record, so a shift of 2 puts the whole record
    // two bytes off a word boundary.
    chunk.Zeros(shift);
    record(chunk);
    return PackedImage(file.Finish());
}

// The eight words of a sequence record before its lists.
void Header(ChunkWriter& c, uint32_t name = 0)
{
    c.U32(name);
    // Seven words follow the name, all zero; a record that ends here has none of its list counts
    // and is cut short.
    for (int i = 0; i < 7; ++i) c.U32(0);
}

// A track record's header: the model and the three counts.
void TrackHeader(ChunkWriter& c, const char* model, int32_t tags, int32_t curves, int32_t subTracks)
{
    c.String(model);
    c.U32(0);
    c.U32(0);
    c.U32(0);
    c.U32(0);
    c.I32(tags);
    c.I32(curves);
    c.I32(subTracks);
}

// Each group is written straight after its parent's header and announces one sub-track, except the
// innermost, which announces none. A depth of 3 gives three headers with sub-track counts of 1, 1
// and 0. The depth must be at least 1, as one header is written in any case.
void NestedGroups(ChunkWriter& c, int32_t depth)
{
    TrackHeader(c, "GMGroupTrack", 0, 0, depth > 1 ? 1 : 0);
    if (depth > 1) NestedGroups(c, depth - 1);
}

// A whole record around a list of tracks that write().
void WithTracks(ChunkWriter& c, int32_t count, const std::function<void(ChunkWriter&)>& write)
{
    Header(c);
    // The message list comes before the tracks and is empty here; the two zeros after the tracks
    // close the record with two more empty lists. The count is passed apart from the writer so
    // that it can promise more tracks than are written.
    c.I32(0);
    c.I32(count);
    write(c);
    c.I32(0);
    c.I32(0);
}

TEST_F(SequenceLoad, AMalformedChunkIsRefusedWithNothingBuilt)
{
    struct Case {
        const char* name;
        std::function<void(ChunkWriter&)> record;
        bool outside;
    };
    // The counts here are far larger than what is left of the chunk, so a loader that trusted them
    // would read on past its end. The nesting row uses 65 groups, one more than the 64 accepted at
    // the end of this test.
    const Case cases[] = {
        {"a track count past the chunk", [](ChunkWriter& c) { WithTracks(c, 1000000, [](ChunkWriter&) {}); }, false},
        {"a name outside the file", [](ChunkWriter& c) { Header(c, 0xFFFFFF00u); }, false},
        {"a record outside the chunk", [](ChunkWriter& c) { Header(c); }, true},
        {"a record cut short", [](ChunkWriter& c) { Header(c); }, false},
        {"an unknown model",
         [](ChunkWriter& c) { WithTracks(c, 1, [](ChunkWriter& t) { TrackHeader(t, "GMNoSuchTrack", 0, 0, 0); }); },
         false},
        {"a model of one letter",
         [](ChunkWriter& c) { WithTracks(c, 1, [](ChunkWriter& t) { TrackHeader(t, "G", 0, 0, 0); }); }, false},
        {"tracks nested 65 deep", [](ChunkWriter& c) { WithTracks(c, 1, [](ChunkWriter& t) { NestedGroups(t, 65); }); },
         false},
        {"message texts past the chunk",
         [](ChunkWriter& c) {
             Header(c);
             c.I32(1);
             for (uint32_t word : {0u, 0u, 0u, 0u, 1u, 0u}) c.U32(word); // frame .. one channel, channel 0
             // One keyframe with one key is announced properly up to here; then 1000 texts are
             // promised and only the end of the record follows.
             c.I32(1000);
         },
         false},
        {"a sub-track count past the chunk",
         [](ChunkWriter& c) { WithTracks(c, 1, [](ChunkWriter& t) { TrackHeader(t, "GMGroupTrack", 0, 0, 99999); }); },
         false},
        {"an embedded curve's points past the chunk",
         [](ChunkWriter& c) {
             WithTracks(c, 1, [](ChunkWriter& t) {
                 TrackHeader(t, "GMGroupTrack", 0, 1, 0);
                 t.String(SEQUENCE_CURVE_MODEL);
                 // The last of these six words promises 50000 points for the curve's only channel,
                 // and no point follows.
                 for (uint32_t word : {0u, 1u, 0u, 0u, 16u, 50000u}) t.U32(word);
             });
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an emptied table holding one sequence made beforehand, so a refused
        // load can be seen to add nothing and also to take nothing away.
        Sequence_Shutdown();
        CSequence* before = Sequence_Create();
        // Counted after that sequence is made and before the load, so any difference afterwards
        // comes from tracks or curves the failed load left registered.
        const int32_t tracks = TrackIdHash_Count();
        const int32_t curves = AnimCurve_Count();
        PackedImage image = Handmade(c.record, 0, c.outside);
        DataReader chunk = image.Chunk("SEQN");
        EXPECT_FALSE(Sequence_LoadChunk(chunk));
        // A refusal has to say why: false without an error text would fail here.
        EXPECT_NE(chunk.Error(), "");
        EXPECT_EQ(Sequence_Count(), 1);
        // Compares the pointer, so the earlier sequence must be the very same object and not one
        // rebuilt at index 0.
        EXPECT_EQ(Sequence_Get(0), before);
        EXPECT_EQ(TrackIdHash_Count(), tracks);
        EXPECT_EQ(AnimCurve_Count(), curves);
    }

    // The other side of the limit: without it, a loader refusing all deep nesting would pass the
    // rows above.
    PackedImage deep = Handmade([](ChunkWriter& c) { WithTracks(c, 1, [](ChunkWriter& t) { NestedGroups(t, 64); }); });
    DataReader chunk = deep.Chunk("SEQN");
    EXPECT_TRUE(Sequence_LoadChunk(chunk)) << "64 deep is allowed: " << chunk.Error();
}

// A keyframe block starts on a word of the file: one at 4n + 2 is read from 4n + 4.
TEST_F(SequenceLoad, AKeyframeBlockIsReadFromTheNextWord)
{
    PackedImage image = Handmade(
        [](ChunkWriter& c) {
            WithTracks(c, 1, [](ChunkWriter& t) {
                TrackHeader(t, "GMSpriteFramesTrack", 0, 0, 0);
                // The filler is not zero so that a loader failing to skip it is caught: read from
                // here, the little-endian keyframe count would be the bytes FF FF 01 00, or
                // 131071, instead of 1.
                t.U16(0xFFFF); // the two bytes up to the next word
                t.I32(1);
                // In order: frame 5, length 1, not stretched, not disabled, one key, its channel 0
                // and its image 3.
                for (uint32_t word : {0x40A00000u /* 5.0 */, 0x3F800000u, 0u, 0u, 1u, 0u, 3u}) t.U32(word);
            });
        },
        2);
    DataReader chunk = image.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
    const CKeyframeStore* store = Sequence_Get(0)->m_firstTrack->GetKeyframeStore();
    ASSERT_EQ(store->GetNumKeyframes(), 1);
    EXPECT_EQ(store->Keyframes()[0]->m_frame, 5.0f);
    // The cast relies on the record's model being a sprite frames track, whose store holds keys of
    // this type.
    EXPECT_EQ(static_cast<CSpriteFramesTrackKey*>(store->Keyframes()[0]->FirstKey())->m_imageIndex, 3);
}

// A track linked to one read before it adds its keys to that track's store; a real track keeps
// the interpolation word of its own block.
TEST_F(SequenceLoad, ALinkedTracksKeysGoToTheTrackItLinksTo)
{
    PackSequence s;
    s.length = 30;
    PackSequenceTrack target = Track("RealTrack", "target", {Keyframe(0, 1, {Key(0, -1)})});
    target.interpolation = 0;
    PackSequenceTrack linked = Track("RealTrack", "linked", {Keyframe(5, 1, {Key(0, -1)})});
    linked.interpolation = 1;
    // A tag of type 0 is the link, and its second number is the id of the track linked to. Ids
    // follow reading order, so a target must come earlier in the file than the track that links to
    // it.
    linked.tags = {{0, 0}}; // the first track read: id 0
    PackSequenceTrack early = Track("RealTrack", "early", {Keyframe(7, 1, {Key(0, -1)})});
    early.tags = {{0, 9}}; // no such track yet: its own store
    s.tracks = {target, linked, early};
    PackedImage image = Pack({s});
    DataReader chunk = image.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
    const CSequence* sequence = Sequence_Get(0);
    // The sequence's list runs from the last track read to the first, so the pointers are taken in
    // the order early, linked, target.
    CSequenceBaseTrack* e = sequence->m_firstTrack;
    CSequenceBaseTrack* l = e->m_next;
    CSequenceBaseTrack* t = l->m_next;
    // Two keyframes are the target's own at frame 0 and the linked track's at frame 5. The linked
    // track keeps none, while the one whose link leads nowhere keeps its own at frame 7.
    EXPECT_EQ(t->GetKeyframeStore()->GetNumKeyframes(), 2);
    EXPECT_EQ(l->GetKeyframeStore()->GetNumKeyframes(), 0);
    EXPECT_EQ(e->GetKeyframeStore()->GetNumKeyframes(), 1);
    EXPECT_EQ(static_cast<CSequenceParameterTrack*>(l)->m_interpolation, 1);
    EXPECT_EQ(static_cast<CSequenceParameterTrack*>(t)->m_interpolation, 0);
}

// Keys read for one kind of track and linked to a store of another are that store's kind, built
// from the words as read: a real key's curve index is a graphic key's sprite, a colour key's
// colour word a bool key's word.
TEST_F(SequenceLoad, KeysLinkedToAnotherKindOfStoreAreBuiltFromTheirWords)
{
    // The value 2.5 has no place in a graphic key and disappears; the index 5 is read as the
    // sprite.
    PackSequenceKey real = Key(0, 5);
    real.value = 2.5f;
    PackSequenceKey colour = Key(0, -1);
    // Only the low end of the word matters to a bool key: 0x80FF0001 ends in 1 and gives bool 1.
    colour.word = 0x80FF0001u;
    const struct {
        const char* target;
        const char* model;
        PackSequenceKey key;
        const char* expected;
    } cases[] = {
        {"GraphicTrack", "RealTrack", real, "key 3 len 1: {ch0 graphic 5}"},
        {"BoolTrack", "ColourTrack", colour, "key 3 len 1: {ch0 bool 1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        PackSequence s;
        s.length = 30;
        PackSequenceTrack linked = Track(c.model, "linked", {Keyframe(3, 1, {c.key})});
        linked.tags = {{0, 0}};
        s.tracks = {Track(c.target, "target", {}), linked};
        // Both the link to id 0 and Sequence_Get(0) count on this row's sequence and target being
        // the first ones loaded, so the row before has to be cleared away.
        Sequence_Shutdown();
        PackedImage image = Pack({s});
        DataReader chunk = image.Chunk("SEQN");
        ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
        const std::string dump = SequenceDump(Sequence_Get(0));
        EXPECT_NE(dump.find(c.expected), std::string::npos) << dump;
    }
}

// Keyframes come in frame order as a rule, and are appended as they come; those that do not are
// put in their place, and a second one at a frame already taken is dropped, its key with it.
TEST_F(SequenceLoad, KeyframesOutOfOrderTakeTheirPlaceAndASecondAtAFrameIsDropped)
{
    // Since keyframe i shows sprite i, the sprites tell which keyframe survived and not only which
    // frame. For {10, 0, 5, 10, 5} the first three fill frames 10, 0 and 5, and the last two are
    // dropped, which leaves sprites {1, 2, 0} in frame order.
    const struct {
        const char* name;
        std::vector<float> frames; // the file's order; keyframe i shows sprite i
        std::vector<float> kept;
        std::vector<int32_t> sprites;
    } cases[] = {
        {"in order", {0, 5, 10}, {0, 5, 10}, {0, 1, 2}},
        {"backwards", {10, 5, 0}, {0, 5, 10}, {2, 1, 0}},
        {"one out of place", {0, 10, 5, 20}, {0, 5, 10, 20}, {0, 2, 1, 3}},
        {"a frame twice, in order", {0, 5, 5, 10}, {0, 5, 10}, {0, 1, 3}},
        {"a frame twice, out of order", {10, 0, 5, 10, 5}, {0, 5, 10}, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackSequence s;
        s.length = 30;
        std::vector<PackSequenceKeyframe> keyframes;
        for (size_t i = 0; i < c.frames.size(); ++i)
            keyframes.push_back(Keyframe(c.frames[i], 1, {Key(0, int32_t(i))}));
        s.tracks = {Track("GraphicTrack", "g", keyframes)};
        PackedImage image = Pack({s});
        DataReader chunk = image.Chunk("SEQN");
        ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
        const CKeyframeStore* store = Sequence_Get(0)->m_firstTrack->GetKeyframeStore();
        std::vector<float> frames;
        std::vector<int32_t> sprites;
        for (const CKeyframe* keyframe : store->Keyframes()) {
            frames.push_back(keyframe->m_frame);
            sprites.push_back(static_cast<const CGraphicTrackKey*>(keyframe->FirstKey())->m_spriteIndex);
        }
        EXPECT_EQ(frames, c.kept);
        EXPECT_EQ(sprites, c.sprites);
        // The next row reads Sequence_Get(0) again, so this row's sequence must not stay in the
        // table.
        Sequence_Shutdown();
    }
}

// Real and colour keyframes of one plain key each are read in one pass and, in frame order, taken
// by the store as they stand. A list in order but for a frame met twice is not in order: the store
// keeps the first keyframe at that frame and drops the second.
TEST_F(SequenceLoad, APlainKeyListWithAFrameTwiceKeepsTheFirst)
{
    // The repeats sit in the middle, at the end and throughout the list. In {3, 3, 3} only the
    // first keyframe remains, with value 0; a store that took the list as it stood would keep all
    // three.
    const struct {
        const char* model;
        std::vector<float> frames; // the file's order; keyframe i holds the value i
        std::vector<float> kept;
        std::vector<uint32_t> values;
    } cases[] = {
        {"RealTrack", {0, 5, 5, 10}, {0, 5, 10}, {0, 1, 3}},
        {"RealTrack", {0, 5, 10, 10}, {0, 5, 10}, {0, 1, 2}},
        {"RealTrack", {3, 3, 3}, {3}, {0}},
        {"ColourTrack", {0, 5, 5, 10}, {0, 5, 10}, {0, 1, 3}},
    };
    for (const auto& c : cases) {
        const bool real = std::strcmp(c.model, "RealTrack") == 0;
        SCOPED_TRACE(std::string(c.model) + " at " + ::testing::PrintToString(c.frames));
        PackSequence s;
        s.length = 30;
        std::vector<PackSequenceKeyframe> keyframes;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            PackSequenceKey key = Key(0, -1);
            // Both fields are filled with i, so the same loop serves real tracks, which read the
            // value, and colour tracks, which read the word.
            key.value = float(i);
            key.word = uint32_t(i);
            keyframes.push_back(Keyframe(c.frames[i], 1, {key}));
        }
        s.tracks = {Track(c.model, "t", keyframes)};
        PackedImage image = Pack({s});
        DataReader chunk = image.Chunk("SEQN");
        ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
        CKeyframeStore* store = Sequence_Get(0)->m_firstTrack->GetKeyframeStore();
        // Checked before Keyframes() is called, because that call turns a pooled store into one of
        // objects and Pooled() is false from then on.
        EXPECT_TRUE(store->Pooled()); // read as a plain list
        std::vector<float> frames;
        std::vector<uint32_t> values;
        for (const CKeyframe* keyframe : store->Keyframes()) {
            frames.push_back(keyframe->m_frame);
            const CTrackKeyBase* key = keyframe->FirstKey();
            // The values are small whole numbers, which a float holds exactly, so the conversion
            // loses nothing.
            values.push_back(real ? uint32_t(static_cast<const CRealTrackKey*>(key)->m_value)
                                  : static_cast<const CColorTrackKey*>(key)->m_colour);
        }
        EXPECT_EQ(frames, c.kept);
        EXPECT_EQ(values, c.values);
        Sequence_Shutdown();
    }
}

TEST_F(SequenceLoad, AnEmptyEntryGivesASequenceWithItsDefaults)
{
    DataFileWriter file;
    ChunkWriter& chunk = file.Chunk("SEQN");
    chunk.U32(SEQUENCE_FORMAT_VERSION);
    chunk.U32(2);
    // The two offsets are zero and no record follows. Such an entry still takes its place in the
    // table, so the indices of later sequences do not move.
    chunk.U32(0);
    chunk.U32(0);
    PackedImage image(file.Finish());
    DataReader reader = image.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(reader)) << reader.Error();
    ASSERT_EQ(Sequence_Count(), 2);
    EXPECT_EQ(Sequence_Get(1)->m_index, 1);
    EXPECT_TRUE(Sequence_Get(1)->m_fromGameData);
    EXPECT_EQ(Sequence_Get(1)->m_playbackSpeed, 30.0f);

    // A chunk of no sequences leaves the table as it is.
    DataFileWriter none;
    ChunkWriter& noneChunk = none.Chunk("SEQN");
    noneChunk.U32(SEQUENCE_FORMAT_VERSION);
    noneChunk.U32(0);
    PackedImage empty(none.Finish());
    DataReader emptyReader = empty.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(emptyReader)) << emptyReader.Error();
    // The two sequences of the first load are still there: loading adds to the table and does not
    // clear it first.
    EXPECT_EQ(Sequence_Count(), 2);
}

} // namespace

// A real or colour track whose keyframes hold one key each is kept pooled; every read through
// the store (curves, the keyframe searches) gives what the same keyframes read as objects give,
// across a collection, and the objects made from the pool hold what the pool did.
TEST_F(SequenceLoad, PooledParameterKeyframesReadAsTheirObjects)
{
    // The tracks below are chosen to cover what a pool must keep for each keyframe: stretch,
    // disabled, a channel other than 0, an embedded curve, and a curve index that leads to no
    // curve.
    PackSequenceKey curved = Key(0, 0);
    curved.curve = Curve();
    PackSequenceKey tabled = Key(0, 0); // the table's curve 0 (none here)
    PackSequenceKey colour = Key(0, -1);
    colour.word = 0x80FF0010u;
    PackSequenceKey colourTwo = Key(2, -1);
    colourTwo.word = 0x10203040u;
    const auto real = [](float value, int32_t channel = 0) {
        PackSequenceKey key = Key(channel, -1);
        key.value = value;
        return key;
    };
    // Six keyframes out of order, two of them at frame 6. Five remain, at 0, 6, 12, 20 and 30, and
    // the one at 6 holds 5, not 9.
    PackSequenceTrack stepped = Track("RealTrack", "x",
                                      {Keyframe(0, 4, {real(1)}), Keyframe(12, 2, {real(-3)}, true),
                                       Keyframe(6, 3, {real(5)}), Keyframe(6, 1, {real(9)}), Keyframe(20, 5, {curved}),
                                       Keyframe(30, 2, {tabled}, false, true)});
    stepped.interpolation = 1;
    PackSequenceTrack second = Track("RealTrack", "y", {Keyframe(2, 8, {real(4, 1)}), Keyframe(14, 1, {real(7, 1)})});
    PackSequenceTrack colours = Track("ColourTrack", "blend",
                                      {Keyframe(0, 3, {colour}, true), Keyframe(9, 6, {colourTwo})});
    colours.interpolation = 1;
    // Plain keys out of order, one at a frame already taken.
    PackSequenceTrack shuffled = Track("RealTrack", "z",
                                       {Keyframe(8, 2, {real(3)}), Keyframe(1, 2, {real(6)}), Keyframe(8, 1, {real(2)}),
                                        Keyframe(4, 9, {real(-1)}, true)});
    // Two keys in one keyframe rule out the pool, so this track is held as objects in both
    // sequences and serves as the exception in the check below.
    PackSequenceTrack twoKeys = Track("RealTrack", "both", {Keyframe(0, 5, {real(1), real(2, 1)})});
    PackSequence s;
    s.length = 40;
    s.tracks = {stepped, second, colours, shuffled, twoKeys};
    // The same sequence is packed twice: the first copy stays pooled while it is compared, the
    // second is turned into objects.
    PackedImage image = Pack({s, s});
    DataReader chunk = image.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();

    std::vector<CSequenceBaseTrack*> pooled;
    std::vector<CSequenceBaseTrack*> objects;
    for (CSequenceBaseTrack* t = Sequence_Get(0)->m_firstTrack; t; t = t->m_next) pooled.push_back(t);
    for (CSequenceBaseTrack* t = Sequence_Get(1)->m_firstTrack; t; t = t->m_next) objects.push_back(t);
    ASSERT_EQ(pooled.size(), 5u);
    ASSERT_EQ(objects.size(), 5u);
    for (size_t i = 0; i < pooled.size(); ++i) {
        const bool oneKeyEach = pooled[i]->m_name != "both";
        EXPECT_EQ(pooled[i]->GetKeyframeStore()->Pooled(), oneKeyEach) << pooled[i]->m_name;
        // Called for its effect alone: asking for the keyframes makes the objects, and the result
        // is not needed. The first copy's stores must not be asked before the comparison is over,
        // or objects would be compared with objects.
        objects[i]->GetKeyframeStore()->Keyframes();
        EXPECT_FALSE(objects[i]->GetKeyframeStore()->Pooled());
    }

    const float length = s.length;
    for (size_t i = 0; i < pooled.size(); ++i) {
        SCOPED_TRACE(pooled[i]->m_name);
        const CKeyframeStore* a = pooled[i]->GetKeyframeStore();
        const CKeyframeStore* b = objects[i]->GetKeyframeStore();
        ASSERT_EQ(a->GetNumKeyframes(), b->GetNumKeyframes());
        EXPECT_EQ(a->Capacity(), b->Capacity());
        // Steps of 0.25 are exact in a float, so the head lands precisely on the keyframes' whole
        // frames as well as between them. The range begins before frame 0 and ends at 42, two
        // frames past the length of 40.
        for (float head = -1.0f; head <= length + 2.0f; head += 0.25f) {
            EXPECT_EQ(KeyframeStore_FindKeyframeAt(a, head, length), KeyframeStore_FindKeyframeAt(b, head, length));
            if (pooled[i]->m_type == TRACK_COLOUR) {
                // Both results start at the same value, so if Evaluate finds nothing and leaves
                // them alone they still compare equal, and the returned flags are what must agree.
                uint32_t x = 0;
                uint32_t y = 0;
                const bool gotX = static_cast<CSequenceColorTrack*>(pooled[i])->Evaluate(0, head, length, &x);
                EXPECT_EQ(gotX, static_cast<CSequenceColorTrack*>(objects[i])->Evaluate(0, head, length, &y));
                EXPECT_EQ(x, y) << head;
            } else {
                // The track named y has keys on channel 1 only and x on channel 0 only, so asking
                // for both also covers a channel that a keyframe lacks.
                for (int32_t channel = 0; channel < 2; ++channel) {
                    float x = 0.0f;
                    float y = 0.0f;
                    const bool gotX = static_cast<CSequenceRealTrack*>(pooled[i])->Evaluate(channel, head, length, &x);
                    EXPECT_EQ(gotX, static_cast<CSequenceRealTrack*>(objects[i])->Evaluate(channel, head, length, &y));
                    EXPECT_EQ(x, y) << head << " channel " << channel;
                }
            }
            for (int32_t loop = 0; loop < 3; ++loop) {
                for (float direction : {1.0f, -1.0f}) {
                    KeyframeRanges x;
                    KeyframeRanges y;
                    // Each range spans three frames in the direction of travel: from head 5 it
                    // goes to 8 forwards and to 2 backwards. Near the ends it runs past the
                    // sequence, which is where the three loop values can differ.
                    const float to = head + 3.0f * direction;
                    EXPECT_EQ(a->FindKeyframeRange(loop, 1.0f, length, head, to, direction, &x, true, false),
                              b->FindKeyframeRange(loop, 1.0f, length, head, to, direction, &y, true, false));
                    // Put into vectors so that all four bounds are compared at once and printed
                    // together when they differ.
                    EXPECT_EQ(std::vector<int32_t>({x.first[0], x.first[1], x.last[0], x.last[1]}),
                              std::vector<int32_t>({y.first[0], y.first[1], y.last[0], y.last[1]}));
                }
            }
        }
        // Goes one below the first index and one past the last, so both forms must also give the
        // same answer for an index that holds no keyframe.
        for (int32_t k = -1; k <= a->GetNumKeyframes(); ++k)
            EXPECT_EQ(KeyframeStore_GetKeyframeSpan(a, k, length), KeyframeStore_GetKeyframeSpan(b, k, length));
    }
    // Made into objects, the pool gives the same keyframes and keys (the tracks' ids aside).
    const auto withoutIds = [](std::string dump) {
        for (const char* word : {"sequence ", "track "})
            for (size_t at = dump.find(word); at != std::string::npos; at = dump.find(word, at + 1)) {
                const size_t digits = at + std::strlen(word);
                dump.erase(digits, dump.find_first_not_of("0123456789", digits) - digits);
            }
        return dump;
    };
    // Dumping the first copy is what turns its pools into objects, as the last line of the test
    // confirms, so this has to come after the comparisons above.
    const std::string made = withoutIds(SequenceDump(Sequence_Get(0)));
    const std::string loaded = withoutIds(SequenceDump(Sequence_Get(1)));
    EXPECT_EQ(made, loaded);
    // Equal dumps alone could both be wrong, so two lines are checked by value: at frames 6 and 8,
    // each given twice, the first keyframe's 5 and 3 are kept.
    EXPECT_NE(made.find("key 6 len 3: {ch0 real 5 curve -1 embedded 0}"), std::string::npos) << made;
    EXPECT_NE(made.find("key 8 len 2: {ch0 real 3 curve -1 embedded 0}"), std::string::npos) << made;
    for (CSequenceBaseTrack* track : pooled) EXPECT_FALSE(track->GetKeyframeStore()->Pooled());
}

// A pooled store holds its keys' embedded curves through collections; made into objects, its
// keyframes and keys are the collector's, kept while the store is.
TEST(SequenceLoadCollection, APooledStoreKeepsWhatItsKeysHold)
{
    // This test does not use the fixture, so it sets up the collector itself and empties the table
    // before and after. The shutdown at the end runs while the scope still exists.
    CollectorTestScope scope;
    Members_InstallHooks();
    Sequence_Shutdown();
    PackSequenceKey curved;
    curved.channel = 0;
    curved.curve = PackSequenceCurve{};
    curved.curve->channels.push_back({std::string("x"), 0, 4, {{0, 2, 0, 0, 0, 0}, {1, 6, 0, 0, 0, 0}}});
    PackSequenceKeyframe keyframe;
    keyframe.frame = 0;
    keyframe.length = 10;
    keyframe.keys = {curved};
    PackSequenceTrack track;
    track.model = "GMRealTrack";
    track.name = "x";
    track.interpolation = 1;
    track.keyframes = {keyframe};
    PackSequence sequence;
    sequence.length = 10;
    sequence.tracks = {track};
    DataFileWriter file;
    Pack_WriteSequences(file, {sequence});
    PackedImage image(file.Finish());
    DataReader chunk = image.Chunk("SEQN");
    ASSERT_TRUE(Sequence_LoadChunk(chunk)) << chunk.Error();
    auto* real = static_cast<CSequenceRealTrack*>(Sequence_Get(0)->m_firstTrack);
    CKeyframeStore* store = real->GetKeyframeStore();
    // The first half only means something for a pooled store; one already made of objects would
    // pass it without testing the pool.
    ASSERT_TRUE(store->Pooled());
    const auto collect = [] {
        for (int i = 0; i < 3; ++i) {
            GC_RequestCollect();
            StepUntilCollected();
        }
    };
    float before = 0.0f;
    ASSERT_TRUE(real->Evaluate(0, 5.0f, 10.0f, &before));
    // While the store is pooled there is no key object to watch, so the curve's survival is shown
    // by the track giving the same value at head 5 before and after.
    collect();
    float after = 0.0f;
    ASSERT_TRUE(real->Evaluate(0, 5.0f, 10.0f, &after));
    EXPECT_EQ(before, after);
    // Neither evaluating nor collecting may turn the pool into objects.
    ASSERT_TRUE(store->Pooled());

    // From here on the store holds objects. The pointers are checked before the probes are made,
    // as the curve is reached through the key.
    CKeyframe* made = store->Keyframes().at(0);
    auto* key = static_cast<CCurveTrackKey*>(made->FirstKey());
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->m_embeddedCurve, nullptr);
    // Nothing registers these three objects with the collector as in use except the store that
    // holds them: the keyframe through the store, the key through the keyframe, the curve through
    // the key. A broken step in that chain shows as a dead probe.
    const Probe keyframeProbe(made), keyProbe(key), curveProbe(key->m_embeddedCurve);
    collect();
    EXPECT_TRUE(keyframeProbe.Alive());
    EXPECT_TRUE(keyProbe.Alive());
    EXPECT_TRUE(curveProbe.Alive());
    // The value read through the objects must equal the one first read from the pool, so changing
    // form does not change what the track gives.
    ASSERT_TRUE(real->Evaluate(0, 5.0f, 10.0f, &after));
    EXPECT_EQ(before, after);
    Sequence_Shutdown();
}
