// The sequence built-ins on a packed game's sequence: a new sequence's defaults and setters, the
// destruction of one made at run time and the refusal of the game's own, the types and kinds no
// class takes, a keyframe of each track type as a map (one without key data too), a track's
// curve indices, and the exact messages.

#include <functional>
#include <string>

#include "AssetGameSupport.h"
#include "lib/AnimCurve.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"

namespace {

// Packs a game with one sequence, seq_walk, and checks the sequence functions on it and on
// sequences, tracks and curves made at run time. Keyed gives each packed track a single keyframe
// at 2 with stretch set, and SetUp builds seven such tracks that differ in model and key data. The
// tests look a track up by name in the sequence's linked list, then pass its id to the built-ins.
// Keyframes come back as the id of a ds_map, which MapSize and Entry read through the map
// functions. Many built-ins take either the struct or its number, and the tests use both forms.
PackSequenceTrack Keyed(const char* model, const char* name, PackSequenceKey key)
{
    PackSequenceTrack track;
    track.model = model;
    track.name = name;
    track.keyframes = {{2.0f, 4.0f, true, false, {key}}};
    return track;
}

class SequenceBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        PackGame game = Game();
        PackSequence walk;
        walk.name = "seq_walk";
        walk.length = 30;
        // This key serves two tracks, "graphic" and "frames". The same data yields a map for the
        // first and -1 for the second, so the difference comes from the track type alone.
        PackSequenceKey graphic;
        graphic.index = 0;
        PackSequenceKey audio;
        audio.index = 1;
        audio.emitter = 2;
        audio.mode = 1;
        PackSequenceKey real;
        real.value = 3.5f;
        real.index = 0; // the game's curve
        PackSequenceKey text;
        text.text = "hi";
        text.word = 1;
        // Two alignments share this number: the low byte, 2, is read back as alignmentH and the
        // next byte, 1, as alignmentV.
        text.alignment = 0x0102;
        text.index = 3;
        PackSequenceKey string;
        string.text = "hello";
        PackSequenceKey nested;
        nested.index = 0;
        // The order counts: the list of tracks is later compared with the first one, and its
        // length with these seven.
        walk.tracks = {Keyed("GMGraphicTrack", "graphic", graphic),
                       Keyed("GMAudioTrack", "audio", audio),
                       Keyed("GMRealTrack", "real", real),
                       Keyed("GMTextTrack", "text", text),
                       Keyed("GMStringTrack", "string", string),
                       Keyed("GMSequenceTrack", "sequence", nested),
                       Keyed("GMSpriteFramesTrack", "frames", graphic)};
        game.sequences = {walk};
        ASSERT_TRUE(Start(game));
    }

    // Walks the tracks of sequence 0 from m_firstTrack along m_next and gives the first with that
    // name. A name that no track has gives null, so callers check the result before using it.
    static CSequenceBaseTrack* Track(const char* name)
    {
        for (CSequenceBaseTrack* track = Sequence_Get(0)->m_firstTrack; track; track = track->m_next)
            if (track->m_name == name) return track;
        return nullptr;
    }
    static double MapSize(double map) { return Real(Call("ds_map_size", R(map))); }
    // The value stored under the key in the map with this id. The maps come from
    // sequence_track_get_keyframe, whose -1 for no keyframe is not a map.
    static TestValue Entry(double map, const char* key) { return Call("ds_map_find_value", R(map), S(key)); }
};

TEST_F(SequenceBuiltins, ANewSequenceAndItsSetters)
{
    const TestValue made = Call("sequence_create");
    ASSERT_EQ(made.get()->Kind(), VALUE_OBJECT);
    // The slot number of the new sequence, kept so that the same sequence can be asked for by
    // number as well as by struct.
    const int32_t index = static_cast<CSequence*>(made.get()->AsObject())->m_index;
    EXPECT_EQ(Text(Call("sequence_get_name", made)), "");
    EXPECT_EQ(Real(Call("sequence_get_fps", R(index))), 30);
    const struct {
        const char* setter;
        const char* getter;
        // What is given and what the getter then returns. A negative speed or length becomes 0, a
        // length loses its fraction (12.7 gives 12) while a speed keeps it, and loop mode 7 is
        // stored as it is.
        double given, stored;
    } cases[] = {
        {"sequence_fps", "sequence_get_fps", -5, 0},          {"sequence_fps", "sequence_get_fps", 12.5, 12.5},
        {"sequence_length", "sequence_get_length", 12.7, 12}, {"sequence_length", "sequence_get_length", -3, 0},
        {"sequence_loopmode", "sequence_get_loopmode", 7, 7},
    };
    // The rows act on the same sequence one after the other, and each is read back before the next
    // one overwrites it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.given));
        Call(c.setter, made, R(c.given));
        EXPECT_EQ(Real(Call(c.getter, made)), c.stored);
    }
    Call("sequence_name", made, S("seq_new"));
    EXPECT_EQ(Text(Call("sequence_get_name", R(index))), "seq_new");
    // A sequence can be named by a string too, here the packed one.
    EXPECT_EQ(Text(Call("sequence_get_name", S("seq_walk"))), "seq_walk");
    EXPECT_EQ(Real(Call("sequence_exists", made)), 1);
    Call("sequence_destroy", made);
    EXPECT_EQ(Real(Call("sequence_exists", R(index))), 0);
    // The variable still holds the struct after the destruction, but the struct no longer counts
    // as a sequence.
    EXPECT_EQ(Real(Call("sequence_exists", made)), 0);
    EXPECT_EQ(Real(Call("sequence_exists", Call("sequence_keyframedata_new", R(1)))), 0) << "a struct of another kind";
    // The number is free again, and asking for its length gives -1 instead of raising an error.
    EXPECT_EQ(Real(Call("sequence_get_length", R(index))), -1) << "a destroyed sequence";
}

TEST_F(SequenceBuiltins, Messages)
{
    const struct {
        std::function<void()> call;
        // The whole raised text is compared here, not a part of it, so a change of a single
        // character fails the row. Id 9 belongs to no sequence, and calls without arguments show
        // what each function asks for.
        const char* message;
    } cases[] = {
        {[] { Call("sequence_destroy", R(0)); }, "sequence_destroy() - can't delete a sequence created in the IDE"},
        {[] { Call("sequence_destroy", R(9)); }, "sequence_destroy() - specified sequence not valid"},
        {[] { Call("sequence_destroy"); }, "sequence_destroy() - requires a sequence ID or object"},
        {[] { Call("sequence_get", R(9)); }, "sequence_get() - specified sequence not valid"},
        {[] { Call("sequence_exists"); }, "sequence_exists() - requires a sequence ID or struct"},
        {[] { Call("sequence_length", R(0)); }, "sequence_length() - wrong number of arguments"},
        {[] { Call("sequence_track_new", R(12)); }, "Unsupported track type"},
        {[] { Call("sequence_track_new", R(15)); }, "Unsupported track type"},
        {[] { Call("sequence_track_new", R(16)); }, "Unsupported track type"},
        {[] { Call("sequence_track_new"); }, "sequencetrack_new() - requires a type parameter"},
        {[] { Call("sequence_keyframe_new", R(8)); }, "Unsupported keyframe type"},
        {[] { Call("sequence_keyframedata_new", R(12)); }, "Unsupported keyframe type"},
        {[] { Call("sequence_instance_override_object", R(0), R(0), R(1)); },
         "sequence_instance_override_object() - specified sequence instance is not valid"},
    };
    for (const auto& c : cases) EXPECT_EQ(RaisedText(c.call), c.message);
    // The first row tried to destroy sequence 0. The refusal has to leave it in place, not merely
    // raise the message.
    EXPECT_EQ(Real(Call("sequence_exists", R(0))), 1) << "the game's sequence stays";
}

TEST_F(SequenceBuiltins, TracksAndTheirKeyframesAsMaps)
{
    const struct {
        const char* track;
        // The number of entries in the map: four that every keyframe has, plus those of the track
        // type. A graphic key adds one (5), an audio key three (7), a real key two (6) and a text
        // key five (9).
        double entries;
        // One entry to look up in each map. For the string track it is "key", the position 2 that
        // Keyed sets; the other rows look at an entry of their own type.
        const char* key;
        double value;
    } cases[] = {
        {"graphic", 5, "sprite_index", 0}, {"audio", 7, "emitter_index", 2}, {"real", 6, "curve_index", 0},
        {"text", 9, "alignmentH", 2},      {"string", 5, "key", 2},          {"sequence", 5, "sequence_index", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        CSequenceBaseTrack* track = Track(c.track);
        // Stops here when the name is not found, since the next line reads the track's id.
        ASSERT_NE(track, nullptr);
        const double map = Real(Call("sequence_track_get_keyframe", R(track->m_id), R(0)));
        // A map id is never negative, so this separates a map from the -1 for no keyframe and
        // guards the lookups below.
        ASSERT_GE(map, 0);
        EXPECT_EQ(MapSize(map), c.entries);
        EXPECT_EQ(Real(Entry(map, c.key)), c.value);
        EXPECT_EQ(Real(Entry(map, "stretch")), 1);
        // Each track has one keyframe, so position 1 is already outside.
        EXPECT_EQ(Real(Call("sequence_track_get_keyframe", R(track->m_id), R(1))), -1) << "past the last keyframe";
    }
    EXPECT_EQ(Text(Entry(Real(Call("sequence_track_get_keyframe", R(Track("string")->m_id), R(0))), "value")), "hello");
    EXPECT_EQ(Real(Entry(Real(Call("sequence_track_get_keyframe", R(Track("text")->m_id), R(0))), "alignmentV")), 1);
    EXPECT_EQ(Real(Call("sequence_track_get_keyframe", R(Track("frames")->m_id), R(0))), -1) << "no map for frames";

    // A keyframe whose channel map holds nothing: the four entries every keyframe has.
    const TestValue made = Call("sequence_track_new", R(1));
    // The struct belongs to the value made above; this is only a typed view of it, used to reach
    // the keyframe store directly.
    auto* track = static_cast<CSequenceBaseTrack*>(made.get()->AsObject());
    std::unique_ptr<KeyChannelMap> empty = KeyChannelMap_Create();
    // The built-ins are passed by here, because the store itself accepts a channel map without
    // entries.
    ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(0, 1, false, false, empty));
    // The track goes in as a struct this time, where the loop above gave its id.
    EXPECT_EQ(MapSize(Real(Call("sequence_track_get_keyframe", made, R(0)))), 4);

    EXPECT_EQ(Real(Call("sequence_track_get_type", made)), 1);
    EXPECT_EQ(Text(Call("sequence_track_get_name", made)), "");
    EXPECT_EQ(Real(Call("sequence_track_get_numkeyframes", made)), 1);
    // An id that no track has counts as a track with nothing in it: 0 keyframes and 0 tracks, but
    // -1 for the type.
    EXPECT_EQ(Real(Call("sequence_track_get_numkeyframes", R(99999))), 0);
    EXPECT_EQ(Real(Call("sequence_track_get_tracks", R(99999))), 0);
    EXPECT_EQ(Real(Call("sequence_track_get_type", R(99999))), -1);
}

TEST_F(SequenceBuiltins, ARealTracksCurvesAndTheSequencesTracks)
{
    CSequenceBaseTrack* real = Track("real");
    ASSERT_NE(real, nullptr);
    const TestValue second = Call("animcurve_create");
    const TestValue third = Call("animcurve_create");
    // Three curves of different origin, the game's own first and then two made at run time. The
    // two values above keep holding the made curves while the raw pointers are in use.
    const CAnimCurve* curves[] = {AnimCurve_Get(0), static_cast<CAnimCurve*>(second.get()->AsObject()),
                                  static_cast<CAnimCurve*>(third.get()->AsObject())};
    // The track takes a pointer it may write through, while the array holds const ones, hence the
    // cast.
    for (const CAnimCurve* curve : curves) real->AddEmbeddedCurve(const_cast<CAnimCurve*>(curve));
    TestValue indices = Call("sequence_track_get_animcurves", R(real->m_id));
    ASSERT_EQ(indices.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(indices.get()->AsArray()->m_length, 3);
    // The array holds slot numbers, not curve structs, in the order in which the curves were
    // added.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(indices.get()->AsArray()->m_items[i].val, curves[i]->m_slotIndex);

    const TestValue tracks = Call("sequence_get_tracks", S("seq_walk"));
    ASSERT_EQ(tracks.get()->Kind(), VALUE_ARRAY);
    // The seven tracks that SetUp packed.
    ASSERT_EQ(tracks.get()->AsArray()->m_length, 7);
    EXPECT_EQ(tracks.get()->AsArray()->m_items[0].val, Sequence_Get(0)->m_firstTrack->m_id) << "in list order";
    // Kind 16 is fine for a keyframe, although sequence_track_new refuses 16 as a track type.
    EXPECT_EQ(Real(Call("sequence_keyframe_new", R(16)).get()->Kind() == VALUE_OBJECT ? R(1) : R(0)), 1);
}

} // namespace
